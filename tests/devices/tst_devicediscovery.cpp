/*
 * Tests the discovery of virtual keypads, from the rules for socket names and serial numbers to
 * listing, filtering and watching a folder. Further tests cover how the default folder is chosen,
 * how a socket left by a killed process is told from a live one, and how too long a socket path is
 * reported. Most lookups use one shared folder named by an environment variable; tests that count
 * arrivals or compare the complete list make their own. folderDefaults() changes that variable for
 * a moment and has to put it back for the tests after it.
 */
#include "platform/device/devicediscovery.h"
#include "platform/device/hotplugmonitor.h"
#include "platform/device/vtdevice.h"
#include "support/socketfolder.h"
#include "support/testenvironment.h"
#include "virtualkeypad.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class TestDeviceDiscovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void socketNames_data();
    void socketNames();
    void serialNumbers_data();
    void serialNumbers();
    void attachedVirtualKeypadsAreListed();
    void predicateFiltersPairs();
    void folderWatchReportsArrivalAndRemoval();
    void folderWatchAppliesThePredicate();
    void folderDefaults_data();
    void folderDefaults();
    void socketOfAKilledKeypadIsNotAnAttachedDevice();
    void socketPathOverTheLimitIsRefusedNamingIt();

private:
    // Common to the tests that do not create a folder themselves, so files left in it would show
    // up in later lookups.
    vt::test::SocketFolder m_folder;
};

void TestDeviceDiscovery::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_folder.isValid());
    // Lookups without a folder argument depend on this variable, so it has to be set before any of
    // them runs.
    qputenv("VANTOR_VIRTUAL_DEVICES", m_folder.path().toLocal8Bit());
}

void TestDeviceDiscovery::socketNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("vendorId");
    QTest::addColumn<int>("productId");
    QTest::addColumn<QString>("serial");
    QTest::newRow("plain") << "vtkeypad-3a7f-2001-SN1.sock" << true << 0x3a7f << 0x2001 << "SN1";
    // Shows that the serial is all that lies between the second id and the suffix, dashes
    // included.
    QTest::newRow("serial with dashes") << "vtkeypad-3a6e-100f-A-B.1_c.sock" << true << 0x3a6e << 0x100f << "A-B.1_c";
    QTest::newRow("upper-case ids") << "vtkeypad-3A7F-2001-SN1.sock" << false << 0 << 0 << "";
    // An id must have its full four digits, so "3a7" is refused and not padded to "03a7".
    QTest::newRow("short id") << "vtkeypad-3a7-2001-SN1.sock" << false << 0 << 0 << "";
    QTest::newRow("no serial") << "vtkeypad-3a7f-2001-.sock" << false << 0 << 0 << "";
    QTest::newRow("other suffix") << "vtkeypad-3a7f-2001-SN1.socket" << false << 0 << 0 << "";
    QTest::newRow("other file") << "notes.txt" << false << 0 << 0 << "";
}

void TestDeviceDiscovery::socketNames()
{
    QFETCH(QString, fileName);
    QFETCH(bool, valid);
    QFETCH(int, vendorId);
    QFETCH(int, productId);
    QFETCH(QString, serial);
    int parsedVendor = 0;
    int parsedProduct = 0;
    QString parsedSerial;
    QCOMPARE(DeviceDiscovery::parseVirtualSocketName(fileName, &parsedVendor, &parsedProduct, &parsedSerial), valid);
    // For a refused name only the return value matters; the other columns hold filler.
    if (!valid)
        return;
    QCOMPARE(parsedVendor, vendorId);
    QCOMPARE(parsedProduct, productId);
    QCOMPARE(parsedSerial, serial);
    // Checks the opposite direction with the same row: vendor 0x3a7f, product 0x2001 and "SN1"
    // must give "vtkeypad-3a7f-2001-SN1.sock" again.
    QCOMPARE(DeviceDiscovery::virtualSocketName(vendorId, productId, serial), fileName);
}

void TestDeviceDiscovery::serialNumbers_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("valid");
    QTest::newRow("letters and digits") << "VK1234" << true;
    QTest::newRow("dots, dashes, underscores") << "a.b-c_d" << true;
    QTest::newRow("32 characters") << QString(32, 'x') << true;
    QTest::newRow("33 characters") << QString(33, 'x') << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent folder") << ".." << false;
    // The serial becomes part of a file name, so a slash would put the socket into a different
    // folder.
    QTest::newRow("path separator") << "a/b" << false;
    QTest::newRow("climbing path") << "../../x" << false;
    QTest::newRow("blank") << "a b" << false;
}

