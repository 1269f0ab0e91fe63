/*
 * Scripts a small OBS Studio setup and brings up a property inspector connected to it.
 * connectedPanel stores the connection in a database, builds the panel on that database and waits
 * until settled holds, so a test starts with the initial requests answered.
 */
#include "support/obspanelfixture.h"

#include "platform/sql/qtsqlite.h"
#include "streaming/obs/obswebsocketclient.h"

#include <QTest>

namespace vt::test {

void scriptTwoScenes(ScriptedOBSStudio& obs)
{
    using S = ScriptedOBSStudio;
    // Ids repeat on purpose of the data: 1 is "x" in S1, "z" in S2 and "a" in G, so an id names an
    // item only together with its scene or group.
    obs.scenes = {{"S1", {S::item("x", 1), S::item("cam", 2)}},
        {"S2", {S::item("z", 1), S::item("G", 2, true), S::item("y", 3)}}};
    // Items of a group have ids of the group's own.
    obs.groups = {{"G", {S::item("a", 1), S::item("b", 2, false, false)}}};
    obs.inputs = {S::input("cam", "dshow_input"), S::input("mic muted", "wasapi_input_capture"),
        S::input("music", "ffmpeg_source"), S::input("desktop muted", "wasapi_output_capture"),
        S::input("logo", "image_source"), S::input("x", "color_source_v3")};
    obs.programScene = QStringLiteral("S1");
    obs.recordDirectory = QStringLiteral("/Users/a/Movies");
}

bool settled(const OBSPropertyInspector& panel, const ScriptedOBSStudio& obs)
{
    // Empty queues alone would also hold before the first requests go out. The counts prove they
    // were made: one for the transition and, with two scenes, at least two item lists.
    return panel.isOBSConnected() && panel.mirror().pendingRequests.isEmpty()
        && obs.requestCount(QStringLiteral("GetCurrentSceneTransition")) >= 1
        && obs.requestCount(QStringLiteral("GetSceneItemList")) >= int(obs.scenes.size())
        && panel.client()->pendingRequestCount() == 0;
}

std::unique_ptr<OBSPropertyInspector> connectedPanel(
    ScriptedOBSStudio& obs, const QString& databasePath, OBSPropertyInspector::Seams seams)
{
    // The row is written before the panel is made, with the port the scripted server got at run
    // time.
    QtSQLite database;
    const bool stored
        = database.execute(databasePath,
              QStringLiteral("CREATE TABLE IF NOT EXISTS OBSServerInfo(ServerHost TEXT, ServerPort INTEGER, "
                             "ServerPassword TEXT, ConnectionAvailable INTEGER);"))
        && database.execute(
            databasePath, QStringLiteral("INSERT INTO OBSServerInfo VALUES('127.0.0.1', ?, '', 1)"), {int(obs.port())});
    if (!stored) {
        qWarning("cannot store the connection: %s", qPrintable(database.lastError()));
        return nullptr;
    }
    // The seams are a copy, so the caller's own keep their path.
    seams.databasePath = databasePath;
    auto panel = std::make_unique<OBSPropertyInspector>(seams, nullptr);
    // A short retry interval leaves room for many attempts within the 10 second wait below, which
    // keeps processing events. On a timeout the panel is destroyed and null returned, so callers
    // must check.
    panel->client()->setReconnectIntervalMs(50);
    if (!QTest::qWaitFor([&] { return settled(*panel, obs); }, 10000)) {
        qWarning("the panel did not settle on the scripted OBS Studio");
        return nullptr;
    }
    return panel;
}

} // namespace vt::test
