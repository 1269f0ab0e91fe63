/*
 * Tests how virtual keypads are found through socket files in a folder whose names carry vendor
 * id, product id and serial number. The first tests check the naming rules alone, the next start
 * keypads in a shared folder and list them, and the last two let a monitor watch a folder of their
 * own for keypads coming and going. The shared folder is published through an environment variable
 * in initTestCase(), which Qt Test runs before the other slots.
 */
#include "platform/device/devicediscovery.h"
#include "platform/device/hotplugmonitor.h"
#include "platform/device/vtdevice.h"
#include "support/testenvironment.h"
#include "virtualkeypad.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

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

private:
    // Shared by the tests that look devices up without naming a folder. Whatever a test leaves
    // here is seen by the later ones; the folder is deleted with the test object.
    QTemporaryDir m_folder;
};

void TestDeviceDiscovery::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QVERIFY(m_folder.isValid());
    // Must be set before the first lookup, because getAllConnectedDevices() and
    // findVirtualDevice() are called without a folder and rely on this variable.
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
    // The serial may itself contain dashes, so a name cannot simply be cut at each one: everything
    // between the second id and ".sock" is the serial, here "A-B.1_c".
    QTest::newRow("serial with dashes") << "vtkeypad-3a6e-100f-A-B.1_c.sock" << true << 0x3a6e << 0x100f << "A-B.1_c";
    // Only lower-case ids of four hex digits count. This keeps one spelling per device, which the
    // round trip in socketNames() depends on.
    QTest::newRow("upper-case ids") << "vtkeypad-3A7F-2001-SN1.sock" << false << 0 << 0 << "";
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
    // Rows for refused names carry only filler values, so the ids and the serial are not compared.
    if (!valid)
        return;
    QCOMPARE(parsedVendor, vendorId);
    QCOMPARE(parsedProduct, productId);
    QCOMPARE(parsedSerial, serial);
    // Building the name again from the parsed parts must give the same file name, so that parser
    // and builder cannot drift apart.
    QCOMPARE(DeviceDiscovery::virtualSocketName(vendorId, productId, serial), fileName);
}

void TestDeviceDiscovery::serialNumbers_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<bool>("valid");
    QTest::newRow("letters and digits") << "VK1234" << true;
    QTest::newRow("dots, dashes, underscores") << "a.b-c_d" << true;
    // These two rows pin the length limit from both sides: 32 characters pass, 33 do not.
    QTest::newRow("32 characters") << QString(32, 'x') << true;
    QTest::newRow("33 characters") << QString(33, 'x') << false;
    QTest::newRow("empty") << "" << false;
    // Dots are allowed within a serial, as "a.b-c_d" shows, but this one is refused although it
    // holds nothing but dots.
    QTest::newRow("parent folder") << ".." << false;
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
    // start() must apply the same rule as isValidVirtualSerial(), and must fill in the error text
    // exactly when it refuses.
    QCOMPARE(keypad.start(m_folder.path(), &error), valid);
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
    // Closing leaves an ordinary file whose name would parse correctly, so only its file type can
    // keep it off the list.
    fake.close();

    const QList<QJsonObject> devices = VTDevice::getAllConnectedDevices();
    // Looks for one device by all three values instead of comparing the whole list, so other
    // connected devices do not disturb the test.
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

    // A stopped keypad must drop out of the lookup at once, while its object still exists.
    first.stop();
    QVERIFY(!DeviceDiscovery::findVirtualDevice(first.model()->vendorId, first.model()->productId, QString(), nullptr));
    // The folder is shared, so the imitation is removed before the next test runs.
    QFile::remove(fake.fileName());
}

void TestDeviceDiscovery::predicateFiltersPairs()
{
    VirtualKeypad keypad(QStringLiteral("Velk-RV90"), QStringLiteral("P1"));
    QVERIFY(keypad.start(m_folder.path()));
    const int productId = keypad.model()->productId;
    // The predicate gets vendor and product id and returns true for pairs to keep. Here it refuses
    // just the product of the running keypad.
    const QList<QJsonObject> filtered
        = VTDevice::getAllConnectedDevices([productId](int, int pid) { return pid != productId; });
    for (const QJsonObject& device : filtered)
        QVERIFY(device.value("PID").toInt() != productId);
    // The keypad can still be found directly, so its absence from the list is due to the
    // predicate. A different serial for the same pair must not match.
    QVERIFY(DeviceDiscovery::findVirtualDevice(keypad.model()->vendorId, productId, QStringLiteral("P1"), nullptr));
    QVERIFY(!DeviceDiscovery::findVirtualDevice(keypad.model()->vendorId, productId, QStringLiteral("P2"), nullptr));
}

void TestDeviceDiscovery::folderWatchReportsArrivalAndRemoval()
{
    // A separate folder keeps sockets of the other tests from raising extra signals.
    QTemporaryDir folder;
    HotplugMonitor monitor;
    monitor.setVirtualDevicesFolder(folder.path());
    QVERIFY(monitor.start());
    QSignalSpy arrived(&monitor, &HotplugMonitor::deviceArrived);
    QSignalSpy removed(&monitor, &HotplugMonitor::deviceRemoved);

    VirtualKeypad keypad(QStringLiteral("Vantor[L046D]"), QStringLiteral("HP1"));
    QVERIFY(keypad.start(folder.path()));
    // wait() runs the event loop, which the monitor needs to deliver its signal, and gives up
    // after five seconds.
    QVERIFY(arrived.wait(5000));
    QCOMPARE(arrived.count(), 1);
    QCOMPARE(arrived.first().at(0).toInt(), keypad.model()->vendorId);
    QCOMPARE(arrived.first().at(1).toInt(), keypad.model()->productId);
    QCOMPARE(arrived.first().at(2).toString(), QStringLiteral("HP1"));

    keypad.stop();
    QVERIFY(removed.wait(5000));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(2).toString(), QStringLiteral("HP1"));
    // Removing the socket changes the folder again, which must not be reported as another arrival.
    QCOMPARE(arrived.count(), 1);
}

void TestDeviceDiscovery::folderWatchAppliesThePredicate()
{
    QTemporaryDir folder;
    HotplugMonitor monitor;
    monitor.setVirtualDevicesFolder(folder.path());
    VirtualKeypad refused(QStringLiteral("Velk-RV20"), QStringLiteral("NO"));
    VirtualKeypad accepted(QStringLiteral("Velk-RV50"), QStringLiteral("YES"));
    const int refusedProduct = refused.model()->productId;
    // Set before start(), so that the filter is in force from the first folder change on.
    monitor.setSupportPredicate([refusedProduct](int, int productId) { return productId != refusedProduct; });
    QVERIFY(monitor.start());
    QSignalSpy arrived(&monitor, &HotplugMonitor::deviceArrived);

    // The refused keypad starts first. If it got through, its "NO" would be the first arrival and
    // the serial check below would fail.
    QVERIFY(refused.start(folder.path()));
    QVERIFY(accepted.start(folder.path()));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.count(), 1, 5000);
    QCOMPARE(arrived.first().at(2).toString(), QStringLiteral("YES"));
}

QTEST_GUILESS_MAIN(TestDeviceDiscovery)
#include "tst_devicediscovery.moc"
