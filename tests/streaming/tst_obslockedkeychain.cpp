// The OBS panel with a locked keychain: a real gnome-keyring whose collection is locked, on a display where its
// password prompt appears and waits for the user. The panel is made without waiting for it, connects with the
// stored address and port once the keychain is late, and leaves the stored password where it is.

#include "support/logcapture.h"
#include "support/scriptedobsstudio.h"
#include "support/testenvironment.h"

#include "platform/keychain/keychainstore.h"
#include "platform/sql/qtsqlite.h"
#include "streaming/obs/obsconnectionstore.h"
#include "streaming/obs/obspropertyinspector.h"
#include "streaming/obs/obswebsocketclient.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QJsonDocument>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int KeychainTimeoutMs = 300;
const QString Collection = QStringLiteral("/org/freedesktop/secrets/collection/login");
const QString StoredPassword = QStringLiteral("kept-in-the-keychain");

QDBusMessage secretsCall(const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"), interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

bool lockCollection()
{
    const QDBusMessage reply = secretsCall(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"),
        {QVariant::fromValue(QList<QDBusObjectPath> {QDBusObjectPath(Collection)})});
    return reply.type() == QDBusMessage::ReplyMessage;
}

QDBusObjectPath openPlainSession()
{
    const QDBusMessage session = secretsCall(QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("OpenSession"), {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (session.type() != QDBusMessage::ReplyMessage || session.arguments().size() < 2)
        return {};
    return session.arguments().at(1).value<QDBusObjectPath>();
}

// gnome-keyring's own way to unlock without its prompt, with the password its collection was made with.
bool unlockCollection()
{
    const QDBusObjectPath session = openPlainSession();
    if (session.path().isEmpty())
        return false;
    QDBusArgument secret;
    secret.beginStructure();
    secret << session << QByteArray() << QByteArray("pw") << QStringLiteral("text/plain");
    secret.endStructure();
    const QDBusMessage reply = secretsCall(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
        QStringLiteral("UnlockWithMasterPassword"),
        {QVariant::fromValue(QDBusObjectPath(Collection)), QVariant::fromValue(secret)});
    return reply.type() == QDBusMessage::ReplyMessage;
}

// The text of the entry, asked of the Secret Service itself: this process's keychain jobs run one after another,
// and the panel's read still waits for the prompt.
QString storedText(const QString& service, const QString& key)
{
    const QDBusObjectPath session = openPlainSession();
    QDBusArgument attributes;
    attributes.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    for (const auto& [name, value] : {std::pair {QStringLiteral("server"), service}, {QStringLiteral("user"), key}}) {
        attributes.beginMapEntry();
        attributes << name << value;
        attributes.endMapEntry();
    }
    attributes.endMap();
    const QDBusMessage found = secretsCall(QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("SearchItems"), {QVariant::fromValue(attributes)});
    if (found.type() != QDBusMessage::ReplyMessage || found.arguments().isEmpty())
        return {};
    const auto items = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(0));
    if (items.size() != 1)
        return {};
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), items.first().path(),
        QStringLiteral("org.freedesktop.Secret.Item"), QStringLiteral("GetSecret"));
    call.setArguments({QVariant::fromValue(session)});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QDBusArgument secret = reply.arguments().at(0).value<QDBusArgument>();
    QDBusObjectPath secretSession;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
    secret.beginStructure();
    secret >> secretSession >> parameters >> value >> contentType;
    secret.endStructure();
    return QString::fromUtf8(value);
}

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
    QVERIFY(lockCollection());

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
    QVERIFY(unlockCollection());
    const QString stored = storedText(OBSConnectionStore::keychainService(), OBSConnectionStore::keychainKey());
    QCOMPARE(QJsonDocument::fromJson(stored.toUtf8()).object().value("ServerPassword").toString(), StoredPassword);
}

QTEST_MAIN(TstOBSLockedKeychain)
#include "tst_obslockedkeychain.moc"
