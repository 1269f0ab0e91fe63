// The OBS Studio client against a real OBS Studio (Debian's, with its obs-websocket 5 plugin), started on an X
// server of its own with a configuration the test writes: the password is checked, the version and the scene list
// are read, a scene is created and switched to, a source is toggled and every change comes back as its event; every
// request of the catalogue is then sent once to see that OBS Studio knows its type and fields; at last OBS Studio is
// stopped. It skips only when OBS Studio finds no OpenGL at all on the machine. Run it alone with
// `ctest -L obs-studio`.

#include "support/obscataloguewalk.h"
#include "support/obsstudioprocess.h"
#include "support/testenvironment.h"

#include "streaming/obs/obswebsocketclient.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using vt::test::catalogue;
using vt::test::CatalogueRow;
using vt::test::OBSStudioProcess;
using vt::test::Samples;

namespace {

constexpr int AnswerMs = 15000;

const QString TestScene = QStringLiteral("Vantor test scene");
const QString TestSource = QStringLiteral("Vantor test colour");

// Request types of the catalogue that came with later obs-websocket versions than the one OBS Studio 29 carries.
const QSet<QString> NewerRequestTypes {QStringLiteral("SetRecordDirectory")};

// Status codes that say OBS Studio did not understand a request: an unknown or missing type, a missing field, no
// data where data is needed, a field of the wrong JSON type.
const QSet<int> NotUnderstood {203, 204, 300, 301, 401};

} // namespace

class TstOBSStudio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aWrongPasswordIsRefused();
    void identifiesAndReadsTheVersion();
    void scenesAndSourcesChangeWithTheirEvents();
    void aFailedRequestIsNoAnswer();
    void everyRequestIsUnderstood();
    void stoppingOBSStudioEndsTheConnection();

private:
    void connectClient(OBSWebSocketClient& client, const QString& password);

    std::unique_ptr<OBSStudioProcess> m_obs;
    std::unique_ptr<OBSWebSocketClient> m_client;
    QString m_password;
};

void TstOBSStudio::initTestCase()
{
    vt::test::prepareTestEnvironment();
    m_password = OBSWebSocketClient::createMessageUUID();
    m_obs = std::make_unique<OBSStudioProcess>();
    QString message;
    const OBSStudioProcess::Outcome outcome = m_obs->start(m_password, &message);
    if (outcome == OBSStudioProcess::Outcome::CannotRun)
        QSKIP(qPrintable(message));
    QVERIFY2(outcome == OBSStudioProcess::Outcome::Started, qPrintable(message));
    m_client = std::make_unique<OBSWebSocketClient>();
}

void TstOBSStudio::cleanupTestCase()
{
    m_client.reset();
    if (m_obs)
        m_obs->stop();
}

void TstOBSStudio::connectClient(OBSWebSocketClient& client, const QString& password)
{
    client.setWebSocketServerHost(QStringLiteral("127.0.0.1"));
    client.setWebSocketServerPort(m_obs->port());
    client.setWebSocketServerPassword(password);
    client.connectToOBSStudioWebSocketServer();
}

void TstOBSStudio::aWrongPasswordIsRefused()
{
    OBSWebSocketClient client;
    QSignalSpy states(&client, &OBSWebSocketClient::sigConnectStateChanged);
    QSignalSpy errors(&client, &OBSWebSocketClient::sigError);
    QSignalSpy finished(&client, &OBSWebSocketClient::sigHelloFinished);
    connectClient(client, m_password + QStringLiteral("x"));
    QVERIFY(errors.wait(AnswerMs));
    QCOMPARE(states.size(), 2);
    QCOMPARE(states.at(0).at(0).toBool(), true);
    QCOMPARE(states.at(1).at(0).toBool(), false);
    QVERIFY(finished.isEmpty());
}