void TestDeviceDiscovery::serialNumbers()
{
    QFETCH(QString, serial);
    QFETCH(bool, valid);
    QCOMPARE(DeviceDiscovery::isValidVirtualSerial(serial), valid);
    VirtualKeypad keypad(QStringLiteral("Velk-RV50"), serial);
    QString error;
    QCOMPARE(keypad.start(m_folder.path(), &error), valid);
    // An accepted serial must leave the error empty, a refused one must explain itself.
    QCOMPARE(error.isEmpty(), valid);
}

void TestDeviceDiscovery::attachedVirtualKeypadsAreListed()
{
    VirtualKeypad first(QStringLiteral("Velk-RV70"), QStringLiteral("ONE"));
    VirtualKeypad second(QStringLiteral("Vantor[L719]"), QStringLiteral("TWO"));
    QVERIFY(first.start(m_folder.path()));
    QVERIFY(second.start(m_folder.path()));
    // A regular file with a keypad's name is no keypad.
    QFile fake(m_folder.filePath(QStringLiteral("vtkeypad-3a7f-2009-FAKE.sock")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.close();

    const QList<QJsonObject> devices = VTDevice::getAllConnectedDevices();
    // Vendor, product and serial must all agree in one entry. Searching instead of counting lets
    // the test pass with other devices connected.
    auto contains = [&devices](int vendorId, int productId, const QString& serial) {
        for (const QJsonObject& device : devices) {
            if (device.value("VID").toInt() == vendorId && device.value("PID").toInt() == productId
                && device.value("SerialNumber").toString() == serial)
                return true;
        }
        return false;
    };
    QVERIFY(contains(first.model()->vendorId, first.model()->productId, QStringLiteral("ONE")));
    QVERIFY(contains(second.model()->vendorId, second.model()->productId, QStringLiteral("TWO")));
    QVERIFY(!contains(0x3a7f, 0x2009, QStringLiteral("FAKE")));

    first.stop();
    QVERIFY(!DeviceDiscovery::findVirtualDevice(first.model()->vendorId, first.model()->productId, QString(), nullptr));
    // Cleans the shared folder, since the file would otherwise stay for the following tests.
    QFile::remove(fake.fileName());
}

void TestDeviceDiscovery::predicateFiltersPairs()
{
    VirtualKeypad keypad(QStringLiteral("Velk-RV90"), QStringLiteral("P1"));
    QVERIFY(keypad.start(m_folder.path()));
    const int productId = keypad.model()->productId;
    // The lambda ignores the vendor id and returns false for the running keypad's product, which
    // must drop it from the result.
    const QList<QJsonObject> filtered
        = VTDevice::getAllConnectedDevices([productId](int, int pid) { return pid != productId; });
    for (const QJsonObject& device : filtered)
        QVERIFY(device.value("PID").toInt() != productId);
    // Proves that the keypad is attached all the while and that only the filter removed it. The
    // next line shows that the serial has to match as well.
    QVERIFY(DeviceDiscovery::findVirtualDevice(keypad.model()->vendorId, productId, QStringLiteral("P1"), nullptr));
    QVERIFY(!DeviceDiscovery::findVirtualDevice(keypad.model()->vendorId, productId, QStringLiteral("P2"), nullptr));
}

void TestDeviceDiscovery::folderWatchReportsArrivalAndRemoval()
{
    vt::test::SocketFolder folder;
    HotplugMonitor monitor;
    monitor.setVirtualDevicesFolder(folder.path());
    QVERIFY(monitor.start());
    // Both spies exist before the keypad starts, so no signal can be missed.
    QSignalSpy arrived(&monitor, &HotplugMonitor::deviceArrived);
    QSignalSpy removed(&monitor, &HotplugMonitor::deviceRemoved);

    VirtualKeypad keypad(QStringLiteral("Vantor[L046D]"), QStringLiteral("HP1"));
    QVERIFY(keypad.start(folder.path()));
    QVERIFY(arrived.wait(5000));
    QCOMPARE(arrived.count(), 1);
    // The signal carries vendor id, product id and serial, in this order.
    QCOMPARE(arrived.first().at(0).toInt(), keypad.model()->vendorId);
    QCOMPARE(arrived.first().at(1).toInt(), keypad.model()->productId);
    QCOMPARE(arrived.first().at(2).toString(), QStringLiteral("HP1"));

    keypad.stop();
    QVERIFY(removed.wait(5000));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(2).toString(), QStringLiteral("HP1"));
    // Still one arrival after the keypad has gone: a removal must not announce the device anew.
    QCOMPARE(arrived.count(), 1);
}

void TestDeviceDiscovery::folderWatchAppliesThePredicate()
{
    vt::test::SocketFolder folder;
    HotplugMonitor monitor;
    monitor.setVirtualDevicesFolder(folder.path());
    VirtualKeypad refused(QStringLiteral("Velk-RV20"), QStringLiteral("NO"));
    VirtualKeypad accepted(QStringLiteral("Velk-RV50"), QStringLiteral("YES"));
    const int refusedProduct = refused.model()->productId;
    // The product id was copied out beforehand, so the predicate does not depend on the keypad
    // object.
    monitor.setSupportPredicate([refusedProduct](int, int productId) { return productId != refusedProduct; });
    QVERIFY(monitor.start());
    QSignalSpy arrived(&monitor, &HotplugMonitor::deviceArrived);

    QVERIFY(refused.start(folder.path()));
    QVERIFY(accepted.start(folder.path()));
    // Runs the event loop until one arrival is counted or five seconds have passed. Starting the
    // refused keypad first means that a missing filter would put "NO" in front.
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 1, 5000);
    QCOMPARE(arrived.first().at(2).toString(), QStringLiteral("YES"));
}

