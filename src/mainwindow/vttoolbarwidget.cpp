/*
 * Lays out four icon buttons in a centred row and turns their clicks into signals or, for the
 * forum, into a web page. Store and tutorials share one signal and differ only in the parameter
 * they send. The slots for the user token and the notification state accept their arguments and do
 * nothing with them.
 */
#include "mainwindow/vttoolbarwidget.h"

#include "appcore/languageutilities.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "profiles/utilities.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

const QString ForumHost = QStringLiteral("https://forum.vantor.example");
const QString DistributorPage = QStringLiteral("https://social.zori.example/vantor");

// Gives the edition's style sheet for the toolbar, or an empty string when the file cannot be
// opened, which leaves the toolbar without styling of its own.
QString readStyleSheet(const QString& editionId)
{
    QFile file(EditionCatalogue::instance().styleSheet(QStringLiteral("ToolbarWidget"), editionId));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

VTToolbarWidget::VTToolbarWidget(QPointer<QObject> accountClient, QWidget* parent)
    : QWidget(parent)
{
    Q_UNUSED(accountClient)
    const QString editionId = VTCoreConfiguration::getSoftwareUUID();
    setStyleSheet(readStyleSheet(editionId));

    // Created without a parent because column->addLayout below takes ownership of it.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    row->setAlignment(Qt::AlignCenter);
    m_storeButton
        = addButton(QStringLiteral("Store"), QStringLiteral("商店"), QStringLiteral(":/images/Store/store.png"));
    m_tutorialsButton
        = addButton(QStringLiteral("Tutorials"), QStringLiteral("教程"), QStringLiteral(":/images/question_icon.png"));
    m_forumButton = addButton(QStringLiteral("Forum"), QStringLiteral("论坛"), QStringLiteral(":/images/forum.png"));
    m_settingButton
        = addButton(QStringLiteral("Setting"), QStringLiteral("设置"), QStringLiteral(":/images/setting.png"));
    // The order of this list is the order of the buttons from left to right.
    for (QPushButton* button : {m_storeButton, m_tutorialsButton, m_forumButton, m_settingButton}) {
        row->addWidget(button);
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 1, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignCenter);
    column->addLayout(row);
    setFixedHeight(50);

    connect(m_storeButton, &QPushButton::clicked, this,
        [this] { Q_EMIT sigShowVantorStoreInterface(QStringLiteral("discover")); });
    connect(m_tutorialsButton, &QPushButton::clicked, this,
        [this] { Q_EMIT sigShowVantorStoreInterface(QStringLiteral("tutorials")); });
    connect(m_forumButton, &QPushButton::clicked, this, [] {
        // Edition and language are read at each click rather than when the toolbar is built, so a
        // language saved in the meantime is followed.
        const QString edition = VTCoreConfiguration::getSoftwareUUID();
        Utilities::openWebUrl(forumUrl(edition, Utilities::getLanguage(edition)));
    });
    connect(m_settingButton, &QPushButton::clicked, this, &VTToolbarWidget::sigShowVantorSettingInterface);
}

// Makes a button owned by the toolbar but does not place it; the constructor adds it to the row.
// The tooltip is translated once, here.
QPushButton* VTToolbarWidget::addButton(const QString& tooltipKey, const QString& fallback, const QString& icon)
{
    auto* button = new QPushButton(this);
    button->setFixedSize(32, 32);
    button->setToolTip(LanguageUtilities::instance()->getTranslation(tooltipKey, fallback));
    button->setIcon(QIcon(icon));
    return button;
}

// A hidden button gives up its place in the row, so the remaining ones close up and stay centred.
void VTToolbarWidget::setStoreButtonHidden(bool hidden)
{
    m_storeButton->setHidden(hidden);
}

void VTToolbarWidget::setTutorialsButtonHidden(bool hidden)
{
    m_tutorialsButton->setHidden(hidden);
}

void VTToolbarWidget::setForumButtonHidden(bool hidden)
{
    m_forumButton->setHidden(hidden);
}

// Turns a saved language index into the forum's language code. Index 0 takes the code from the
// edition's catalogue entry, 6 gives "fr", and an index without a case, such as 1, 3, 4 or a
// negative one, falls back to "en".
QString VTToolbarWidget::forumLanguageCode(const QString& editionId, int languageIndex)
{
    switch (languageIndex) {
    case 0:
        return EditionCatalogue::instance().text(editionId, QStringLiteral("forumLanguage"));
    case 2:
        return QStringLiteral("pt");
    case 5:
        return QStringLiteral("de");
    case 6:
        return QStringLiteral("fr");
    case 7:
        return QStringLiteral("ja");
    default:
        return QStringLiteral("en");
    }
}

// The distributor flag wins over the language: such an edition gets one fixed page whatever the
// index. Otherwise index 5, for example, gives ForumHost followed by "/?lang=de".
QString VTToolbarWidget::forumUrl(const QString& editionId, int languageIndex)
{
    if (EditionCatalogue::instance().flag(editionId, QStringLiteral("forumDistributorPage"))) {
        return DistributorPage;
    }
    return ForumHost + QStringLiteral("/?lang=") + forumLanguageCode(editionId, languageIndex);
}

void VTToolbarWidget::onGetUserToken(QPointer<QWebSocket> socket, const QString& text)
{
    Q_UNUSED(socket)
    Q_UNUSED(text)
}

void VTToolbarWidget::updateNotificationButtonState(bool unread)
{
    Q_UNUSED(unread)
}

void VTToolbarWidget::paintEvent(QPaintEvent* event)
{
    // A plain QWidget subclass draws no style-sheet background unless asked to.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}

void VTToolbarWidget::mousePressEvent(QMouseEvent* event)
{
    // Taking the focus makes the widget that held it lose it, so a press on the toolbar's bare
    // area ends typing elsewhere in the window.
    setFocus(Qt::OtherFocusReason);
    QWidget::mousePressEvent(event);
}
