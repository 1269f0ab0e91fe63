// The virtual keypad's window on a real X server, driven by the application's device object over the keypad's
// socket: clicking it leaves the keyboard focus where it was, it shows key pictures upright as the hardware does, and
// it goes blank and says so when the application goes away.

#include "editions/modelcatalogue.h"
#include "keypadwindow.h"
#include "platform/device/imagestruct.h"
#include "platform/device/vtdevice.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "platform/input/simulatedmouseevent.h"
#include "profiles/utilities.h"
#include "support/inputrecorderwindow.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "virtualkeypad.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// The window that has the X server's keyboard focus.
xcb_window_t inputFocus()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 0;
    xcb_connection_t* connection = x11->connection();
    xcb_get_input_focus_reply_t* reply
        = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply ? reply->focus : 0;
    std::free(reply);
    return focus;
}

// Four quadrants of four colours: any quarter turn moves every colour to another corner.
QImage quadrants(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int half = size / 2;
    painter.fillRect(0, 0, half, half, Qt::red);
    painter.fillRect(half, 0, size - half, half, Qt::green);
    painter.fillRect(0, half, half, size - half, Qt::blue);
    painter.fillRect(half, half, size - half, size - half, Qt::white);
    return image;
}

// The colours at the centres of the four quadrants, each channel rounded to on or off (the picture went through JPEG).
QList<QRgb> cornerColours(const QImage& image)
{
    QList<QRgb> colours;
    const int w = image.width();
    const int h = image.height();
    for (const QPoint& point :
        {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4), QPoint(3 * w / 4, 3 * h / 4)}) {
        const QRgb pixel = image.pixel(point);
        auto on = [](int channel) { return channel > 127 ? 255 : 0; };
        colours.append(qRgb(on(qRed(pixel)), on(qGreen(pixel)), on(qBlue(pixel))));
    }
    return colours;
}

} // namespace

class TestVirtualKeypadWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void clickingAKeyLeavesTheFocusWhereItWas();
    void picturesShowAsTheHardwareShowsThem_data();
    void picturesShowAsTheHardwareShowsThem();
    void keysGoBlankWhenTheConnectionEnds_data();
    void keysGoBlankWhenTheConnectionEnds();

private:
    // A keypad of the model with its window shown (not activated), and the application's device opened on it.
    bool plugInAndOpen(const QString& modelKey);
    // The first location of the model that is a key with a hardware code.
    int firstKey() const;

    vt::test::SocketFolder m_folder;
    std::unique_ptr<VirtualKeypad> m_keypad;
    std::unique_ptr<KeypadWindow> m_window;
    std::unique_ptr<VTDevice> m_device;
};

void TestVirtualKeypadWindow::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_folder.isValid());
    qputenv("VANTOR_VIRTUAL_DEVICES", m_folder.path().toLocal8Bit());
    QCOMPARE(ModelCatalogue::instance().loadError(), QString());
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void TestVirtualKeypadWindow::cleanup()
{
    m_device.reset();
    m_window.reset();
    m_keypad.reset();
}

bool TestVirtualKeypadWindow::plugInAndOpen(const QString& modelKey)
{
    m_keypad = std::make_unique<VirtualKeypad>(modelKey, QStringLiteral("W1"));
    QString error;
    if (!m_keypad->start(m_folder.path(), &error)) {
        qWarning() << "keypad did not start:" << error;
        return false;
    }
    m_window = std::make_unique<KeypadWindow>(m_keypad.get());
    m_window->move(500, 50);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        return false;

    m_device = std::make_unique<VTDevice>(nullptr);
    m_device->setSoftwareUUID(QStringLiteral("Corvel"));
    m_device->setCurrentDeviceUUID(modelKey);
    QSignalSpy started(m_device.get(), &VTDevice::sigWriteThreadHasStarted);
    const ModelCatalogue::Model* model = m_keypad->model();
    m_device->openHidDevice(model->vendorId, model->productId, QString(), model->usagePage, model->usage);
    return m_device->isHidDeviceOpen() && started.wait(5000);
}

int TestVirtualKeypadWindow::firstKey() const
{
    for (const ModelCatalogue::Tile& tile : m_keypad->model()->tiles) {
        if (tile.code >= 0 && tile.controller == QLatin1String("Keypad")
            && !m_keypad->model()->knobs.contains(tile.location))
            return tile.location;
    }
    return -1;
}

