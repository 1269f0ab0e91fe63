/*
 * Fills and drives a popup with two stacked lists, notices above and downloads below, each swapped
 * for a hint text while its hash is empty. Showing reads the notice file, adds a row for each
 * notice not yet listed, slides in and takes the focus; losing the focus hides it again, which
 * empties the file and marks the rows read. The layouts hold the order on screen while
 * m_notifications and m_downloads find rows by key, so a new row goes into both and updateDisplay
 * follows.
 */
#include "settings/vtnotificationwidget.h"

#include "appcore/languageutilities.h"
#include "settings/notificationcachefile.h"
#include "settings/slideinmotion.h"
#include "settings/vtdownloaditem.h"
#include "settings/vtnotificationitem.h"

#include <QFile>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kPopupY = 80;

QString translated(const char* key, const QString& fallback)
{
    return LanguageUtilities::instance()->getTranslation(QLatin1String(key), fallback);
}

// The object name is what the id selectors in kStyle match; a label without a listed name gets the
// general QLabel rule with rounded corners. NoFocus keeps a click on the label from taking the
// focus from the popup, which would hide it.
QLabel* namedLabel(const char* objectName, const QString& text = QString())
{
    auto* label = new QLabel(text);
    label->setObjectName(QLatin1String(objectName));
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

QScrollArea* listArea(int minimumHeight, const char* listName, QWidget** list, QVBoxLayout** layout)
{
    auto* area = new QScrollArea;
    area->setFocusPolicy(Qt::NoFocus);
    area->setContextMenuPolicy(Qt::NoContextMenu);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setMinimumHeight(minimumHeight);
    *list = new QWidget;
    (*list)->setObjectName(QLatin1String(listName));
    (*list)->setFocusPolicy(Qt::NoFocus);
    *layout = new QVBoxLayout(*list);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(1);
    (*layout)->setAlignment(Qt::AlignTop);
    area->setWidget(*list);
    return area;
}

QLabel* emptyStateText(const char* objectName, const QString& text)
{
    QLabel* tips = namedLabel(objectName, text);
    tips->setWordWrap(true);
    tips->setAlignment(Qt::AlignCenter);
    tips->hide();
    return tips;
}

// A missing or unreadable file, broken JSON or an absent "notifications" key all end in an empty
// array, since Qt's JSON getters return empty values instead of failing. Callers can loop over the
// result unchecked.
QJsonArray storedNotices(const QString& path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("notifications")).toArray();
}

// The first rule also reaches the popup itself and the notification rows, as they derive from
// QLabel; the id rules after it are more specific and win for the names given in the constructor.
const char* const kStyle = "QLabel { background-color: rgb(60, 60, 60); color: rgb(255, 255, 255); border: none; "
                           "border-radius: 10px; }"
                           "QLabel#notificationSpacingLabel, QLabel#notificationLabel, QLabel#downloadLabel { "
                           "background-color: rgb(60, 60, 60); color: rgb(255, 255, 255); border-radius: 0px; }"
                           "QPushButton#clearNotificationButton { background-color: rgb(102, 102, 102); color: "
                           "rgb(255, 255, 255); border-radius: 5px; }"
                           "QWidget#notificationListWidget, QWidget#downloadListWidget { background-color: rgb(60, "
                           "60, 60); color: rgb(255, 255, 255); border: none; border-radius: 0px; }"
                           "QLabel#notificationTipsLabel, QLabel#downloadTipsLabel { background-color: rgb(60, 60, "
                           "60); color: rgb(230, 230, 230); border: none; border-radius: 0px; }"
                           "QLabel#spacingLabel { background-color: rgb(100, 100, 100); border: none; }"
                           "QScrollArea { background-color: rgb(50, 50, 50); }"
                           "QScrollBar:vertical { max-width: 10px; background: rgb(50, 50, 50); }"
                           "QScrollBar::handle:vertical { min-height: 30px; background: rgb(80, 80, 80); "
                           "border-radius: 3px; }"
                           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { background: rgb(80, 80, "
                           "80); }";

} // namespace

VTNotificationWidget::VTNotificationWidget(QWidget* parent)
    : QLabel(parent)
    , m_motion(new SlideInMotion(this, kPopupY))
{
    auto* header = new QHBoxLayout;
    QLabel* spacing = namedLabel("notificationSpacingLabel");
    // As wide as the clear button on the other side, 72 pixels each, so the title between them
    // sits in the middle.
    spacing->setFixedSize(72, 24);
    QLabel* title = namedLabel("notificationLabel", translated("Notifications", QStringLiteral("通知")));
    title->setFixedHeight(28);
    title->setAlignment(Qt::AlignCenter);
    auto* clear = new QPushButton(translated("Clear", QStringLiteral("清除")));
    clear->setObjectName(QStringLiteral("clearNotificationButton"));
    clear->setFixedSize(72, 24);
    // With a focus policy the button would take the focus from the popup when pressed and start
    // hiding it before the click arrives.
    clear->setFocusPolicy(Qt::NoFocus);
    connect(clear, &QPushButton::clicked, this, &VTNotificationWidget::clearNotifications);
    header->addWidget(spacing);
    header->addWidget(title);
    header->addWidget(clear);

    m_notificationArea = listArea(150, "notificationListWidget", &m_notificationList, &m_notificationLayout);
    m_notificationTips = emptyStateText(
        "notificationTipsLabel", translated("NoNotification", QStringLiteral("无通知。有通知时您会看到蓝点。")));
    auto* notifications = new QVBoxLayout;
    notifications->addLayout(header);
    notifications->addSpacing(2);
    notifications->addWidget(m_notificationArea);
    notifications->addWidget(m_notificationTips);

    QLabel* separator = namedLabel("spacingLabel");
    separator->setFixedHeight(1);

    QLabel* downloadTitle = namedLabel("downloadLabel", translated("DownloadItems", QStringLiteral("下载项")));
    downloadTitle->setFixedHeight(28);
    downloadTitle->setAlignment(Qt::AlignCenter);
    auto* downloadHeader = new QHBoxLayout;
    downloadHeader->addWidget(downloadTitle);
    m_downloadArea = listArea(126, "downloadListWidget", &m_downloadList, &m_downloadLayout);
    m_downloadTips = emptyStateText(
        "downloadTipsLabel", translated("NoDownload", QStringLiteral("无下载。有下载时您会看到下载进度。")));
    auto* downloads = new QVBoxLayout;
    downloads->addSpacing(2);
    downloads->addLayout(downloadHeader);
    downloads->addWidget(m_downloadArea);
    downloads->addWidget(m_downloadTips);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 5, 10, 5);
    layout->setSpacing(1);
    layout->addLayout(notifications, 1);
    layout->addWidget(separator);
    layout->addLayout(downloads, 1);
    setStyleSheet(QLatin1String(kStyle));
    hide();
}

