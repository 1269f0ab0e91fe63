/*
 * Ties each page button to a page identifier held in a dynamic property of the button.
 * initPageWidget reads the scene's page object, fills up its list, tags the buttons and emits
 * sigPageChanged; a click on another page stores it as "Current" and emits the same signal.
 * previousPage, nextPage and gotoPage only click a button, so these switches all go through
 * onPageClicked. The device identifier has to be set before initPageWidget, because the main scene
 * is looked up by it.
 */
#include "devices/vtpages.h"

#include "platform/profileinformation.h"
#include "profiles/profiledata.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {

constexpr int PageCount = 6;
const char* const PageIdProperty = "PageID";

const char* const BarStyle
    = "QWidget { background-color: rgb(45, 45, 45); }QPushButton {  color: rgb(150, 150, 150); background-color: "
      "rgb(50, 50, 50); border: 1px solid rgb(71, 71, 71); border-radius: 5px 5px 0px 0px;}QPushButton:hover { "
      "background-color: rgb(60, 60, 60); }QPushButton:focus { outline: none; }";
const char* const SelectedStyle
    = "QPushButton {  color: rgb(45, 45, 45); background-color: rgb(200, 200, 200); border: 1px solid rgb(71, 71, "
      "71); border-radius: 5px 5px 0px 0px; }QPushButton:focus { outline: none; }";
const char* const NormalStyle
    = "QPushButton {  color: rgb(150, 150, 150); background-color: rgb(50, 50, 50); border: 1px solid rgb(71, 71, "
      "71); border-radius: 5px 5px 0px 0px;}QPushButton:hover { background-color: rgb(60, 60, 60); "
      "}QPushButton:focus { outline: none; }";

// Gives an empty string for a button that was never tagged, which the callers treat as a button
// without a page.
QString pageIdOf(const QPushButton* button)
{
    return button->property(PageIdProperty).toString();
}

} // namespace

VTPages::VTPages(QWidget* parent)
    : QWidget(parent)
{
    m_horizontalLayout = new QHBoxLayout;
    m_horizontalLayout->setContentsMargins(0, 0, 0, 0);
    m_horizontalLayout->setSpacing(10);
    // This stretch and the one after the loop share the spare width, which keeps the row of
    // buttons centred.
    m_horizontalLayout->addStretch();
    for (int i = 1; i <= PageCount; ++i) {
        auto* button = new QPushButton(this);
        button->setFixedSize(32, 32);
        button->setText(QStringLiteral("%1").arg(i));
        connect(button, &QPushButton::clicked, this, [this, button] { onPageClicked(button); });
        m_pageButtons.append(button);
        m_horizontalLayout->addWidget(button);
    }
    m_horizontalLayout->addStretch();

    m_verticalLayout = new QVBoxLayout;
    m_verticalLayout->addLayout(m_horizontalLayout);
    m_verticalLayout->addSpacing(15);
    setLayout(m_verticalLayout);
    setStyleSheet(QLatin1String(BarStyle));
}

// Settles the main scene in order of preference: the names already held, those in the saved
// settings, the first scene in the store, and last a newly created one. Name and path count only
// as a pair; if either is empty, both are looked up again.
void VTPages::resolveMainProfile()
{
    if (m_currentMainProfileName.isEmpty() || m_currentMainProfilePath.isEmpty())
        Utilities::getDeviceConfig(m_currentDeviceUUID, m_currentMainProfileName, m_currentMainProfilePath);
    if (!m_currentMainProfileName.isEmpty() && !m_currentMainProfilePath.isEmpty())
        return;

    VTProfileManager* store = VTProfileManager::instance();
    const QList<ProfileInformation> scenes = store->getProfileInformationList(m_currentDeviceUUID);
    if (scenes.isEmpty()) {
        const ProfileData created = store->createProfile(m_currentDeviceUUID, m_currentDeviceSerialNumber);
        m_currentMainProfileName = created.folderName;
        m_currentMainProfilePath = created.folderPath;
    } else {
        m_currentMainProfileName = scenes.first().profileID;
        m_currentMainProfilePath = scenes.first().folderPath;
    }
    // Reached only when the settings named no complete scene, so the choice is written back for
    // the next lookup to find.
    Utilities::saveDeviceConfig(m_currentDeviceUUID, m_currentMainProfileName, m_currentMainProfilePath);
}

QJsonObject VTPages::getPages()
{
    resolveMainProfile();
    return VTProfileManager::instance()->getProfilePages(m_currentMainProfileName, m_currentMainProfilePath);
}

void VTPages::updatePages(const QJsonObject& pages)
{
    // The scene must be settled first, since its name and path decide where the pages are saved.
    resolveMainProfile();
    VTProfileManager::instance()->saveProfilePages(pages, m_currentMainProfileName, m_currentMainProfilePath);
}

