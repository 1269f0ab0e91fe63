/*
 * Drives the notification widgets through their public calls and signals, then compares child
 * widgets, pixels and the cache file on disk with what is expected. QtTest runs init() before each
 * test, which deletes the cache file and builds a fresh 800 x 600 parent window, so expected
 * places such as 800 and 490 follow from that width. Rows are read back through the popup's
 * layout, and pictures are compared as images in one pixel format. Where a move, a hiding or a
 * deletion finishes through the event loop, the tests wait with the QTRY macros instead of
 * checking at once.
 */
#include "settings/notificationbellpictures.h"
#include "settings/notificationcachefile.h"
#include "settings/vtdownloadbutton.h"
#include "settings/vtdownloaditem.h"
#include "settings/vtdownloadprogresswidget.h"
#include "settings/vtnotificationbutton.h"
#include "settings/vtnotificationitem.h"
#include "settings/vtnotificationwidget.h"
#include "settings/vtpropertyanimationtips.h"
#include "support/testarchive.h"
#include "support/testenvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// When a widget first moved to a place, read off a clock as the move happens: a check that polls sees it only at its
// next turn, which on a loaded machine may come long after.
class ArrivalClock : public QObject
{
public:
    // The clock is kept by reference and the widget by plain pointer, so both must outlive this
    // object. The test declares it after them, which destroys it first.
    ArrivalClock(QWidget* widget, const QPoint& place, const QElapsedTimer& clock)
        : m_widget(widget)
        , m_place(place)
        , m_clock(clock)
    {
        // Qt drops the filter by itself when this object is destroyed, so no removal is needed.
        widget->installEventFilter(this);
    }

    // Milliseconds on the clock at the arrival, -1 before it.
    qint64 arrivedAt() const { return m_arrivedAt; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The move event comes after the position has changed, so pos() already gives the new
        // place. Asking for a negative m_arrivedAt keeps the first arrival if the widget comes to
        // the place again.
        if (watched == m_widget && event->type() == QEvent::Move && m_arrivedAt < 0 && m_widget->pos() == m_place)
            m_arrivedAt = m_clock.elapsed();
        // False lets the event go on to the widget; true would swallow it.
        return false;
    }

private:
    QWidget* m_widget;
    QPoint m_place;
    const QElapsedTimer& m_clock;
    qint64 m_arrivedAt = -1;
};

// The timestamp is the same in each notice, so the row order the tests expect can come only from
// the place in the array.
QJsonObject notice(const QString& data, const QString& title, const QString& status)
{
    return {{"data", data}, {"message", QString(title + " message")}, {"status", status}, {"timestamp", 1},
        {"title", title}, {"type", "plugin"}};
}

void writeCache(const QJsonObject& cache)
{
    // A failing QVERIFY leaves just this helper: the failure is recorded, but the calling test
    // runs on.
    QVERIFY(vt::test::writeFile(notificationCacheFilePath(), QJsonDocument(cache).toJson()));
}

QJsonObject readCache()
{
    // Text that does not parse gives an empty object, and toArray() turns its missing values into
    // empty lists. A test for an emptied list therefore also checks a key that must still be
    // there.
    return QJsonDocument::fromJson(vt::test::readFile(notificationCacheFilePath())).object();
}

// The notification rows of the popup from the top.
QList<VTNotificationItem*> rows(const VTNotificationWidget& popup)
{
    // The layout is walked instead of calling findChildren(), because its order is the order on
    // screen. Items without a widget, such as spacers, give a null pointer, which qobject_cast
    // passes on as null, so they are skipped.
    const QLayout* layout = popup.findChild<QWidget*>("notificationListWidget")->layout();
    QList<VTNotificationItem*> items;
    for (int i = 0; i < layout->count(); ++i) {
        if (auto* item = qobject_cast<VTNotificationItem*>(layout->itemAt(i)->widget()))
            items.append(item);
    }
    return items;
}

// The tooltip holds the whole title, while the label's text may be cut short with an ellipsis.
QString titleOf(const VTNotificationItem* row)
{
    return row->findChild<QLabel*>("titleLabel")->toolTip();
}