VTNotificationWidget::~VTNotificationWidget()
{
    // The keys are copied because take changes the hash during the loop. Each entry is gone before
    // its signal is sent, so a slot that calls removeDownloadItem for it finds nothing left to
    // delete. The rows are still alive here, as QWidget's own destructor deletes the children
    // later.
    const QList<QString> products = m_downloads.keys();
    for (const QString& productID : products) {
        const QPointer<VTDownloadItem> row = m_downloads.take(productID);
        if (row)
            Q_EMIT sigCancelDownload(row->getProductID(), row->getDwonloadFile());
    }
}

void VTNotificationWidget::updateLocation(const QSize& parentSize)
{
    m_motion->updateLocation(parentSize);
}

void VTNotificationWidget::showNotificationWidget()
{
    for (const QJsonValue& value : storedNotices(notificationCacheFilePath())) {
        const QJsonObject notice = value.toObject();
        // The whole notice in compact form is its identity. Qt keeps object keys sorted, so
        // {"title":"A","data":"1"} and {"data":"1","title":"A"} give the same bytes and are listed
        // once.
        const QByteArray identity = QJsonDocument(notice).toJson(QJsonDocument::Compact);
        if (m_listedNotices.contains(identity))
            continue;
        m_listedNotices.insert(identity);
        addNotificationItem(notice.value(QStringLiteral("data")).toString(),
            notice.value(QStringLiteral("title")).toString(), notice.value(QStringLiteral("message")).toString(),
            notice.value(QStringLiteral("status")).toString());
    }
    // Needed although addNotificationItem refreshes too: without a new notice the loop adds
    // nothing, and the hint text still has to appear for an empty list.
    updateDisplay();
    m_motion->slideIn();
    // Without the focus there would be no focusOutEvent later, and that is what hides the popup
    // when the user turns elsewhere.
    setFocus(Qt::OtherFocusReason);
}

void VTNotificationWidget::hideNotificationWidget()
{
    emptyNotificationFile();
    // Forgotten together with the file's list, so a later notice with identical content counts as
    // new.
    m_listedNotices.clear();
    // The rows stay in the list as read and are there again at the next show; clearNotifications
    // is what deletes them.
    for (const QPointer<VTNotificationItem>& row : std::as_const(m_notifications)) {
        if (row)
            row->updateNotificationItemState(false);
    }
    Q_EMIT sigClearUnreadMessageNotifications(false);
    m_motion->slideOut();
}