void TestVirtualKeypadWindow::clickingAKeyLeavesTheFocusWhereItWas()
{
    vt::test::InputRecorderWindow typingInto;
    typingInto.move(20, 50);
    QVERIFY(typingInto.showFocused());
    const xcb_window_t focusBefore = inputFocus();
    QCOMPARE(focusBefore, xcb_window_t(typingInto.winId()));

    QVERIFY(plugInAndOpen(QStringLiteral("Vantor[L719]")));
    QSignalSpy keys(m_device.get(), &VTDevice::sigHandleKeyEvents);
    const int location = firstKey();
    QVERIFY(location >= 0);
    QPushButton* key = nullptr;
    for (QPushButton* button : m_window->findChildren<QPushButton*>()) {
        if (button->toolTip().endsWith(QStringLiteral(" %1").arg(location)))
            key = button;
    }
    QVERIFY(key);

    // A real click, through the X server, as the user makes it.
    const QPoint centre = key->mapToGlobal(key->rect().center());
    SimulatedMouseEvent().simulateMouseClick(0, centre.x(), centre.y(), true, true);
    QTRY_VERIFY(!keys.isEmpty());
    const int reports = int(keys.count());

    // What a Text action types after the press still goes to the window the user was in, and presses nothing.
    SimulatedKeyboardEvent().sendKey(49, true);
    QVERIFY(typingInto.settle());
    QCOMPARE(typingInto.typedText, QStringLiteral(" "));
    QCOMPARE(int(keys.count()), reports);
    QCOMPARE(inputFocus(), focusBefore);
    QCOMPARE(QGuiApplication::focusWindow(), typingInto.windowHandle());
    QVERIFY(!m_window->isActiveWindow());
    QVERIFY(!key->hasFocus());
}

void TestVirtualKeypadWindow::picturesShowAsTheHardwareShowsThem_data()
{
    QTest::addColumn<QString>("modelKey");

    // Each a model whose screen sits as the catalogue says: upright, a quarter turn one way, and the other way.
    QTest::newRow("upright") << QStringLiteral("Vantor[L719]");
    QTest::newRow("a quarter turn clockwise") << QStringLiteral("Velk-RV50");
    QTest::newRow("three quarter turns") << QStringLiteral("Vantor[L714S]");
}

void TestVirtualKeypadWindow::picturesShowAsTheHardwareShowsThem()
{
    QFETCH(QString, modelKey);
    QVERIFY(plugInAndOpen(modelKey));
    const int location = firstKey();
    QVERIFY(location >= 0);

    // The picture is encoded for the model as every key picture is, turned for its screen.
    const QImage drawn = quadrants(96);
    const QByteArray bytes = Utilities::getImageByteArrayData(modelKey, drawn, 64 * 1024);
    m_device->appendSendData(ImageStruct {ImageStructType::KeyImage, 0, 0, location, bytes}, false);
    QTRY_VERIFY(!m_window->shownPicture(location).isNull());
    QCOMPARE(cornerColours(m_window->shownPicture(location)), cornerColours(drawn));
}

void TestVirtualKeypadWindow::keysGoBlankWhenTheConnectionEnds_data()
{
    QTest::addColumn<bool>("closedByTheApplication");

    QTest::newRow("the application closes the keypad") << true;
    QTest::newRow("the keypad is unplugged") << false;
}

void TestVirtualKeypadWindow::keysGoBlankWhenTheConnectionEnds()
{
    QFETCH(bool, closedByTheApplication);
    QVERIFY(plugInAndOpen(QStringLiteral("Vantor[L719]")));
    const int location = firstKey();
    m_device->appendSendData(ImageStruct {ImageStructType::KeyImage, 0, 0, location,
                                 Utilities::getImageByteArrayData(m_keypad->modelKey(), quadrants(72), 64 * 1024)},
        false);
    QTRY_VERIFY(!m_window->shownPicture(location).isNull());
    QVERIFY(m_window->statusText().startsWith(QStringLiteral("connected")));

    if (closedByTheApplication)
        m_device->closeHidDevice();
    else
        m_keypad->stop();
    QTRY_VERIFY(!m_keypad->isConnected());
    QVERIFY(m_keypad->keyImages().isEmpty());
    QVERIFY(m_window->shownPicture(location).isNull());
    QVERIFY(m_window->statusText().startsWith(QStringLiteral("waiting")));
}

QTEST_MAIN(TestVirtualKeypadWindow)
#include "tst_virtualkeypadwindow.moc"
