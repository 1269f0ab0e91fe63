// The OBS panel with a locked keychain: a real gnome-keyring whose collection is locked, on a display where its
// password prompt appears and waits for the user. The panel is made without waiting for it, connects with the
// stored address and port once the keychain is late, and leaves the stored password where it is.

#include "support/keyringcollection.h"
#include "support/logcapture.h"
#include "support/scriptedobsstudio.h"
#include "support/testenvironment.h"

#include "platform/keychain/keychainstore.h"
#include "platform/sql/qtsqlite.h"
#include "streaming/obs/obsconnectionstore.h"
#include "streaming/obs/obspropertyinspector.h"
#include "streaming/obs/obswebsocketclient.h"

#include <QJsonDocument>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int KeychainTimeoutMs = 300;
const QString StoredPassword = QStringLiteral("kept-in-the-keychain");

KeychainStore keychain()
{
    return KeychainStore(OBSConnectionStore::keychainService());
}

} // namespace

class TstOBSLockedKeychain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void panelGoesOnAndKeepsThePassword();
};

void TstOBSLockedKeychain::initTestCase()
{
    vt::test::prepareTestEnvironment();
    if (qEnvironmentVariableIsEmpty("VT_TEST_KEYRING") || qEnvironmentVariableIsEmpty("DISPLAY"))
        QFAIL("needs the private Secret Service on a display: ctest runs it through run-with-display.sh and "
              "run-with-keyring.sh");
}

void TstOBSLockedKeychain::panelGoesOnAndKeepsThePassword()
{
    // A server without a password: the identification goes through without the keychain, and stores the connection.
    vt::test::ScriptedOBSStudio obs;
    QVERIFY(obs.start());
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("DataCache.db"));
    QVERIFY(obs.storeAutomaticConnection(database));
    QtSQLite sql;
    const QString secrets = QString::fromUtf8(QJsonDocument(QJsonObject {{"ServerPassword", StoredPassword}}).toJson());
    QVERIFY(keychain().write(OBSConnectionStore::keychainKey(), secrets).ok());
    QVERIFY(vt::test::KeyringCollection::lock());

    vt::test::LogCapture log;
    OBSPropertyInspector::Seams seams;
    seams.databasePath = database;
    seams.keychainTimeoutMs = KeychainTimeoutMs;
    auto panel = std::make_unique<OBSPropertyInspector>(seams, nullptr);
    // Made before the keychain was even given up on: nothing waited for it.
    QCOMPARE(log.count(QtCriticalMsg, QStringLiteral("Read obs studio global settings failed")), 0);
    QCOMPARE(int(panel->client()->getWebSocketServerPort()), int(obs.port()));

    QTRY_COMPARE(log.count(QtCriticalMsg, QStringLiteral("the keychain did not answer")), 1);
    auto* errorLine = panel->connectionWindow()->findChild<QLabel*>(QStringLiteral("errorLine"));
    QVERIFY(errorLine->text().contains(QLatin1String("keychain")));
    QTRY_VERIFY_WITH_TIMEOUT(panel->isOBSConnected() && obs.requestCount(QStringLiteral("GetVersion")) == 1, 10000);
    QTRY_COMPARE(sql.selectRows(database, QStringLiteral("SELECT * FROM OBSServerInfo")).size(), 1);

    // The keychain still holds the password: the connection stored meanwhile did not replace it by the empty one it
    // was made with.
    panel->client()->enableReconnect(false);
    panel.reset();
    QVERIFY(vt::test::KeyringCollection::unlockWithoutPrompt());
    const QString stored = vt::test::KeyringCollection::storedText(
        OBSConnectionStore::keychainService(), OBSConnectionStore::keychainKey());
    QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).object().value("ServerPassword").toString(), StoredPassword);
}

QTEST_MAIN(TstOBSLockedKeychain)
#include "tst_obslockedkeychain.moc"