void VTPages::completePages(QStringList& pages)
{
    VTProfileManager* store = VTProfileManager::instance();
    // Each round either adds one page or returns, so the loop ends. A list holding only the main
    // scene leads to five new pages.
    while (pages.size() < PageCount) {
        const ProfileData page = store->createPageProfile(m_currentDeviceUUID, m_currentMainProfileName, QJsonObject());
        if (page.folderName.isEmpty()) {
            // With 3 pages in the list this reports page 4 as the one that failed and 3 as the
            // number kept.
            qCritical().noquote() << "page" << pages.size() + 1 << "of" << m_currentMainProfileName
                                  << "could not be created; the scene keeps" << pages.size() << "pages";
            return;
        }
        pages.append(page.folderName);
    }
}

void VTPages::initPageWidget()
{
    QJsonObject pages = getPages();
    QStringList list;
    const QJsonArray stored = pages.value(QLatin1String("Pages")).toArray();
    for (const QJsonValue& value : stored)
        list.append(value.toString());

    // Clears the old tags first. After a change of scene, a button that gets no page would
    // otherwise still open one of the previous scene.
    for (QPushButton* button : qAsConst(m_pageButtons))
        button->setProperty(PageIdProperty, QString());

    // A scene without a stored list starts with itself as page 1 and as the current page.
    if (list.isEmpty()) {
        m_currentPageID = m_currentMainProfileName;
        pages.insert(QStringLiteral("Current"), m_currentPageID);
        list.append(m_currentMainProfileName);
    } else {
        m_currentPageID = pages.value(QLatin1String("Current")).toString();
    }

    // Counts the stored entries, not the list, which may just have gained the main scene. For a
    // new scene this is 0, so the completed list gets saved below.
    const qsizetype before = stored.size();
    completePages(list);
    // Needs both bounds: the list may be shorter than six when a page could not be created, or
    // longer when the file holds extra entries.
    for (int i = 0; i < PageCount && i < list.size(); ++i)
        m_pageButtons.at(i)->setProperty(PageIdProperty, list.at(i));
    // A complete stored list is left as it is in the file, entries after the sixth included.
    if (before < PageCount) {
        pages.insert(QStringLiteral("Pages"), QJsonArray::fromStringList(list));
        updatePages(pages);
    }

    changedCurrentPageButtonStyle();
    Q_EMIT sigPageChanged(m_currentPageID);
}

void VTPages::onPageClicked(QPushButton* button)
{
    if (!button)
        return;
    const QString pageId = pageIdOf(button);
    // A button whose page could not be created has nothing to show.
    if (pageId.isEmpty() || pageId == m_currentPageID)
        return;
    // Set before the restyling and the save, as both read it.
    m_currentPageID = pageId;
    changedCurrentPageButtonStyle();
    // Reads the stored object again and changes one key, so that "Pages" and whatever else it
    // holds survive the save.
    QJsonObject pages = getPages();
    pages.insert(QStringLiteral("Current"), m_currentPageID);
    updatePages(pages);
    Q_EMIT sigPageChanged(m_currentPageID);
}

// Gives -1 when no button carries the current page, for instance when "Current" names an entry
// after the sixth; previousPage and nextPage then do nothing.
int VTPages::currentButtonIndex() const
{
    for (int i = 0; i < m_pageButtons.size(); ++i) {
        if (pageIdOf(m_pageButtons.at(i)) == m_currentPageID)
            return i;
    }
    return -1;
}

void VTPages::previousPage()
{
    const int index = currentButtonIndex();
    if (index < 0)
        return;
    const int count = static_cast<int>(m_pageButtons.size());
    // Adding the count first keeps the value from going negative: from index 0 it is (0 + 6 - 1) %
    // 6 = 5, the last page. A button without a page is not skipped; the click on it changes
    // nothing.
    m_pageButtons.at((index + count - 1) % count)->click();
}

void VTPages::nextPage()
{
    const int index = currentButtonIndex();
    if (index < 0)
        return;
    const int count = static_cast<int>(m_pageButtons.size());
    // From the last button, (5 + 1) % 6 = 0 leads back to the first.
    m_pageButtons.at((index + 1) % count)->click();
}

void VTPages::gotoPage(int page)
{
    if (page >= 1 && page <= m_pageButtons.size())
        m_pageButtons.at(page - 1)->click();
}

void VTPages::changedCurrentPageButtonStyle()
{
    // Restyles all the buttons, so the earlier selection need not be remembered.
    for (QPushButton* button : qAsConst(m_pageButtons)) {
        if (pageIdOf(button) == m_currentPageID)
            setClickStyle(button);
        else
            setReleaseStyle(button);
    }
}

void VTPages::setClickStyle(QPushButton* button)
{
    if (button)
        button->setStyleSheet(QLatin1String(SelectedStyle));
}

void VTPages::setReleaseStyle(QPushButton* button)
{
    if (button)
        button->setStyleSheet(QLatin1String(NormalStyle));
}

bool VTPages::eventFilter(QObject* watched, QEvent* event)
{
    return QWidget::eventFilter(watched, event);
}

void VTPages::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
}