void TestDeviceDiscovery::folderDefaults_data()
{
    QTest::addColumn<QByteArray>("named");
    QTest::addColumn<QByteArray>("runtime");
    QTest::addColumn<QString>("folder");
    // The last fallback carries the user's numeric id, so users sharing one temporary folder get
    // separate paths; user 1000 gets a name ending in "-1000".
    const QString perUser = QDir::tempPath() + QStringLiteral("/vantor-virtual-devices-%1").arg(::getuid());
    // Both variables are set here, so the row proves that the named folder wins over the runtime
    // folder. It is also taken as it stands, without a subfolder appended.
    QTest::newRow("named folder") << QByteArray("/srv/keypads") << QByteArray("/run/user/7") << "/srv/keypads";
    QTest::newRow("runtime folder") << QByteArray() << QByteArray("/run/user/7")
                                    << "/run/user/7/vantor-virtual-devices";
    QTest::newRow("no runtime folder") << QByteArray() << QByteArray() << perUser;
}

void TestDeviceDiscovery::folderDefaults()
{
    QFETCH(QByteArray, named);
    QFETCH(QByteArray, runtime);
    QFETCH(QString, folder);
    const QByteArray savedNamed = qgetenv("VANTOR_VIRTUAL_DEVICES");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    // A failing QCOMPARE returns from the function at once. The guard restores the environment on
    // that path too, so one failed row does not mislead later tests.
    const auto restore = qScopeGuard([&] {
        // Put back without a check because initTestCase() has set it. The runtime variable may
        // have been missing from the start and is then removed again.
        qputenv("VANTOR_VIRTUAL_DEVICES", savedNamed);
        if (savedRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
    });
    // An empty column stands for a variable that is not set, so it is removed rather than set to
    // an empty value.
    if (named.isEmpty())
        qunsetenv("VANTOR_VIRTUAL_DEVICES");
    else
        qputenv("VANTOR_VIRTUAL_DEVICES", named);
    if (runtime.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtime);
    QCOMPARE(DeviceDiscovery::virtualDevicesFolder(), folder);
}

void TestDeviceDiscovery::socketOfAKilledKeypadIsNotAnAttachedDevice()
{
    // The complete list of serials is compared below, so the folder must hold no sockets but those
    // of this test.
    vt::test::SocketFolder folder;
    VirtualKeypad live(QStringLiteral("Velk-RV50"), QStringLiteral("LIVE"));
    QVERIFY(live.start(folder.path()));

    // A keypad program killed outright leaves its socket file behind.
    QProcess keypad;
    // The child process gets a copy of the current environment. The folder entry makes it listen
    // where this test looks, and the offscreen platform lets it run without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VANTOR_VIRTUAL_DEVICES"), folder.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    keypad.setProcessEnvironment(environment);
    // The keypad program is expected in the same directory as the test binary.
    keypad.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vt-virtual-keypad")),
        {QStringLiteral("--model"), QStringLiteral("Velk-RV50"), QStringLiteral("--serial"), QStringLiteral("KILLED")});
    QVERIFY(keypad.waitForStarted(10000));
    QByteArray printed;
    // The macro evaluates its expression repeatedly and each read consumes the output, so the
    // pieces are collected in "printed"; otherwise a message split over two reads would be missed.
    // Waiting for it ensures that the socket exists before the folder is listed.
    QTRY_VERIFY2_WITH_TIMEOUT((printed += keypad.readAllStandardOutput()).contains("listening at"),
        keypad.readAllStandardError().constData(), 10000);
    // Scans the folder anew on each call, so the same helper serves before and after the kill.
    // Sorting makes the comparison independent of the order in which devices are found.
    const auto serials = [&folder] {
        QStringList found;
        for (const DeviceDiscovery::AttachedDevice& device : DeviceDiscovery::virtualDevices(folder.path()))
            found.append(device.serialNumber);
        found.sort();
        return found;
    };
    QCOMPARE(serials(), (QStringList {QStringLiteral("KILLED"), QStringLiteral("LIVE")}));

    // On Unix kill() sends SIGKILL, which a process cannot catch, so the keypad has no chance to
    // remove its socket.
    keypad.kill();
    // The process must really be gone before the checks, since its socket could still accept
    // connections until then.
    QVERIFY(keypad.waitForFinished(10000));
    // Both keypads are of the model "Velk-RV50", so the ids of the live one also give the file
    // name of the killed one.
    const QString stalePath = folder.filePath(
        DeviceDiscovery::virtualSocketName(live.model()->vendorId, live.model()->productId, QStringLiteral("KILLED")));
    // The file is still there but nobody listens on it. Its presence alone must therefore not
    // count as a device, and only LIVE stays listed.
    QVERIFY(QFileInfo::exists(stalePath));
    QVERIFY(!DeviceDiscovery::isLiveVirtualSocket(stalePath));
    QCOMPARE(serials(), QStringList {QStringLiteral("LIVE")});

    // A new keypad of that serial number takes the place over.
    VirtualKeypad again(QStringLiteral("Velk-RV50"), QStringLiteral("KILLED"));
    // Binding a Unix socket to an existing path fails, so start() has to deal with the leftover
    // file before it can listen at the same path.
    QVERIFY(again.start(folder.path()));
    QVERIFY(DeviceDiscovery::isLiveVirtualSocket(stalePath));
}