void TstOBSStudio::identifiesAndReadsTheVersion()
{
    QSignalSpy finished(m_client.get(), &OBSWebSocketClient::sigHelloFinished);
    connectClient(*m_client, m_password);
    QVERIFY2(finished.wait(AnswerMs), qPrintable(m_obs->output()));

    QSignalSpy version(m_client.get(), &OBSWebSocketClient::sigGetVersion);
    m_client->getVersion(QStringLiteral("version"));
    QVERIFY(version.wait(AnswerMs));
    QCOMPARE(version.at(0).at(0).toString(), QStringLiteral("version"));
    const OBSVersion obs = version.at(0).at(1).value<OBSVersion>();
    QVERIFY2(obs.obsVersion().startsWith(QLatin1String("29.")), qPrintable(obs.obsVersion()));
    QVERIFY2(obs.pluginVersion().startsWith(QLatin1String("5.")), qPrintable(obs.pluginVersion()));
    QCOMPARE(obs.rpcVersion(), 1.0);

    // Every request type of the catalogue is one OBS Studio offers, but those of later versions.
    const QList<QString> available = obs.availableRequests();
    const QSet<QString> offered(available.cbegin(), available.cend());
    QSet<QString> missing;
    for (const CatalogueRow& row : catalogue()) {
        if (!offered.contains(row.requestType))
            missing.insert(row.requestType);
    }
    QVERIFY2(missing.subtract(NewerRequestTypes).isEmpty(), qPrintable(QStringList(missing.values()).join(u' ')));
}

void TstOBSStudio::scenesAndSourcesChangeWithTheirEvents()
{
    OBSWebSocketClient& client = *m_client;
    QVERIFY(client.isConnected());

    QSignalSpy sceneList(&client, &OBSWebSocketClient::sigGetSceneList);
    client.getSceneList(QString());
    QVERIFY(sceneList.wait(AnswerMs));
    const OBSScenes scenes = sceneList.at(0).at(1).value<OBSScenes>();
    QVERIFY(!scenes.currentProgramSceneName().isEmpty());
    QVERIFY(!scenes.scenes().isEmpty());

    QSignalSpy created(&client, &OBSWebSocketClient::sigSceneCreated);
    client.createScene(TestScene, QString());
    QVERIFY(created.wait(AnswerMs));
    QCOMPARE(created.at(0).at(0).toBool(), false);
    QCOMPARE(created.at(0).at(1).toString(), TestScene);

    QSignalSpy programScene(&client, &OBSWebSocketClient::sigCurrentProgramSceneChanged);
    client.setCurrentProgramScene(TestScene, QString());
    QVERIFY(programScene.wait(AnswerMs));
    QCOMPARE(programScene.at(0).at(0).toString(), TestScene);

    // A colour source needs no file and no device.
    QSignalSpy inputCreated(&client, &OBSWebSocketClient::sigInputCreated);
    QSignalSpy itemCreated(&client, &OBSWebSocketClient::sigSceneItemCreated);
    client.createInput(TestScene, TestSource, QStringLiteral("color_source_v3"), QJsonObject(), true, QString());
    QTRY_VERIFY_WITH_TIMEOUT(!inputCreated.isEmpty() && !itemCreated.isEmpty(), AnswerMs);
    QCOMPARE(inputCreated.at(0).at(0).value<OBSInput>().inputName(), TestSource);
    QCOMPARE(itemCreated.at(0).at(2).toString(), TestScene);
    QCOMPARE(itemCreated.at(0).at(3).toString(), TestSource);
    const int itemId = itemCreated.at(0).at(0).toInt();
    QVERIFY(itemId > 0);

    // The item list answers the id it was asked with.
    QSignalSpy items(&client, &OBSWebSocketClient::sigGetSceneItemList);
    const QString itemsId = OBSWebSocketClient::createMessageUUID();
    client.getSceneItemList(TestScene, itemsId);
    QVERIFY(items.wait(AnswerMs));
    QCOMPARE(items.at(0).at(0).toString(), itemsId);
    const QList<OBSSceneItem> list = items.at(0).at(1).value<QList<OBSSceneItem>>();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).sourceName(), TestSource);
    QCOMPARE(list.at(0).sceneItemId(), itemId);
    QVERIFY(list.at(0).sceneItemEnabled());

    QSignalSpy enabled(&client, &OBSWebSocketClient::sigSceneItemEnableStateChanged);
    client.setSceneItemEnabled(TestScene, itemId, false, QString());
    QVERIFY(enabled.wait(AnswerMs));
    client.setSceneItemEnabled(TestScene, itemId, true, QString());
    QTRY_COMPARE_WITH_TIMEOUT(enabled.size(), 2, AnswerMs);
    QCOMPARE(enabled.at(0), (QList<QVariant> {false, itemId, TestScene}));
    QCOMPARE(enabled.at(1), (QList<QVariant> {true, itemId, TestScene}));

    QSignalSpy stream(&client, &OBSWebSocketClient::sigGetStreamStatus);
    client.getStreamStatus(QString());
    QVERIFY(stream.wait(AnswerMs));
    QVERIFY(!stream.at(0).at(1).value<OBSOutputStatus>().outputActive());
}