// Equality of two QImages depends on their format too, so both sides of a comparison are brought
// to the same one.
QImage imageOf(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

bool isUnread(const VTNotificationItem* row)
{
    // The centre pixel decides: in the 8 x 8 picture that is (4, 4), inside the dot. qRgb() gives
    // an opaque colour, so the transparent picture of a read row does not match.
    const QImage dot = imageOf(row->findChild<QLabel*>("isReadLabel")->pixmap());
    return dot.pixel(dot.width() / 2, dot.height() / 2) == qRgb(0, 120, 255);
}

// The points of the image with any opacity.
QRect paintedArea(const QImage& image)
{
    // Starts as a null rectangle and grows to the bounding box of the painted points. With nothing
    // painted it stays null, which isEmpty() reports as true and QRect::contains() refuses, so a
    // containment check also fails on a blank picture.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// What the widget itself paints, on a transparent ground.
QImage paintedBy(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out DrawWindowBackground, which render() would otherwise
    // add; points the widget does not paint stay transparent.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage bell(const char* base64, const QSize& size)
{
    QPixmap picture;
    picture.loadFromData(QByteArray::fromBase64(base64), "PNG");
    // The scaling mode matters, since the button's pixels are compared with this picture exactly:
    // another mode would give other values at 40 x 40.
    if (picture.size() != size)
        picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The notification popup with its rows and bell, the download row, bubble and ring, and the sliding tips label.
class TestNotifications : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls these slots by name: initTestCase() once, init() before each test and before
    // each row of a data-driven one. A slot ending in _data fills the table for the slot it is
    // named after.
    void initTestCase();
    void init();
    void thePopupListsTheFileNewestOnTopAndHidingEmptiesIt();
    void showingTwiceWithoutHidingListsTheNoticesOnce();
    void hidingWithoutAFileMakesNone();
    void theStatusChoosesTheIcon_data();
    void theStatusChoosesTheIcon();
    void downloadRowsCancelClearAndDestruction();
    void thePopupParksBeyondTheRightEdgeUntilShown();
    void aRowElidesItsTitleAndDrawsTheUnreadDot();
    void theBellDrawsItsBadge_data();
    void theBellDrawsItsBadge();
    void aDownloadRowReportsItsOwnStrings();
    void theBubbleHidesWhenItLosesTheFocus();
    void theRingShowsItsFixedShare();
    void theTipStaysForItsDisplayTimeThenLeaves();
    void aShowDuringTheSlideOutBringsTheTipBack();
    void aClickAsksForThePopupAndTheTipLeavesLater();

private:
    // Parent of the widgets under test. Those on a test's stack are destroyed when the test
    // returns, before the next init() replaces the window, and so are not deleted a second time by
    // their parent.
    std::unique_ptr<QWidget> m_window;
};

void TestNotifications::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

void TestNotifications::init()
{
    // The result is ignored because the file is often not there, which is just the state wanted.
    QFile::remove(notificationCacheFilePath());
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    // A child's isVisible() is true only while its ancestors are shown, so without this the
    // visibility checks would fail.
    m_window->show();
}

void TestNotifications::thePopupListsTheFileNewestOnTopAndHidingEmptiesIt()
{
    // The second key is there to prove that hiding empties the notice list and leaves the rest of
    // the file alone.
    writeCache({{"notifications", QJsonArray {notice("a", "A", "success"), notice("b", "B", "information")}},
        {"other", "kept"}});
    VTNotificationWidget popup(m_window.get());
    QSignalSpy unread(&popup, &VTNotificationWidget::sigClearUnreadMessageNotifications);
    popup.showNotificationWidget();
    QList<VTNotificationItem*> listed = rows(popup);
    QCOMPARE(listed.size(), 2);
    // B stands last in the file and comes out on top.
    QCOMPARE(titleOf(listed.at(0)), QString("B"));
    QCOMPARE(titleOf(listed.at(1)), QString("A"));
    QVERIFY(isUnread(listed.at(0)) && isUnread(listed.at(1)));
    // Two notices give two signals, and the latest one carries true for "something is unread".
    QCOMPARE(unread.size(), 2);
    QVERIFY(unread.last().first().toBool());
    QVERIFY(!popup.findChild<QLabel*>("notificationTipsLabel")->isVisibleTo(&popup));

    popup.hideNotificationWidget();
    const QJsonObject cache = readCache();
    QCOMPARE(cache.value("notifications").toArray(), QJsonArray());
    QCOMPARE(cache.value("other").toString(), QString("kept"));
    // The row pointers taken before hiding are still in use here: hiding marks the rows as read
    // but does not delete them.
    QVERIFY(!isUnread(listed.at(0)) && !isUnread(listed.at(1)));
    QCOMPARE(unread.last().first().toBool(), false);
    QTRY_VERIFY(!popup.isVisible());

    // The file's list is empty by now, so the two rows are the old ones, neither lost nor doubled.
    popup.showNotificationWidget();
    QCOMPARE(rows(popup).size(), 2);
}

void TestNotifications::showingTwiceWithoutHidingListsTheNoticesOnce()
{
    writeCache({{"notifications", QJsonArray {notice("a", "A", "success")}}});
    VTNotificationWidget popup(m_window.get());
    popup.showNotificationWidget();
    // The popup was not hidden in between, so the file still holds the notice and the second
    // reading meets it again.
    popup.showNotificationWidget();
    QCOMPARE(rows(popup).size(), 1);

    // A notice written meanwhile is added once.
    writeCache({{"notifications", QJsonArray {notice("c", "C", "information"), notice("a", "A", "success")}}});
    // The file now names C before A. A is already listed, so just C is added, above it, which
    // makes two rows.
    popup.showNotificationWidget();
    QCOMPARE(rows(popup).size(), 2);
    QCOMPARE(titleOf(rows(popup).first()), QString("C"));
}

void TestNotifications::hidingWithoutAFileMakesNone()
{
    VTNotificationWidget popup(m_window.get());
    popup.showNotificationWidget();
    QVERIFY(rows(popup).isEmpty());
    // isVisibleTo() asks whether the label would show if the popup did, so the answer does not
    // depend on the popup's own visibility.
    QVERIFY(popup.findChild<QLabel*>("notificationTipsLabel")->isVisibleTo(&popup));
    popup.hideNotificationWidget();
    QVERIFY(!QFile::exists(notificationCacheFilePath()));
}

void TestNotifications::theStatusChoosesTheIcon_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("icon");
    QTest::newRow("success") << "success"
                             << ":/images/success.png";
    QTest::newRow("warning") << "warning"
                             << ":/images/warning.png";
    QTest::newRow("error") << "error"
                           << ":/images/error.png";
    QTest::newRow("information") << "information"
                                 << ":/images/information.png";
    // The status is matched with its letter case: "Success" is not "success" and falls back to the
    // information icon.
    QTest::newRow("letter case differs") << "Success"
                                         << ":/images/information.png";
    QTest::newRow("none") << ""
                          << ":/images/information.png";
}

void TestNotifications::theStatusChoosesTheIcon()
{
    QFETCH(QString, status);
    QFETCH(QString, icon);
    VTNotificationWidget popup(m_window.get());
    const QPointer<VTNotificationItem> row = popup.addNotificationItem("d", "T", "M", status);
    QVERIFY(row);
    // QImage equality covers the size as well, so the label must hold the icon unscaled.
    QCOMPARE(imageOf(row->findChild<QLabel*>("tipsInfoIconLabel")->pixmap()), imageOf(QPixmap(icon)));
}

void TestNotifications::downloadRowsCancelClearAndDestruction()
{
    // Held by pointer so that the test can destroy the popup midway and look at the signals its
    // destruction sends.
    auto popup = std::make_unique<VTNotificationWidget>(m_window.get());
    QSignalSpy cancelled(popup.get(), &VTNotificationWidget::sigCancelDownload);
    popup->addDownloadItem("p1", "First", "/tmp/first.zip");
    popup->addDownloadItem("p2", "Second", "/tmp/second.zip");
    popup->addDownloadItem("p3", "Third", "/tmp/third.zip");
    QList<VTDownloadItem*> downloads = popup->findChildren<VTDownloadItem*>();
    QCOMPARE(downloads.size(), 3);
    QVERIFY(!popup->findChild<QLabel*>("downloadTipsLabel")->isVisibleTo(popup.get()));

    popup->updateDownloadProgress("p2", 30, 60);
    // An ID that no row has must be passed over without harm to the other rows.
    popup->updateDownloadProgress("unknown", 1, 2);
    VTDownloadItem* second = nullptr;
    // Looks the row up by its ID, keeping the previous find whenever a row does not match.
    for (VTDownloadItem* row : downloads)
        second = row->getProductID() == "p2" ? row : second;
    QCOMPARE(second->progressBar()->maximum(), 60);
    QCOMPARE(second->progressBar()->value(), 30);

    // A QPointer turns null when the row is deleted, which the wait below relies on. After that
    // deletion the plain pointer in the downloads list dangles and must not be used.
    const QPointer<VTDownloadItem> first = downloads.first()->getProductID() == "p1" ? downloads.first() : nullptr;
    QVERIFY(first);
    QTest::mouseClick(first->findChild<QPushButton*>(), Qt::LeftButton);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(cancelled.first(), (QVariantList {"p1", "/tmp/first.zip"}));
    QTRY_VERIFY(!first);

    // Destroying the popup cancels what is still listed, once each.
    popup.reset();
    // The spy keeps its records after the sender is gone. One signal from the click and one for
    // each of the two remaining rows make three.
    QCOMPARE(cancelled.size(), 3);
    // Sorted, because the order in which the remaining rows are cancelled is left open.
    QStringList products {cancelled.at(1).first().toString(), cancelled.at(2).first().toString()};
    products.sort();
    QCOMPARE(products, (QStringList {"p2", "p3"}));

    // "Clear" takes download rows away without cancelling them.
    VTNotificationWidget cleared(m_window.get());
    QSignalSpy clearCancels(&cleared, &VTNotificationWidget::sigCancelDownload);
    cleared.addDownloadItem("p4", "Fourth", "/tmp/fourth.zip");
    cleared.addNotificationItem("n", "N", "M", "success");
    cleared.findChild<QPushButton*>("clearNotificationButton")->click();
    QTRY_VERIFY(cleared.findChildren<VTDownloadItem*>().isEmpty());
    QTRY_VERIFY(rows(cleared).isEmpty());
    // Counted only after the rows have gone, so that a cancel sent during their removal would be
    // seen too.
    QCOMPARE(clearCancels.size(), 0);
    QVERIFY(cleared.findChild<QLabel*>("downloadTipsLabel")->isVisibleTo(&cleared));
}

void TestNotifications::thePopupParksBeyondTheRightEdgeUntilShown()
{
    VTNotificationWidget popup(m_window.get());
    popup.resize(300, 400);
    popup.updateLocation(m_window->size());
    // Parked, the popup's left edge lies on the window's right edge, x = 800. Shown, it stands at
    // 800 - 300 - 10 = 490, which leaves a margin of 10.
    QCOMPARE(popup.pos(), QPoint(800, 80));
    popup.showNotificationWidget();
    QVERIFY(popup.isVisible());
    QTRY_COMPARE(popup.pos(), QPoint(490, 80));
    // While the popup is shown, the same call must keep it in place and not park it again.
    popup.updateLocation(m_window->size());
    QCOMPARE(popup.pos(), QPoint(490, 80));
}

void TestNotifications::aRowElidesItsTitleAndDrawsTheUnreadDot()
{
    VTNotificationItem row(m_window.get());
    row.resize(400, 48);
    row.show();
    // 18 characters repeated 20 times make 360, too many for a row 400 pixels wide in a bold font.
    const QString longTitle = QString("A very long title ").repeated(20);
    row.updateDisplay(longTitle, "short", QPixmap(":/images/success.png"));
    const QLabel* title = row.findChild<QLabel*>("titleLabel");
    QVERIFY(title->text().endsWith(QChar(0x2026)));
    QVERIFY(title->text().size() < longTitle.size());
    QCOMPARE(title->toolTip(), longTitle);
    QCOMPARE(title->font().weight(), QFont::Bold);

    row.updateNotificationItemState(true);
    QImage dot = imageOf(row.findChild<QLabel*>("isReadLabel")->pixmap());
    // A QRect made from two points includes both, so the dot may cover 1 to 6 in each direction,
    // leaving a border of one pixel in the 8 x 8 picture.
    QVERIFY(QRect(QPoint(1, 1), QPoint(6, 6)).contains(paintedArea(dot)));
    QCOMPARE(dot.pixel(3, 3), qRgb(0, 120, 255));
    row.updateNotificationItemState(false);
    dot = imageOf(row.findChild<QLabel*>("isReadLabel")->pixmap());
    // A read row gets a transparent picture of the same size instead of none, so the label's
    // picture does not change its size.
    QCOMPARE(dot.size(), QSize(8, 8));
    QVERIFY(paintedArea(dot).isEmpty());
}

void TestNotifications::theBellDrawsItsBadge_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("badge");
    // The badge area is 6 x 6 at both sizes and only its place changes: it starts at 3 in the
    // 32-pixel button and at 5 in the 40-pixel one.
    QTest::newRow("32 x 32") << QSize(32, 32) << QRect(QPoint(3, 3), QPoint(8, 8));
    QTest::newRow("40 x 40, the bell scaled") << QSize(40, 40) << QRect(QPoint(5, 5), QPoint(10, 10));
}

void TestNotifications::theBellDrawsItsBadge()
{
    QFETCH(QSize, size);
    QFETCH(QRect, badge);
    VTNotificationButton button(m_window.get());
    button.resize(size);
    button.show();
    button.updateNotificationButtonState(false);
    QCOMPARE(paintedBy(button), bell(NotificationBellPictures::grey, size));

    button.updateNotificationButtonState(true);
    const QImage drawn = paintedBy(button);
    const QImage plain = bell(NotificationBellPictures::grey, size);
    // Collects the bounding box of the pixels that differ from the plain bell. It must lie within
    // the badge area, and a badge that changed nothing fails as well, since contains() refuses a
    // null rectangle.
    QRect changed;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (drawn.pixel(x, y) != plain.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(badge.contains(changed));
    QCOMPARE(drawn.pixel(badge.center()), qRgb(0, 120, 255));

    // The event is sent by hand, so the test does not depend on where the real mouse pointer is.
    // Under the pointer the bell is white instead of grey.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&button, &enter);
    button.updateNotificationButtonState(false);
    QCOMPARE(paintedBy(button), bell(NotificationBellPictures::white, size));
}

void TestNotifications::aDownloadRowReportsItsOwnStrings()
{
    VTDownloadItem row("product-7", "/data/plugins/x.vtPlugin.zip", m_window.get());
    row.show();
    QSignalSpy cancel(&row, &VTDownloadItem::sigCancelDownload);
    QTest::mouseClick(row.findChild<QPushButton*>(), Qt::LeftButton);
    QCOMPARE(cancel.size(), 1);
    QCOMPARE(cancel.first(), (QVariantList {"product-7", "/data/plugins/x.vtPlugin.zip"}));

    row.setDownloadSize(100);
    row.setCurrentDownloadProgress(50);
    // Compares the ratio and not the bar's own numbers: 50 of 100 must fill half.
    QCOMPARE(row.progressBar()->value() * 2, row.progressBar()->maximum());

    const QString name = QString("An extremely long plugin name ").repeated(5);
    row.setDownloadItemName(name);
    const QLabel* label = row.findChild<QLabel*>();
    QVERIFY(label->text().endsWith(QChar(0x2026)));
    QCOMPARE(label->toolTip(), name);
}

void TestNotifications::theBubbleHidesWhenItLosesTheFocus()
{
    VTDownloadProgressWidget bubble(m_window.get());
    bubble.resize(200, 120);
    bubble.showDownloadProgressWidget();
    QVERIFY(bubble.isVisible());
    // Real focus changes depend on the window system, so the event is sent directly. sendEvent()
    // delivers it before returning, which is why the bubble must be hidden at once, with no wait.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(&bubble, &focusOut);
    QVERIFY(!bubble.isVisible());
}

void TestNotifications::theRingShowsItsFixedShare()
{
    VTDownloadButton button(m_window.get());
    QCOMPARE(button.size(), QSize(32, 32));
    QCOMPARE(button.pos(), QPoint(50, 50));
    // 216 of 360 degrees is 60 percent of the ring, and no call here has set a progress.
    QCOMPARE(button.arcDegrees(), 216);
    button.show();
    const QImage ring = paintedBy(button);
    const QRgb blue = qRgb(0, 120, 215);
    const QRgb grey = qRgb(0xc0, 0xc0, 0xc0);
    // Clockwise from 12 o'clock: the right and the bottom are covered, the left (270 degrees) is not.
    QCOMPARE(ring.pixel(30, 16), blue);
    QCOMPARE(ring.pixel(16, 30), blue);
    QCOMPARE(ring.pixel(2, 16), grey);
}

void TestNotifications::theTipStaysForItsDisplayTimeThenLeaves()
{
    VTPropertyAnimationTips tips(m_window.get());
    tips.resize(300, 60);
    tips.updateLocation(m_window->size());
    QCOMPARE(tips.pos(), QPoint(800, 10));
    QVERIFY(!tips.isVisible());
    QCOMPARE(tips.displayTimeMs(), 1500);

    // Started before the tip is shown, so that the arrival and the end are read off the same
    // clock. Their difference leaves out the slide-in, whatever time that took.
    QElapsedTimer clock;
    clock.start();
    const ArrivalClock arrival(&tips, QPoint(490, 10), clock);
    // The 200 ms passed here take the place of the default of 1500.
    tips.showPropertyAnimationTips("First", "Second", QPixmap(":/images/success.png"), 200);
    QVERIFY(tips.isVisible());
    QTRY_COMPARE(tips.pos(), QPoint(490, 10));
    const qint64 inPlace = arrival.arrivedAt();
    QVERIFY(inPlace >= 0);
    QTRY_VERIFY(!tips.isVisible());
    // In for the display time after the slide-in, then a slide-out of its own.
    QVERIFY2(clock.elapsed() - inPlace >= 200, qPrintable(QString::number(clock.elapsed() - inPlace)));
    QCOMPARE(tips.pos(), QPoint(800, 10));
    tips.updateLocation(m_window->size());
    QCOMPARE(tips.pos(), QPoint(800, 10));
}

void TestNotifications::aShowDuringTheSlideOutBringsTheTipBack()
{
    VTPropertyAnimationTips tips(m_window.get());
    tips.resize(300, 60);
    tips.updateLocation(m_window->size());
    // A display time of 50 ms makes the slide-out start soon after the arrival.
    tips.showPropertyAnimationTips("First", "Second", QPixmap(), 50);
    QTRY_COMPARE(tips.pos(), QPoint(490, 10));
    // Any x beyond 490 after the arrival means that the tip is on its way out, the moment at which
    // the second call must turn it round.
    QTRY_VERIFY(tips.pos().x() > 490);
    // The long display time keeps the tip from leaving again before the checks below are done.
    tips.showPropertyAnimationTips("Again", "New text", QPixmap(), 5000);
    QVERIFY(tips.isVisible());
    QTRY_COMPARE(tips.pos(), QPoint(490, 10));
    QVERIFY(tips.isVisible());
    QVERIFY(!tips.findChildren<QLabel*>().isEmpty());
    bool hasNewText = false;
    for (const QLabel* label : tips.findChildren<QLabel*>())
        hasNewText = hasNewText || label->text() == "Again";
    QVERIFY(hasNewText);
}

void TestNotifications::aClickAsksForThePopupAndTheTipLeavesLater()
{
    VTPropertyAnimationTips tips(m_window.get());
    tips.resize(300, 60);
    tips.updateLocation(m_window->size());
    QSignalSpy asked(&tips, &VTPropertyAnimationTips::sigShowNotificationWidget);
    // With a minute of display time, a tip that leaves within the few seconds QTRY_VERIFY waits
    // can only do so because of the click.
    tips.showPropertyAnimationTips("First", "Second", QPixmap(), 60000);
    QTRY_COMPARE(tips.pos(), QPoint(490, 10));
    QElapsedTimer clock;
    // Started before the click, so the measured span covers the whole delay after it.
    clock.start();
    QTest::mouseClick(&tips, Qt::LeftButton);
    QCOMPARE(asked.size(), 1);
    QVERIFY(tips.isVisible());
    QTRY_VERIFY(!tips.isVisible());
    QVERIFY(clock.elapsed() >= VTPropertyAnimationTips::kLeaveAfterClickMs);
    // Leaving must not ask for the popup a second time.
    QCOMPARE(asked.size(), 1);
}

// The macro writes a main() with the application object that widgets need. The .moc file is
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
