/*
 * Asks the web socket server for a screenshot and checks the picture itself, not just the form of
 * the reply. A red window is put on the screen first, then the reply signal is caught, its JSON
 * unpacked and the PNG decoded from the data URL. The test needs a screen of 1920 by 1080 pixels.
 */
#include "platform/system/vtwebsocketserver.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWebSocket>
#include <QWidget>

class TestScreenCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void screenshotShowsTheScreen();
};

void TestScreenCapture::screenshotShowsTheScreen()
{
    // A red window in the top left corner of the screen, so the picture can be checked.
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::red);
    window.setPalette(palette);
    window.setGeometry(0, 0, 200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // This socket is never connected. It only marks who asked, and the reply must carry the same
    // pointer.
    QWebSocket asking;
    QList<std::pair<QWebSocket*, QString>> replies;
    connect(VTWebsocketServer::instance(), &VTWebsocketServer::sigGetScreenCapture, this,
        [&replies](QWebSocket* socket, const QString& reply) {
            replies.append({socket, reply});
        });
    VTWebsocketServer::instance()->getScreenCapture(&asking);
    QTRY_COMPARE(replies.count(), 1);
    QCOMPARE(replies.at(0).first, &asking);
    const QJsonObject reply = QJsonDocument::fromJson(replies.at(0).second.toUtf8()).object();
    QCOMPARE(reply.value("event").toString(), QStringLiteral("getScreenshot"));
    const QString image = reply.value("payload").toObject().value("image").toString();
    const QString prefix = QStringLiteral("data:image/png;base64,");
    QVERIFY(image.startsWith(prefix));
    const QImage picture = QImage::fromData(QByteArray::fromBase64(image.mid(prefix.size()).toLatin1()), "PNG");
    QCOMPARE(picture.size(), QSize(1920, 1080));
    // The position is read back from the window. At the requested geometry the centre is (99, 49),
    // and PNG keeps colours exactly, so pure red is expected there.
    const QPoint inside = window.geometry().center();
    QCOMPARE(picture.pixelColor(inside), QColor(Qt::red));
    VTWebsocketServer::release();
}

QTEST_MAIN(TestScreenCapture)
#include "tst_screencapture.moc"