void TstOBSStudio::aFailedRequestIsNoAnswer()
{
    QSignalSpy failed(m_client.get(), &OBSWebSocketClient::sigRequestFailed);
    QSignalSpy mute(m_client.get(), &OBSWebSocketClient::sigGetInputMute);
    const QString id = OBSWebSocketClient::createMessageUUID();
    m_client->getInputMute(QStringLiteral("no such input"), id);
    QVERIFY(failed.wait(AnswerMs));
    QCOMPARE(failed.at(0).at(0).toString(), id);
    QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("GetInputMute"));
    QCOMPARE(failed.at(0).at(2).toInt(), 600);
    QVERIFY(mute.isEmpty());
    QCOMPARE(m_client->pendingRequestCount(), 0);
}

void TstOBSStudio::everyRequestIsUnderstood()
{
    // Requests that would start a stream or a recording, or switch the profile or scene collection under the test,
    // stay out; every other one goes out with the sample arguments, most naming things that do not exist.
    const QSet<QString> leftOut {QStringLiteral("ToggleStream"), QStringLiteral("StartStream"),
        QStringLiteral("ToggleRecord"), QStringLiteral("StartRecord"), QStringLiteral("CreateProfile"),
        QStringLiteral("CreateSceneCollection")};
    // SendStreamCaption goes out without a caption text, which OBS Studio requires.
    const QMap<QString, int> expectedRefusals {{QStringLiteral("SendStreamCaption"), 300}};

    QSignalSpy failed(m_client.get(), &OBSWebSocketClient::sigRequestFailed);
    QSignalSpy unanswered(m_client.get(), &OBSWebSocketClient::sigRequestUnanswered);
    int sent = 0;
    for (const CatalogueRow& row : catalogue()) {
        if (leftOut.contains(row.requestType))
            continue;
        const QString id = QStringLiteral("sweep ") + row.wrapper;
        if (row.call) {
            Samples samples;
            row.call(*m_client, samples, id);
        } else {
            m_client->setInputVolume(QStringLiteral("no such input"), 0.5f, false, id);
        }
        ++sent;
    }
    QCOMPARE(m_client->pendingRequestCount(), sent);
    QTRY_COMPARE_WITH_TIMEOUT(m_client->pendingRequestCount(), 0, 30000);
    QVERIFY(unanswered.isEmpty());

    QStringList notUnderstood;
    for (const QList<QVariant>& failure : qAsConst(failed)) {
        const QString requestType = failure.at(1).toString();
        const int code = failure.at(2).toInt();
        if (expectedRefusals.value(requestType) == code || (code == 204 && NewerRequestTypes.contains(requestType)))
            continue;
        if (NotUnderstood.contains(code))
            notUnderstood.append(QStringLiteral("%1 %2 %3").arg(requestType).arg(code).arg(failure.at(3).toString()));
    }
    QVERIFY2(notUnderstood.isEmpty(), qPrintable(notUnderstood.join(QLatin1Char('\n'))));
    QVERIFY(m_client->isConnected());
}

void TstOBSStudio::stoppingOBSStudioEndsTheConnection()
{
    QSignalSpy states(m_client.get(), &OBSWebSocketClient::sigConnectStateChanged);
    QSignalSpy errors(m_client.get(), &OBSWebSocketClient::sigError);
    m_obs->stop();
    QTRY_COMPARE_WITH_TIMEOUT(states.size(), 1, AnswerMs);
    QCOMPARE(states.at(0).at(0).toBool(), false);
    QVERIFY(errors.isEmpty());
    QVERIFY(!m_client->isConnected());
}

QTEST_GUILESS_MAIN(TstOBSStudio)
#include "tst_obsstudio.moc"
