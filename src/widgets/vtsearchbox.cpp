/*
 * Lays a cancel button over the right end of a line edit and turns text changes into two signals.
 * A click on the button clears the field, which raises textChanged and so reaches
 * onSearchContentChanged; that slot hides the button and reports the cancelled search. Typed text
 * takes the same path and is reported with its content. The box also filters the button's events
 * to swap its icon on hover.
 */
#include "widgets/vtsearchbox.h"

#include "appcore/languageutilities.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

namespace {

const char* const kCancelIcon = ":/images/cancel_icon_e6e6e6.png";
const char* const kCancelIconHovered = ":/images/cancel_icon_ffffff.png";

} // namespace

VTSearchBox::VTSearchBox(QWidget* parent)
    : QLineEdit(parent)
    , m_searchAction(new QAction(QIcon(QStringLiteral(":/images/search_icon_646464.png")), QString(), this))
    , m_cancelButton(new QPushButton(this))
{
    // Disabled, the action serves as a picture only and cannot be triggered.
    m_searchAction->setEnabled(false);
    addAction(m_searchAction, QLineEdit::LeadingPosition);

    m_cancelButton->setIcon(QIcon(QString::fromLatin1(kCancelIcon)));
    // Without a focus policy, a click on the button leaves the keyboard focus where it is, so the
    // user can go on typing.
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    // The button would otherwise inherit the text cursor of the line edit.
    m_cancelButton->setCursor(Qt::ArrowCursor);
    m_cancelButton->hide();
    m_cancelButton->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addStretch();
    layout->addWidget(m_cancelButton);

    setPlaceholderText(LanguageUtilities::instance()->getTranslation(QStringLiteral("Search"), QStringLiteral("搜索")));
    connect(m_cancelButton, &QPushButton::clicked, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &VTSearchBox::onSearchContentChanged);
}

void VTSearchBox::onSearchContentChanged(const QString& searchContent)
{
    // isHidden, not isVisible: the box itself may not be on screen yet.
    if (!searchContent.isEmpty() && m_cancelButton->isHidden()) {
        m_cancelButton->show();
        // Reserves the button's width at the right so that long text does not run under it.
        setTextMargins(0, 0, m_cancelButton->width(), 0);
    } else if (searchContent.isEmpty() && !m_cancelButton->isHidden()) {
        m_cancelButton->hide();
    }
    // An emptied field raises only the cancel signal, so the content signal never carries an empty
    // text.
    if (searchContent.isEmpty())
        Q_EMIT sigCancelSearch();
    else
        Q_EMIT sigSearchContentChanged(searchContent);
}

bool VTSearchBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cancelButton) {
        if (event->type() == QEvent::Enter)
            m_cancelButton->setIcon(QIcon(QString::fromLatin1(kCancelIconHovered)));
        else if (event->type() == QEvent::Leave)
            m_cancelButton->setIcon(QIcon(QString::fromLatin1(kCancelIcon)));
    }
    // The hover events are only observed, not consumed, so the button still handles them itself.
    return QLineEdit::eventFilter(watched, event);
}
