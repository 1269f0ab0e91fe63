#include "platform/monitor/monitordisplayfrontapplicationtool.h"
#include "support/fakeapplication.h"
#include "support/testenvironment.h"
#include "support/windowmanagerstandin.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

using vt::test::FakeApplication;
using vt::test::WindowManagerStandIn;

namespace {

// The id also ends the path, so "Edit" gives "/scenes/Edit", and a test can recognise a reported
// binding by its profileID alone.
ProfileInformation binding(const QString& id, const QString& model, const QString& application)
{
    return ProfileInformation(id, QStringLiteral("/scenes/") + id, model, id, application);
}

} // namespace

class TestFrontApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    // Runs after a failed check too, so the shared instance does not outlive the test that filled
    // it.
    void cleanup() { MonitorDisplayFrontApplicationTool::release(); }

    void boundApplicationsInFrontSwitchScenes();
};

void TestFrontApplication::boundApplicationsInFrontSwitchScenes()
{
    FakeApplication editor(QStringLiteral("vt-front-editor"));
    FakeApplication browser(QStringLiteral("vt-front-browser"));
    FakeApplication unbound(QStringLiteral("vt-front-unbound"));
    QVERIFY(editor.start() && browser.start() && unbound.start());

    // ownWindow is given no owner below, so it stands for a window of this process.
    QWidget editorWindow, browserWindow, unboundWindow, ownWindow;
    for (QWidget* window : {&editorWindow, &browserWindow, &unboundWindow, &ownWindow}) {
        window->resize(100, 100);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    WindowManagerStandIn windowManager;
    windowManager.setOwner(editorWindow, editor.pid());
    windowManager.setOwner(browserWindow, browser.pid());
    windowManager.setOwner(unboundWindow, unbound.pid());

    MonitorDisplayFrontApplicationTool* monitor = MonitorDisplayFrontApplicationTool::instance();
    monitor->addMonitorApplication(binding(QStringLiteral("Edit"), QStringLiteral("ModelA"), editor.path()));
    monitor->addMonitorApplication(binding(QStringLiteral("Web"), QStringLiteral("ModelA"), browser.path()));
    // Names the browser without its path and under a second model, so one activation has to match
    // two bindings, one by path and one by name.
    monitor->addMonitorApplication(
        binding(QStringLiteral("WebB"), QStringLiteral("ModelB"), QStringLiteral("vt-front-browser")));
    // The spies are attached before the thread starts, so an early signal is recorded as well.
    QSignalSpy targets(monitor, &MonitorDisplayFrontApplicationTool::sigTargetApplicationDisplayFront);
    QSignalSpy defaults(monitor, &MonitorDisplayFrontApplicationTool::sigSwitchToDefaultScene);
    monitor->startThread();

    auto targetIds = [&targets] {
        QStringList ids;
        for (const QVariantList& arguments : std::as_const(targets))
            ids.append(arguments.at(0).value<ProfileInformation>().profileID);
        return ids;
    };

    windowManager.activate(editorWindow);
    QTRY_COMPARE(targetIds(), QStringList {QStringLiteral("Edit")});
    targets.clear();

    windowManager.activate(browserWindow);
    QTRY_COMPARE(targets.count(), 2);
    // Once both reports are in, their order is checked too: the binding added first comes first.
    QCOMPARE(targetIds(), (QStringList {QStringLiteral("Web"), QStringLiteral("WebB")}));
    targets.clear();
    QVERIFY(defaults.isEmpty());

    // The application's own window leaves the scenes as they are.
    windowManager.activate(ownWindow);
    windowManager.activate(unboundWindow);
    // Two signals for three bindings: the default scene is asked for once per model, not once per
    // binding.
    QTRY_COMPARE(defaults.count(), 2);
    QVERIFY(targets.isEmpty());
    // Sorted because the order in which the models report does not matter here.
    QStringList models {defaults.at(0).at(0).toString(), defaults.at(1).at(0).toString()};
    models.sort();
    QCOMPARE(models, (QStringList {QStringLiteral("ModelA"), QStringLiteral("ModelB")}));

    // While the main window is visible, leaving a bound application keeps the scene.
    monitor->updateAppVisibleState(true);
    defaults.clear();
    windowManager.activate(editorWindow);
    QTRY_COMPARE(targetIds(), QStringList {QStringLiteral("Edit")});
    targets.clear();
    windowManager.activate(unboundWindow);
    // A signal that must stay away cannot be waited for. Activating the browser gives the wait an
    // end, its two reports, and the missing default signal is checked after that.
    windowManager.activate(browserWindow);
    QTRY_COMPARE(targets.count(), 2);
    QVERIFY(defaults.isEmpty());
}

QTEST_MAIN(TestFrontApplication)
#include "tst_frontapplication.moc"
