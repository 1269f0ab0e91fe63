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

// Requests the sweeps leave out: they would start a stream or a recording, or switch the profile or the scene
// collection under the test.
const QSet<QString> LeftOut {QStringLiteral("ToggleStream"), QStringLiteral("StartStream"),
    QStringLiteral("ToggleRecord"), QStringLiteral("StartRecord"), QStringLiteral("CreateProfile"),
    QStringLiteral("CreateSceneCollection")};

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
    void everyFieldIsUnderstoodForThingsThatExist();
    void stoppingOBSStudioEndsTheConnection();

private:
    void connectClient(OBSWebSocketClient& client, const QString& password);
    // Sends every request of the catalogue but those left out, with the samples and the chosen values, and returns
    // the answers that say OBS Studio did not understand a request.
    // One request at a time, each after the answer to the one before: OBS Studio 29 can crash when several
    // requests change one source at once.
    QStringList sweep(const QJsonObject& chosen, const QSet<QString>& leftOut);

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

QStringList TstOBSStudio::sweep(const QJsonObject& chosen, const QSet<QString>& leftOut)
{
    // SendStreamCaption goes out without a caption text, which OBS Studio requires.
    const QMap<QString, int> expectedRefusals {{QStringLiteral("SendStreamCaption"), 300}};

    QSignalSpy failed(m_client.get(), &OBSWebSocketClient::sigRequestFailed);
    QSignalSpy unanswered(m_client.get(), &OBSWebSocketClient::sigRequestUnanswered);
    for (const CatalogueRow& row : catalogue()) {
        if (leftOut.contains(row.requestType))
            continue;
        const QString id = QStringLiteral("sweep ") + row.wrapper;
        Samples samples(chosen);
        if (row.call)
            row.call(*m_client, samples, id);
        else
            m_client->setInputVolume(samples.take<OBSRequestField::Text>("inputName"), 0.5f, false, id);
        if (!QTest::qWaitFor([&] { return m_client->pendingRequestCount() == 0; }, AnswerMs) || !unanswered.isEmpty()) {
            return {QStringLiteral("no answer to %1; OBS Studio %2:\n%3")
                        .arg(row.requestType, m_obs->isRunning() ? QStringLiteral("runs") : QStringLiteral("has ended"),
                            m_obs->output().right(3000))};
        }
    }

    QStringList notUnderstood;
    for (const QList<QVariant>& failure : qAsConst(failed)) {
        const QString requestType = failure.at(1).toString();
        const int code = failure.at(2).toInt();
        if (expectedRefusals.value(requestType) == code || (code == 204 && NewerRequestTypes.contains(requestType)))
            continue;
        if (NotUnderstood.contains(code))
            notUnderstood.append(QStringLiteral("%1 %2 %3").arg(requestType).arg(code).arg(failure.at(3).toString()));
    }
    return notUnderstood;
}

void TstOBSStudio::everyRequestIsUnderstood()
{
    // With the sample arguments most requests name things that do not exist.
    const QStringList notUnderstood = sweep(QJsonObject(), LeftOut);
    QVERIFY2(notUnderstood.isEmpty(), qPrintable(notUnderstood.join(QLatin1Char('\n'))));
    QVERIFY(m_client->isConnected());
}

void TstOBSStudio::everyFieldIsUnderstoodForThingsThatExist()
{
    // OBS Studio looks up what a request names before it reads the later fields, so the sweep again names a scene,
    // an input, its scene item and a filter that exist. What would remove or rename them, or open windows, stays out.
    const QString scene = QStringLiteral("Vantor sweep scene");
    const QString input = QStringLiteral("Vantor sweep colour");
    const QString filter = QStringLiteral("Vantor sweep filter");
    QSignalSpy sceneCreated(m_client.get(), &OBSWebSocketClient::sigSceneCreated);
    QSignalSpy itemCreated(m_client.get(), &OBSWebSocketClient::sigSceneItemCreated);
    QSignalSpy failed(m_client.get(), &OBSWebSocketClient::sigRequestFailed);
    m_client->createScene(scene, QString());
    QVERIFY(sceneCreated.wait(AnswerMs));
    m_client->createInput(scene, input, QStringLiteral("color_source_v3"), QJsonObject(), true, QString());
    QVERIFY2(itemCreated.wait(AnswerMs), qPrintable(failed.value(0).value(3).toString()));
    const int itemId = itemCreated.at(0).at(0).toInt();
    m_client->createSourceFilter(
        input, filter, QStringLiteral("color_filter_v2"), QJsonObject(), QStringLiteral("filter"));
    QTRY_COMPARE_WITH_TIMEOUT(m_client->pendingRequestCount(), 0, AnswerMs);
    QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(3).toString()));

    QSet<QString> leftOut = LeftOut;
    leftOut.unite({QStringLiteral("RemoveScene"), QStringLiteral("RemoveInput"), QStringLiteral("RemoveSceneItem"),
        QStringLiteral("RemoveSourceFilter"), QStringLiteral("SetSceneName"), QStringLiteral("SetInputName"),
        QStringLiteral("SetSourceFilterName"), QStringLiteral("OpenInputPropertiesDialog"),
        QStringLiteral("OpenInputFiltersDialog"), QStringLiteral("OpenInputInteractDialog"),
        QStringLiteral("OpenSourceProjector")});
    const QJsonObject chosen {{QStringLiteral("sceneName"), scene}, {QStringLiteral("destinationSceneName"), scene},
        {QStringLiteral("sourceName"), input}, {QStringLiteral("inputName"), input},
        {QStringLiteral("sceneItemId"), itemId}, {QStringLiteral("filterName"), filter}};
    const QStringList notUnderstood = sweep(chosen, leftOut);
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
