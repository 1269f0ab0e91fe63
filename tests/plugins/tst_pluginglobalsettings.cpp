// Plugin global settings while the keychain does not answer (locked behind a prompt nobody answers): a Secret Service
// that takes every call and never replies, on the private session bus of this test.

#include "plugins/pluginglobalsettings.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>

#include <memory>

using vt::test::LogCapture;

namespace {

const QString kService = QStringLiteral("vt.test.global.settings");

class SilentSecretService : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        message.setDelayedReply(true);
        ++calls;
        return true;
    }
    int calls = 0;
};

} // namespace

class TstPluginGlobalSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readIsAnsweredWithinTheTimeOut();
    void writeIsKeptWithoutWaiting();
    void pendingWriteIsReportedAtTheEnd();

private:
    SilentSecretService m_keychain;
};

void TstPluginGlobalSettings::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // The keychain library picks KWallet on a KDE desktop; the Secret Service is what this test plays.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "KDE_SESSION_VERSION"})
        qunsetenv(name);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        QSKIP("needs a private session bus (dbus-run-session)");
    QVERIFY(bus.registerVirtualObject(QStringLiteral("/"), &m_keychain, QDBusConnection::SubPath));
    if (!bus.registerService(QStringLiteral("org.freedesktop.secrets")))
        QSKIP("a Secret Service runs on this bus already");
}

void TstPluginGlobalSettings::readIsAnsweredWithinTheTimeOut()
{
    PluginGlobalSettings keeper(kService);
    LogCapture log;
    QList<QJsonObject> answers;
    keeper.read(QStringLiteral("com.example.never.vtPlugin"), this,
        [&](const QJsonObject& settings) { answers.append(settings); });
    QVERIFY(answers.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 1, PluginGlobalSettings::kAnswerTimeoutMs + 2000);
    QCOMPARE(answers.first(), QJsonObject());
    QVERIFY(m_keychain.calls > 0);
    QCOMPARE(log.count(QtCriticalMsg, QStringLiteral("Read key failed: the keychain did not answer")), 1);
    // Answered once only, also when the keychain wakes up later.
    constexpr int keychainLateByMs = 500;
    QTest::qWait(keychainLateByMs);
    QCOMPARE(answers.size(), 1);
}

void TstPluginGlobalSettings::writeIsKeptWithoutWaiting()
{
    PluginGlobalSettings keeper(kService);
    LogCapture log;
    const QString key = QStringLiteral("com.example.kept.vtPlugin");
    // The write does not wait for the keychain: nothing else runs meanwhile, not even a timer that is due.
    bool ranDuringTheWrite = false;
    QTimer::singleShot(0, this, [&] { ranDuringTheWrite = true; });
    keeper.write(key, QStringLiteral("{\"token\":\"first\"}"));
    keeper.write(key, QStringLiteral("{\"token\":\"second\"}"));
    QVERIFY(!ranDuringTheWrite);
    QVERIFY(keeper.isWritePending(key));

    // What the plugin wrote last is what it reads, keychain or not.
    QList<QJsonObject> answers;
    keeper.read(key, this, [&](const QJsonObject& settings) { answers.append(settings); });
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(answers.first(), (QJsonObject {{"token", "second"}}));
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QtCriticalMsg, QStringLiteral("Write key failed: the keychain did not answer")),
        1, PluginGlobalSettings::kAnswerTimeoutMs + 2000);
    QVERIFY(keeper.isWritePending(key));
    // The secret text never reaches the log.
    for (const auto& line : log.lines())
        QVERIFY2(!line.text.contains(QLatin1String("second")), qPrintable(line.text));

    // An asker that is gone gets no answer.
    auto gone = std::make_unique<QObject>();
    bool answeredTheGone = false;
    keeper.read(
        QStringLiteral("com.example.other.vtPlugin"), gone.get(), [&](const QJsonObject&) { answeredTheGone = true; });
    gone.reset();
    // Past the time by which every read is answered, with or without the keychain.
    QTest::qWait(PluginGlobalSettings::kAnswerTimeoutMs + 500);
    QVERIFY(!answeredTheGone);
}

void TstPluginGlobalSettings::pendingWriteIsReportedAtTheEnd()
{
    LogCapture log;
    {
        PluginGlobalSettings keeper(kService);
        keeper.write(QStringLiteral("com.example.late.vtPlugin"), QStringLiteral("{\"token\":\"late\"}"));
    }
    QCOMPARE(
        log.count(QtCriticalMsg, QStringLiteral("The global settings of com.example.late.vtPlugin were not stored")),
        1);
}

QTEST_GUILESS_MAIN(TstPluginGlobalSettings)
#include "tst_pluginglobalsettings.moc"
