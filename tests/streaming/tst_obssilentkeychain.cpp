// The OBS panel with a keychain that never answers: a Secret Service that takes every call and replies to none
// holds the name on the private session bus. The panel starts without waiting for it, says why the password is
// missing once the keychain's time limit has passed, and connects with the stored address and port.

#include "support/logcapture.h"
#include "support/scriptedobsstudio.h"
#include "support/testenvironment.h"

#include "streaming/obs/obspropertyinspector.h"
#include "streaming/obs/obswebsocketclient.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int KeychainTimeoutMs = 300;
// How long a D-Bus call waits for its reply unless told otherwise.
constexpr int DBusCallTimeoutMs = 25000;

// Takes every message addressed to it and never replies.
class SilentSecretService : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

} // namespace

class TstOBSSilentKeychain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void panelStaysUsableAndSaysSo();

private:
    SilentSecretService m_service;
};

void TstOBSSilentKeychain::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY2(bus.isConnected(), "needs a private session bus (ctest starts one)");
    QVERIFY(bus.registerVirtualObject(QStringLiteral("/"), &m_service, QDBusConnection::SubPath));
    QVERIFY2(bus.registerService(QStringLiteral("org.freedesktop.secrets")), "the Secret Service name is taken");
}

void TstOBSSilentKeychain::panelStaysUsableAndSaysSo()
{
    vt::test::ScriptedOBSStudio obs;
    QVERIFY(obs.start());
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("DataCache.db"));
    QVERIFY(obs.storeAutomaticConnection(database));

    vt::test::LogCapture log;
    OBSPropertyInspector::Seams seams;
    seams.databasePath = database;
    seams.keychainTimeoutMs = KeychainTimeoutMs;
    QElapsedTimer started;
    started.start();
    OBSPropertyInspector panel(seams, nullptr);
    // The panel did not wait for the bus's 25 s for an unanswered call: the bound sits far enough from it for a loaded
    // sanitizer run, and the keychain's own time-out is then said in the log.
    QVERIFY2(started.elapsed() < DBusCallTimeoutMs / 2, qPrintable(QString::number(started.elapsed())));
    QTRY_COMPARE(log.count(QtCriticalMsg, QStringLiteral("Read obs studio global settings failed")), 1);
    auto* errorLine = panel.connectionWindow()->findChild<QLabel*>(QStringLiteral("errorLine"));
    // Said until the connection, which needs no password here, goes through.
    QVERIFY(errorLine->text().contains(QLatin1String("keychain")));
    QCOMPARE(int(panel.client()->getWebSocketServerPort()), int(obs.port()));
    // The stored connection is still made; the server needs no password.
    QTRY_VERIFY_WITH_TIMEOUT(panel.isOBSConnected() && obs.requestCount(QStringLiteral("GetVersion")) == 1, 10000);
    panel.client()->enableReconnect(false);
}

QTEST_MAIN(TstOBSSilentKeychain)
#include "tst_obssilentkeychain.moc"
