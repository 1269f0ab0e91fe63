/*
 * Launches real plugin processes and pages through VTPluginManager and checks what they are given,
 * how they register with VTPluginServer and what happens when they fail. A test writes a plugin
 * folder, mostly from a fixture, calls loadPlugin on it and then follows three channels: the text
 * the plugin sends back as "logMessage", the registry entry found by folder name, and the
 * application's log held by LogCapture. The manager and the server are shared by the whole run, so
 * a plugin that one test leaves running is still there for the next. Two tests depend on that and
 * need the declared order.
 */
#include "plugins/vtpluginmanager.h"
#include "plugins/vtpluginserver.h"
#include "profiles/utilities.h"
#include "support/fakepluginhostservices.h"
#include "support/logcapture.h"
#include "support/pluginpeer.h"
#include "support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using vt::test::LogCapture;

namespace {

// Two string literals joined by the compiler: VT_TEST_DATA_DIR has to be defined by the build as a
// quoted path, and there is no fallback at run time.
const QString kFixtures = QStringLiteral(VT_TEST_DATA_DIR "/plugins");

// The folder must exist already, since opening a file for writing does not create its parents.
// QVERIFY returns from this helper only: the failure is recorded, but the calling test goes on to
// its next line.
void writeManifest(const QString& folder, const QJsonObject& manifest)
{
    QFile file(QDir(folder).filePath("manifest.json"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(manifest).toJson());
}

// Gives an empty object when the file is missing or does not parse, so installFixture would then
// write a manifest made of its changes alone.
QJsonObject fixtureManifest(const QString& fixture)
{
    QFile file(QDir(kFixtures).filePath(fixture + "/manifest.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Copies a fixture plugin into the installed plugins folder under a name of its own, its manifest changed by the
// given members.
QString installFixture(const QString& fixture, const QString& folderName, const QJsonObject& changes = {})
{
    const QString target = QDir(Utilities::getVantorPluginsPath()).filePath(folderName);
    // QFile::copy refuses to overwrite, so files of an earlier installation under the same name
    // have to go first. This also lets a test install the same folder twice with different
    // manifests, as the crash test does.
    QDir(target).removeRecursively();
    const QDir source(QDir(kFixtures).filePath(fixture));
    // The fixtures differ in which of these they have: a script plugin has the first, a page
    // plugin the second. What is absent is skipped, and other files of a fixture are not copied.
    for (const QString& file : {QStringLiteral("bin/plugin.js"), QStringLiteral("index.html")}) {
        if (!source.exists(file))
            continue;
        // Creates the target folder along with "bin", as copy makes no folders. writeManifest
        // below relies on it too.
        QDir().mkpath(QFileInfo(QDir(target).filePath(file)).absolutePath());
        QFile::copy(source.filePath(file), QDir(target).filePath(file));
    }
    QJsonObject manifest = fixtureManifest(fixture);
    // A change replaces the whole top-level member: giving "Actions" drops the fixture's own list
    // instead of adding to it.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        manifest.insert(it.key(), it.value());
    writeManifest(target, manifest);
    return target;
}

// Writes a two-line shell script: the command "exec sleep 60" ends up below "#!/bin/sh".
void writeScript(const QString& path, const QByteArray& command)
{
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + command + "\n");
    // Closing flushes the buffered text, so the complete script is on disk before anything starts
    // it.
    script.close();
    // A new file has no execute bit, and without one the script could not be started as a program.
    // The other permissions stay as they were.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}

// The registry entry of the plugin started from that folder.
PluginCode entryOf(const QString& folderName)
{
    // The result is a copy, a snapshot of the entry at this moment. Waiting for isRegistered
    // therefore means calling this again on each try, as the QTRY macros do with their expression.
    // With no matching folder the result is a default entry, and its empty uuid is how the tests
    // recognise that a plugin is not in the registry.
    for (const PluginCode& code : VTPluginManager::instance()->getAllPluginCode()) {
        if (code.folderName == folderName)
            return code;
    }
    return {};
}

} // namespace

// Qt Test runs the slots in the order declared here. keyDownReachesThePluginAndItsTitleComesBack
// uses the process started by nodePluginSeesItsLaunch, and wakeReloadRegistersAgain uses the page
// left by the "1" row of pagePluginConnectFunction. Moving or running one of these alone leaves it
// without its plugin.
class TstPluginLaunch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Runs before each test function and each data row. It skips messages that earlier plugins
    // sent and nobody read, so nextLog does not return one of those as the answer to this test.
    void init() { m_logsRead = m_logs->size(); }
    void codeResolution_data();
    void codeResolution();
    void nodeRuntimePath();
    void nodePluginSeesItsLaunch();
    void keyDownReachesThePluginAndItsTitleComesBack();
    void executablePlugin_data();
    void executablePlugin();
    void registrationOnlyFromTheLaunchedProcess();
    void unreadableOrCodelessPlugins();
    void crashedPluginRestartsAtMostTenTimes();
    void pluginEndingBeforeRegistrationIsLoggedAndRestarted();
    void stoppingAPluginWhileTheRegistryIsLocked();
    void pagePluginConnectFunction_data();
    void pagePluginConnectFunction();
    void pageWithoutItsConnectFunction_data();
    void pageWithoutItsConnectFunction();
    void wakeReloadRegistersAgain();

private:
    // Waits for the next "logMessage" a plugin sent and returns its text.
    QString nextLog(int timeoutMs = 10000);

    // Created in initTestCase and released only after the manager is gone, so the host services
    // outlive the plugins that use them.
    std::unique_ptr<vt::test::FakePluginHostServices> m_services;
    // Collects the log messages of every plugin in one list, without telling which plugin sent
    // them; tests that read it let one plugin talk at a time.
    std::unique_ptr<QSignalSpy> m_logs;
    // Index of the next unread message in m_logs. The spy is not emptied, so this only moves
    // forward.
    int m_logsRead = 0;
};

void TstPluginLaunch::initTestCase()
{
    vt::test::prepareTestEnvironment();
    m_services = std::make_unique<vt::test::FakePluginHostServices>();
    VTPluginServer* server = VTPluginServer::instance();
    // The port is 0 until the server listens. Plugins get the port on their command line, so none
    // may be loaded before this.
    QTRY_VERIFY_WITH_TIMEOUT(server->getServerPort() != 0, 10000);
    m_logs = std::make_unique<QSignalSpy>(server, &VTPluginServer::sigPrintLog);
    // Checked here because a failure in initTestCase keeps the test functions from running: a
    // missing Node.js runtime shows up once, instead of as a row of time-outs.
    QVERIFY(QFileInfo(VTPluginManager::nodeRuntimePath(QJsonObject())).isExecutable());
}

void TstPluginLaunch::cleanupTestCase()
{
    VTPluginManager::release();
    m_services.reset();
}

// Returns at once if an unread message is already there, otherwise runs the event loop until one
// comes. On a time-out the string is empty and the index stays put, so callers see a silent plugin
// as an empty report.
QString TstPluginLaunch::nextLog(int timeoutMs)
{
    if (!QTest::qWaitFor([&] { return m_logs->size() > m_logsRead; }, timeoutMs))
        return {};
    return m_logs->at(m_logsRead++).first().toString();
}

void TstPluginLaunch::codeResolution_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QJsonObject>("manifest");
    QTest::addColumn<QString>("resolved");
    // Both files fit the name "index" without an ending, so this row fixes which of them is
    // preferred.
    QTest::newRow("page before script") << QStringList {"index.html", "index.js"} << QJsonObject {{"CodePath", "index"}}
                                        << "index.html";
    QTest::newRow("as named") << QStringList {"run.sh"} << QJsonObject {{"CodePath", "run.sh"}} << "run.sh";
    // plugin.js exists as well, so the row would resolve to it if "CodePathMac" were not looked at
    // first.
    QTest::newRow("mac path wins") << QStringList {"mac/plugin.js", "plugin.js"}
                                   << QJsonObject {{"CodePath", "plugin"}, {"CodePathMac", "mac/plugin"}}
                                   << "mac/plugin.js";
    QTest::newRow("endings compared as written")
        << QStringList {"main.JS"} << QJsonObject {{"CodePath", "main.JS"}} << "main.JS";
    QTest::newRow("module script") << QStringList {"main.mjs"} << QJsonObject {{"CodePath", "main"}} << "main.mjs";
    QTest::newRow("missing") << QStringList {"other.js"} << QJsonObject {{"CodePath", "main"}} << QString();
    QTest::newRow("no code path") << QStringList {"index.html"} << QJsonObject() << QString();
    // "bin/x" is there only to create the folder "bin", without which the path "bin/../run.sh"
    // does not exist. The path leaves a subfolder but not the plugin's folder, so it is accepted.
    QTest::newRow("back inside") << QStringList {"bin/x", "run.sh"} << QJsonObject {{"CodePath", "bin/../run.sh"}}
                                 << "bin/../run.sh";
    QTest::newRow("parent folder") << QStringList {"../outside.sh"} << QJsonObject {{"CodePath", "../outside.sh"}}
                                   << QString();
    // The file is found only by adding ".js" to the name, so the check against leaving the folder
    // has to cover the completed path too.
    QTest::newRow("parent folder by suffix")
        << QStringList {"../outside.js"} << QJsonObject {{"CodePathMac", "../outside"}} << QString();
    QTest::newRow("absolute program") << QStringList() << QJsonObject {{"CodePath", "/../../../../bin/sh"}}
                                      << QString();
    // The name itself is harmless here; only following the link shows that the code lies outside.
    QTest::newRow("link out of the folder") << QStringList {"../outside.js", "plugin.js->../outside.js"}
                                            << QJsonObject {{"CodePath", "plugin.js"}} << QString();
    // The result is the link's own path, not that of real.js behind it.
    QTest::newRow("link inside the folder")
        << QStringList {"real.js", "plugin.js->real.js"} << QJsonObject {{"CodePath", "plugin.js"}} << "plugin.js";
}

void TstPluginLaunch::codeResolution()
{
    QFETCH(QStringList, files);
    QFETCH(QJsonObject, manifest);
    QFETCH(QString, resolved);
    // The plugin folder lies inside the temporary one, so "../" names a file outside the plugin but inside the test's.
    QTemporaryDir root;
    const QDir folder(root.filePath("com.example.code.vtPlugin"));
    // Needed for the row without files, where the loop below creates nothing.
    QVERIFY(folder.mkpath("."));
    for (const QString& file : files) {
        // "name->target" is a symbolic link.
        const QStringList link = file.split("->");
        // Without an arrow the split gives one part, the file name itself, so first() serves both
        // kinds.
        QDir().mkpath(QFileInfo(folder.filePath(link.first())).absolutePath());
        // The target is stored as written and is read relative to the link's folder:
        // "plugin.js->../outside.js" points beside the plugin folder, where the row's first file
        // was put.
        if (link.size() == 2)
            QVERIFY(QFile::link(link.last(), folder.filePath(link.first())));
        else
            QFile(folder.filePath(file)).open(QIODevice::WriteOnly);
    }
    // filePath joins without tidying up, so "bin/../run.sh" is expected back with its dots. A row
    // without a result expects an empty string, not the bare folder.
    QCOMPARE(VTPluginManager::resolveCodePath(folder.path(), manifest),
        resolved.isEmpty() ? QString() : QDir::toNativeSeparators(folder.filePath(resolved)));
}

void TstPluginLaunch::nodeRuntimePath()
{
    // The comparison is on text: the ".." stays in the path, as nodeRuntimePath does not resolve
    // it either.
    const QString helpers = QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + "/../Helpers/");
    QCOMPARE(VTPluginManager::nodeRuntimePath(QJsonObject {{"Nodejs", QJsonObject {{"Version", "20"}}}}),
        helpers + "node20");
    QCOMPARE(VTPluginManager::nodeRuntimePath(QJsonObject()), helpers + "node");
}

void TstPluginLaunch::nodePluginSeesItsLaunch()
{
    VTPluginServer* server = VTPluginServer::instance();
    // Set up before the plugin is loaded, so its registration cannot slip by unseen.
    QSignalSpy registered(server, &VTPluginServer::sigRegisterPlugin);
    const QString folder = installFixture("com.example.node.vtPlugin", "com.example.node.vtPlugin");
    const auto pair = VTPluginManager::instance()->loadPlugin(folder);
    QCOMPARE(pair.first, QString("com.example.node.vtPlugin"));
    const QJsonObject report = QJsonDocument::fromJson(nextLog().toUtf8()).object();
    QVERIFY2(!report.isEmpty(), "the plugin did not report");
    const PluginCode entry = entryOf("com.example.node.vtPlugin");
    QVERIFY(entry.process);
    // The spy may also hold registrations of other plugins, so the identifier is looked for
    // anywhere in it.
    QTRY_VERIFY(registered.contains(QVariantList {entry.uuid}));
    QVERIFY(VTPluginManager::instance()->getPluginCode(entry.uuid).isRegistered);

    const QJsonArray argv = report.value("argv").toArray();
    // Four options with one value each. The last value is a JSON text that has to arrive as a
    // single argument.
    QCOMPARE(argv.size(), 8);
    QCOMPARE(report.value("script").toString(), QDir::toNativeSeparators(folder + "/bin/plugin.js"));
    QCOMPARE(argv.at(0).toString(), QString("-port"));
    QCOMPARE(argv.at(1).toString(), QString::number(server->getServerPort()));
    QCOMPARE(argv.at(2).toString(), QString("-pluginUUID"));
    QCOMPARE(argv.at(3).toString(), entry.uuid);
    QCOMPARE(argv.at(4).toString(), QString("-registerEvent"));
    QCOMPARE(argv.at(5).toString(), QString("registerPlugin"));
    QCOMPARE(argv.at(6).toString(), QString("-info"));
    const QJsonObject info = QJsonDocument::fromJson(argv.at(7).toString().toUtf8()).object();
    QCOMPARE(info.value("plugin").toObject().value("uuid").toString(), QString("com.example.node"));
    // The code lies in a subfolder: the plugin runs in the folder holding its manifest.
    QCOMPARE(report.value("cwd").toString(), QFileInfo(folder).absoluteFilePath());
    // At the end of the search path, so programs in the folders before it are found first.
    QVERIFY(report.value("path").toString().endsWith(":" + QCoreApplication::applicationDirPath()));
}

void TstPluginLaunch::keyDownReachesThePluginAndItsTitleComesBack()
{
    VTPluginServer* server = VTPluginServer::instance();
    // Starts nothing itself: this is the process nodePluginSeesItsLaunch left running.
    QTRY_VERIFY(entryOf("com.example.node.vtPlugin").isRegistered);
    QSignalSpy titles(server, &VTPluginServer::sigSetTitle);
    // Like a plugin made with the common SDK, the fixture acts only on keys it was shown, with their controller.
    server->keyDown("com.example.node.counter", "UNSHOWN", "Velk-RV50", "Keypad", {}, 0, 0, 1, false);
    // The key press for UNSHOWN went out first on purpose. Had the plugin reacted to it, that
    // title would come before the one for CTX and the comparison with the first title below would
    // fail.
    server->willAppear("com.example.node.counter", "CTX", "Velk-RV50", "Keypad", {}, 0, 0, 1, false);
    QCOMPARE(nextLog(), QString("made CTX on Keypad"));
    server->keyDown("com.example.node.counter", "CTX", "Velk-RV50", "Keypad", {}, 0, 0, 1, false);
    QTRY_COMPARE(titles.size(), 1);
    QCOMPARE(titles.first(), (QVariantList {"CTX", "down 1", 0, -1}));
}

void TstPluginLaunch::executablePlugin_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QByteArray>("script");
    // With exec the shell turns into node and keeps its process id, so the connecting process is
    // the very one that was started. In the second row node is a child of the shell and must be
    // accepted all the same. The quotes around $@ keep the JSON argument in one piece.
    QTest::newRow("the program connects") << "com.example.shell.vtPlugin" << QByteArray("exec node plugin.js \"$@\"");
    QTest::newRow("a child of the program connects")
        << "com.example.parent.vtPlugin" << QByteArray("node plugin.js \"$@\"");
}