void VTNotificationWidget::emptyNotificationFile()
{
    const QString path = notificationCacheFilePath();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    // Broken JSON gives an empty object, so the file then comes out with just an empty
    // "notifications" list; from a valid file the other keys are carried over.
    QJsonObject cache = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    cache.insert(QStringLiteral("notifications"), QJsonArray());
    // Written whole beside the old file and then swapped in, so a failed write keeps the old notices.
    QSaveFile replacement(path);
    if (!replacement.open(QIODevice::WriteOnly)
        || replacement.write(QJsonDocument(cache).toJson(QJsonDocument::Indented)) < 0 || !replacement.commit())
        qWarning() << "Notifications: the list in" << path << "could not be emptied:" << replacement.errorString();
}

// data is the row's key in m_notifications and is not passed on for display. The returned QPointer
// turns null once clearNotifications has had the row deleted.
QPointer<VTNotificationItem> VTNotificationWidget::addNotificationItem(
    const QString& data, const QString& title, const QString& message, const QString& status)
{
    Q_EMIT sigClearUnreadMessageNotifications(true);
    auto* row = new VTNotificationItem(m_notificationList);
    row->setFixedHeight(48);
    // Information is the fallback for a status outside the three names. The comparison is
    // case-sensitive: "error" gets the error icon, "Error" the information icon.
    QString icon = QStringLiteral(":/images/information.png");
    if (status == QLatin1String("success"))
        icon = QStringLiteral(":/images/success.png");
    else if (status == QLatin1String("warning"))
        icon = QStringLiteral(":/images/warning.png");
    else if (status == QLatin1String("error"))
        icon = QStringLiteral(":/images/error.png");
    row->updateDisplay(title, message, QPixmap(icon));
    row->updateNotificationItemState(true);
    // Position 0 puts the row on top: notices A, B, C read in file order stand as C, B, A.
    m_notificationLayout->insertWidget(0, row);
    m_notifications.insert(data, row);
    updateDisplay();
    return row;
}

void VTNotificationWidget::clearNotifications()
{
    // Works on copied keys, since the loops below change both hashes.
    const QList<QString> keys = m_notifications.keys();
    for (const QString& key : keys) {
        const QPointer<VTNotificationItem> row = m_notifications.take(key);
        if (row)
            row->deleteLater();
    }
    const QList<QString> products = m_downloads.keys();
    for (const QString& productID : products)
        removeDownloadItem(productID);
    // Hiding also empties the file; as it forgets the listed notices too, any left in the file
    // would come back at the next show.
    hideNotificationWidget();
}

void VTNotificationWidget::addDownloadItem(
    const QString& productID, const QString& itemName, const QString& downloadFile)
{
    auto* row = new VTDownloadItem(productID, downloadFile, m_downloadList);
    // The cancel request is passed on first and the row removed after. The lambda keeps its own
    // copy of productID, because the reference is no longer valid when the user clicks, and this
    // as context ends the connection with the popup.
    connect(
        row, &VTDownloadItem::sigCancelDownload, this, [this, productID](const QString& product, const QString& file) {
            Q_EMIT sigCancelDownload(product, file);
            removeDownloadItem(productID);
        });
    row->setFixedHeight(40);
    row->setDownloadItemName(itemName);
    row->setCurrentDownloadProgress(0);
    m_downloadLayout->addWidget(row);
    m_downloads.insert(productID, row);
    updateDisplay();
}

void VTNotificationWidget::removeDownloadItem(const QString& productID)
{
    const auto found = m_downloads.find(productID);
    if (found != m_downloads.end() && *found) {
        // Copied out before erase, which destroys the hash entry that found points to.
        const QPointer<VTDownloadItem> row = *found;
        m_downloads.erase(found);
        // deleteLater rather than delete, because this can run inside the row's own
        // sigCancelDownload.
        row->deleteLater();
    }
    updateDisplay();
}

void VTNotificationWidget::updateDownloadProgress(const QString& productID, int currentProgress, int maxValue)
{
    // value returns a null pointer for an unknown ID, so progress that arrives after its row was
    // removed is dropped.
    const QPointer<VTDownloadItem> row = m_downloads.value(productID);
    if (!row)
        return;
    row->setDownloadSize(maxValue);
    row->setCurrentDownloadProgress(currentProgress);
}

void VTNotificationWidget::updateDisplay()
{
    const bool haveNotifications = !m_notifications.isEmpty();
    m_notificationArea->setVisible(haveNotifications);
    m_notificationTips->setVisible(!haveNotifications);
    const bool haveDownloads = !m_downloads.isEmpty();
    m_downloadArea->setVisible(haveDownloads);
    m_downloadTips->setVisible(!haveDownloads);
}

void VTNotificationWidget::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    // Runs from the event loop once the focus change is over, so the file write and the slide do
    // not start in the middle of it; if the popup is destroyed first, the call is dropped.
    QTimer::singleShot(0, this, &VTNotificationWidget::hideNotificationWidget);
}