void TestDeviceDiscovery::socketPathOverTheLimitIsRefusedNamingIt()
{
    // On Linux the address of a Unix socket has room for 108 bytes including the closing null
    // byte, which leaves 107 for the path.
    QCOMPARE(DeviceDiscovery::maximumSocketPathBytes(), 107);
    vt::test::SocketFolder root;
    // The folder name alone takes 100 bytes, and a slash plus "vtkeypad-3a7f-2001-LONG.sock" adds
    // 29. That makes 129, over the limit wherever the root folder lies.
    const QString deep = root.filePath(QString(100, QLatin1Char('d')));
    VirtualKeypad keypad(QStringLiteral("Velk-RV50"), QStringLiteral("LONG"));
    QString error;
    QVERIFY(!keypad.start(deep, &error));
    // The message must give the limit and also name the variable with which the user can choose a
    // shorter folder.
    QVERIFY2(error.contains(QLatin1String("limit of 107 bytes")), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("VANTOR_VIRTUAL_DEVICES")), qPrintable(error));

    // The application side says the same instead of a bare connection failure.
    const QString socketPath = deep + QStringLiteral("/vtkeypad-3a7f-2001-LONG.sock");
    QVERIFY(DeviceDiscovery::socketPathError(socketPath).contains(QLatin1String("limit of 107 bytes")));
    // An empty result means that the path fits.
    QVERIFY(DeviceDiscovery::socketPathError(root.filePath(QStringLiteral("short.sock"))).isEmpty());
}

// No widgets are used in this process, so a main function without a GUI application is enough; the
// separate keypad program gets its own platform setting.
QTEST_GUILESS_MAIN(TestDeviceDiscovery)
#include "tst_devicediscovery.moc"