void TstPluginLaunch::executablePlugin()
{
    QFETCH(QString, folderName);
    QFETCH(QByteArray, script);
    // A shell script started as it is, with the launch arguments; it hands them to the fixture's script.
    const QString folder = QDir(Utilities::getVantorPluginsPath()).filePath(folderName);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // Placed beside run.sh and not in "bin": the script names plugin.js without a folder, which
    // works only because the plugin is started in its own folder.
    QFile::copy(
        QDir(kFixtures).filePath("com.example.node.vtPlugin/bin/plugin.js"), QDir(folder).filePath("plugin.js"));
    writeScript(QDir(folder).filePath("run.sh"), script);
    writeManifest(
        folder, QJsonObject {{"CodePath", "run.sh"}, {"Actions", QJsonArray {QJsonObject {{"UUID", folderName}}}}});
    VTPluginManager::instance()->loadPlugin(folder);
    const QJsonObject report = QJsonDocument::fromJson(nextLog().toUtf8()).object();
    QCOMPARE(report.value("cwd").toString(), QFileInfo(folder).absoluteFilePath());
    QCOMPARE(report.value("argv").toArray().at(0).toString(), QString("-port"));
    QTRY_VERIFY(entryOf(folderName).isRegistered);
}

void TstPluginLaunch::registrationOnlyFromTheLaunchedProcess()
{
    // Another process of the user read the identifier from the plugin's command line and registers first.
    const QString folder = QDir(Utilities::getVantorPluginsPath()).filePath("com.example.slow.vtPlugin");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // A process that stays alive and does not connect, so the entry waits for its registration
    // while somebody else tries. Because of exec, ending the process ends sleep itself and not
    // just a shell around it.
    writeScript(QDir(folder).filePath("run.sh"), "exec sleep 60");
    writeManifest(folder,
        QJsonObject {{"CodePath", "run.sh"}, {"Actions", QJsonArray {QJsonObject {{"UUID", "com.example.slow"}}}}});
    VTPluginManager::instance()->loadPlugin(folder);
    const PluginCode entry = entryOf("com.example.slow.vtPlugin");
    QVERIFY(entry.process);
    QTRY_COMPARE(entry.process->state(), QProcess::Running);
    LogCapture log;
    vt::test::PluginPeer impostor;
    QVERIFY(impostor.open());
    QSignalSpy closed(&impostor.socket, &QWebSocket::disconnected);
    impostor.send(QJsonObject {{"event", "registerPlugin"}, {"uuid", entry.uuid}});
    QVERIFY(closed.wait(5000));
    QCOMPARE(impostor.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    QCOMPARE(log.count(QtWarningMsg, "comes from a process the application did not start"), 1);
    // Read from the registry again, as entry is a copy from before the attempt.
    QVERIFY(!VTPluginManager::instance()->getPluginCode(entry.uuid).isRegistered);
    QVERIFY(VTPluginManager::instance()->removePluginCode(QStringLiteral("com.example.slow.vtPlugin")));
}

void TstPluginLaunch::unreadableOrCodelessPlugins()
{
    VTPluginManager* manager = VTPluginManager::instance();
    LogCapture log;
    const QString broken = QDir(Utilities::getVantorPluginsPath()).filePath("com.example.broken.vtPlugin");
    QDir().mkpath(broken);
    QFile file(QDir(broken).filePath("manifest.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Cut off after the colon, so the text is not valid JSON and the plugin is neither listed nor
    // entered in the registry.
    file.write("{ \"CodePath\": ");
    file.close();
    const int listed = manager->getThirdPartyPluginsData().size();
    QCOMPARE(manager->loadPlugin(broken), (QPair<QString, QJsonObject>()));
    QCOMPARE(manager->getThirdPartyPluginsData().size(), listed);
    QVERIFY(entryOf("com.example.broken.vtPlugin").uuid.isEmpty());

    // Listed, so its actions are known, but there is nothing to run: a log line and no entry.
    const QString codeless = QDir(Utilities::getVantorPluginsPath()).filePath("com.example.codeless.vtPlugin");
    QDir().mkpath(codeless);
    writeManifest(codeless, QJsonObject {{"Actions", QJsonArray {QJsonObject {{"UUID", "com.example.codeless"}}}}});
    QCOMPARE(manager->loadPlugin(codeless).first, QString("com.example.codeless.vtPlugin"));
    // Found by the UUID of its action and not by its folder name, which shows that the manifest
    // was taken in although nothing runs.
    QVERIFY(!manager->findPluginPathByUUID("com.example.codeless").isEmpty());
    QVERIFY(entryOf("com.example.codeless.vtPlugin").uuid.isEmpty());
    QCOMPARE(log.count(QtCriticalMsg, "Can't find the code path file"), 1);
}

void TstPluginLaunch::crashedPluginRestartsAtMostTenTimes()
{
    VTPluginServer* server = VTPluginServer::instance();
    QStringList runs;
    const QMetaObject::Connection counting
        = connect(server, &VTPluginServer::sigRegisterPlugin, this, [&](const QString& identifier) {
              // The signal comes for every plugin, so the identifier is traced back to its folder
              // to count this one alone.
              if (VTPluginManager::instance()->getPluginCode(identifier).folderName == "com.example.crasher.vtPlugin")
                  runs.append(identifier);
          });
    LogCapture log;
    QSignalSpy givenUp(VTPluginManager::instance(), &VTPluginManager::sigPluginGivenUp);
    // The plugin crashes once it hears of a monitored application, which the host tells it on accepting its
    // registration.
    m_services->running.insert(QStringLiteral("vt.test.crash.signal"));
    // The action gets a UUID of its own. isPluginRemoved is asked by that UUID, which has to stand
    // for this plugin and not for the node fixture running under another folder.
    const QString folder = installFixture("com.example.node.vtPlugin", "com.example.crasher.vtPlugin",
        {{"FixtureMode", "crash-after-register"},
            {"Actions", QJsonArray {QJsonObject {{"UUID", "com.example.crasher"}}}},
            {"ApplicationsToMonitor", QJsonObject {{"mac", QJsonArray {"vt.test.crash.signal"}}}}});
    VTPluginManager::instance()->loadPlugin(folder);
    QVERIFY(!VTPluginManager::isPluginRemoved("Velk-RV50", "com.example.crasher"));
    // The first run and ten restarts, each under a new identifier; then the entry is gone. Eleven starts of Node.js
    // take long in a sanitizer build beside a full parallel run; a failure tells how far they came.
    const auto story = [&] {
        QStringList lines {QStringLiteral("%1 of 11 runs registered").arg(runs.size())};
        for (const LogCapture::Line& line : log.lines()) {
            if (line.text.contains(QLatin1String("com.example.crasher")))
                lines.append(line.text);
        }
        return lines.join(QLatin1Char('\n'));
    };
    QVERIFY2(QTest::qWaitFor([&] { return runs.size() == 11; }, 120000), qPrintable(story()));
    QTRY_VERIFY_WITH_TIMEOUT(entryOf("com.example.crasher.vtPlugin").uuid.isEmpty(), 10000);
    // A set drops duplicates, so 11 means that no restart reused an identifier.
    QCOMPARE(QSet<QString>(runs.begin(), runs.end()).size(), 11);
    // At least ten, so the check does not depend on whether the last crash is reported with this
    // line as well.
    QVERIFY(log.count(QtCriticalMsg, "The plugin 'com.example.crasher.vtPlugin' crashed") >= 10);
    // Counted again now that the entry is gone: no twelfth run registered in the meantime.
    QCOMPARE(runs.size(), 11);
    disconnect(counting);
    m_services->running.remove(QStringLiteral("vt.test.crash.signal"));
    // Given up, and said so: one critical line naming it, and its keys show the removed-plugin picture.
    QTRY_COMPARE(givenUp.size(), 1);
    QCOMPARE(givenUp.first().first().toString(), QString("com.example.crasher.vtPlugin"));
    QCOMPARE(log.count(QtCriticalMsg,
                 "The plugin 'com.example.crasher.vtPlugin' stopped again after 10 restarts and is not started again"),
        1);
    QVERIFY(VTPluginManager::isPluginRemoved("Velk-RV50", "com.example.crasher"));
    // Installed again, it starts afresh.
    installFixture("com.example.node.vtPlugin", "com.example.crasher.vtPlugin",
        {{"Actions", QJsonArray {QJsonObject {{"UUID", "com.example.crasher"}}}}});
    // The folder is the same as before, since installFixture derives it from the name alone. Its
    // new manifest no longer carries the crash settings given above.
    VTPluginManager::instance()->loadPlugin(folder);
    QVERIFY(!VTPluginManager::isPluginRemoved("Velk-RV50", "com.example.crasher"));
    QTRY_VERIFY_WITH_TIMEOUT(entryOf("com.example.crasher.vtPlugin").isRegistered, 10000);
    QVERIFY(VTPluginManager::instance()->removePluginCode(QStringLiteral("com.example.crasher.vtPlugin")));
}

void TstPluginLaunch::pluginEndingBeforeRegistrationIsLoggedAndRestarted()
{
    LogCapture log;
    const QString folder = installFixture(
        "com.example.node.vtPlugin", "com.example.quitter.vtPlugin", {{"FixtureMode", "exit-before-register"}});
    VTPluginManager::instance()->loadPlugin(folder);
    const QString line = QStringLiteral("The plugin 'com.example.quitter.vtPlugin' ended before it registered");
    // The same limit as for crashes: one first run and ten restarts make 11 lines. The plugin does
    // not register, so the log is the only place to count its runs.
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QtCriticalMsg, line), 11, 60000);
    QTRY_VERIFY(entryOf("com.example.quitter.vtPlugin").uuid.isEmpty());
    // Repeated after the entry is gone, to catch a further start that came after the eleventh
    // line.
    QCOMPARE(log.count(QtCriticalMsg, line), 11);
}

void TstPluginLaunch::stoppingAPluginWhileTheRegistryIsLocked()
{
    const QString folder = installFixture("com.example.node.vtPlugin", "com.example.stopped.vtPlugin");
    VTPluginManager::instance()->loadPlugin(folder);
    QTRY_VERIFY_WITH_TIMEOUT(entryOf("com.example.stopped.vtPlugin").isRegistered, 10000);
    LogCapture log;
    // The removal ends the running process while it holds the registry lock.
    QVERIFY(VTPluginManager::instance()->removePluginCode(QStringLiteral("com.example.stopped.vtPlugin")));
    QVERIFY(entryOf("com.example.stopped.vtPlugin").uuid.isEmpty());
    // Being ended by the application is not a crash: it must not be logged as one, or it would
    // look like a case for a restart.
    QCOMPARE(log.count(QtCriticalMsg, "crashed"), 0);
}

void TstPluginLaunch::pagePluginConnectFunction_data()
{
    QTest::addColumn<QString>("apiVersion");
    QTest::addColumn<QString>("function");
    QTest::newRow("own protocol") << "1"
                                  << "connectQuenbyVTSocket";
    QTest::newRow("common SDK page") << ""
                                     << "connectElgatoStreamDeckSocket";
}

void TstPluginLaunch::pagePluginConnectFunction()
{
    QFETCH(QString, apiVersion);
    QFETCH(QString, function);
    // A quote and a backslash in the version reach the page unchanged.
    const QString version = QStringLiteral("2'\\\"x");
    // The version becomes part of the name: "1" gives com.example.page1.vtPlugin, which
    // wakeReloadRegistersAgain looks up later, so the plugin is left running.
    const QString folderName = QStringLiteral("com.example.page%1.vtPlugin").arg(apiVersion);
    const QString folder
        = installFixture("com.example.page.vtPlugin", folderName, {{"APIVersion", apiVersion}, {"Version", version}});
    VTPluginManager::instance()->loadPlugin(folder);
    const QJsonObject report = QJsonDocument::fromJson(nextLog(30000).toUtf8()).object();
    QCOMPARE(report.value("connect").toString(), function);
    QCOMPARE(report.value("version").toString(), version);
    QTRY_VERIFY(entryOf(folderName).isRegistered);
    QVERIFY(entryOf(folderName).webView);
}

void TstPluginLaunch::pageWithoutItsConnectFunction_data()
{
    QTest::addColumn<QString>("apiVersion");
    QTest::addColumn<QString>("definedFunction");
    QTest::addColumn<QString>("logged");
    QTest::newRow("common SDK page, manifest names a version")
        << "1"
        << "connectElgatoStreamDeckSocket"
        << "defines no function connectQuenbyVTSocket, which is called when the manifest names an \"APIVersion\"; "
           "it defines connectElgatoStreamDeckSocket, the one for a manifest without \"APIVersion\"";
    QTest::newRow("own protocol page, manifest names none")
        << ""
        << "connectQuenbyVTSocket"
        << "defines no function connectElgatoStreamDeckSocket, which is called when the manifest names no "
           "\"APIVersion\"; it defines connectQuenbyVTSocket, the one for a manifest with \"APIVersion\"";
    QTest::newRow("page without either") << "1"
                                         << "somethingElse"
                                         << "defines no function connectQuenbyVTSocket, which is called when the "
                                            "manifest names an \"APIVersion\"";
}

void TstPluginLaunch::pageWithoutItsConnectFunction()
{
    QFETCH(QString, apiVersion);
    QFETCH(QString, definedFunction);
    QFETCH(QString, logged);
    // A folder for each row, so that one row's log line and entry cannot be taken for another's:
    // "page without either" gives com.example.unconnectedpagewithouteither.vtPlugin.
    const QString folderName
        = QStringLiteral("com.example.unconnected%1.vtPlugin").arg(QTest::currentDataTag()).remove(' ').remove(',');
    const QString folder = installFixture("com.example.page.vtPlugin", folderName, {{"APIVersion", apiVersion}});
    // Replaces the fixture's page before loading, so the function defined here is the only one the
    // page offers.
    QFile page(QDir(folder).filePath("index.html"));
    QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
    page.write("<!DOCTYPE html><html><body><script>function " + definedFunction.toUtf8()
        + "(port, uuid, registerEvent, info) { }</script></body></html>");
    page.close();
    LogCapture log;
    VTPluginManager::instance()->loadPlugin(folder);
    const QString expected
        = QStringLiteral("The HTML plugin '%1' is not connected: its page ").arg(folderName) + logged;
    QTRY_COMPARE_WITH_TIMEOUT(log.count(QtCriticalMsg, expected), 1, 30000);
    // Said once, in full: the line ends where the row's text ends.
    const auto lines = log.lines();
    for (const LogCapture::Line& line : lines) {
        // The count alone would not be enough for the last row: its text is also the beginning of
        // the longer message that names another function, so only the ending shows that nothing
        // was added.
        if (line.text.contains(expected))
            QVERIFY2(line.text.endsWith(logged), qPrintable(line.text));
    }
    QVERIFY(!entryOf(folderName).isRegistered);
    // The page failed to connect but its entry is still in the registry, so it is taken out here.
    QVERIFY(VTPluginManager::instance()->removePluginCode(folderName));
}

void TstPluginLaunch::wakeReloadRegistersAgain()
{
    const PluginCode before = entryOf("com.example.page1.vtPlugin");
    QVERIFY(before.webView);
    VTPluginServer* server = VTPluginServer::instance();
    QSignalSpy registered(server, &VTPluginServer::sigRegisterPlugin);
    VTPluginManager::instance()->reloadJSPlugins(true);
    const PluginCode reloading = VTPluginManager::instance()->getPluginCode(before.uuid);
    // Checked right after the call, before the event loop runs: the old connection is already
    // dropped and the wake-up is noted on the entry until the page is back.
    QVERIFY(!reloading.webSocket);
    QVERIFY(reloading.isWakeUpPending);
    QTRY_VERIFY_WITH_TIMEOUT(registered.contains(QVariantList {before.uuid}), 30000);
    // The page hears "systemDidWakeUp" on its new connection and is not restarted.
    QStringList lines;
    // The reloaded page may send other messages first, such as its report on connecting, so they
    // are read until the right one turns up. Silence ends the loop through the check on an empty
    // line.
    while (!lines.contains(QStringLiteral("page woke"))) {
        const QString line = nextLog(30000);
        QVERIFY2(!line.isEmpty(), "the reloaded page did not hear the wake-up");
        lines.append(line);
    }
    // A restart would have brought a new identifier, as in the crash test; the same one means the
    // entry was kept.
    QCOMPARE(entryOf("com.example.page1.vtPlugin").uuid, before.uuid);
}

// Not the guiless variant: page plugins live in web views, which need a GUI application.
QTEST_MAIN(TstPluginLaunch)
#include "tst_pluginlaunch.moc"
