#include "platform/monitor/monitordisplayfrontapplicationtool.h"
#include "support/fakeapplication.h"
#include "support/testenvironment.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using vt::test::FakeApplication;

namespace {

// Plays the window manager: there is none on the test's X server, so the test sets the properties it would set.
class WindowManagerStandIn
{
public:
    WindowManagerStandIn()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_activeWindow = atom("_NET_ACTIVE_WINDOW");
        m_pid = atom("_NET_WM_PID");
    }
    ~WindowManagerStandIn() { xcb_disconnect(m_connection); }

    void setOwner(const QWidget& window, qint64 pid)
    {
        const uint32_t value = uint32_t(pid);
        xcb_change_property(
            m_connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()), m_pid, XCB_ATOM_CARDINAL, 32, 1, &value);
        xcb_flush(m_connection);
    }
    void activate(const QWidget& window)
    {
        const uint32_t value = uint32_t(window.winId());
        xcb_change_property(
            m_connection, XCB_PROP_MODE_REPLACE, m_root, m_activeWindow, XCB_ATOM_WINDOW, 32, 1, &value);
        xcb_flush(m_connection);
    }

private:
    xcb_atom_t atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply->atom;
        std::free(reply);
        return result;
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_activeWindow;
    xcb_atom_t m_pid;
};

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
    void cleanup() { MonitorDisplayFrontApplicationTool::release(); }

    void boundApplicationsInFrontSwitchScenes();
};

void TestFrontApplication::boundApplicationsInFrontSwitchScenes()
{
    FakeApplication editor(QStringLiteral("vt-front-editor"));
    FakeApplication browser(QStringLiteral("vt-front-browser"));
    FakeApplication unbound(QStringLiteral("vt-front-unbound"));
    QVERIFY(editor.start() && browser.start() && unbound.start());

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
    monitor->addMonitorApplication(
        binding(QStringLiteral("WebB"), QStringLiteral("ModelB"), QStringLiteral("vt-front-browser")));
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
    QCOMPARE(targetIds(), (QStringList {QStringLiteral("Web"), QStringLiteral("WebB")}));
    targets.clear();
    QVERIFY(defaults.isEmpty());

    // The application's own window leaves the scenes as they are.
    windowManager.activate(ownWindow);
    windowManager.activate(unboundWindow);
    QTRY_COMPARE(defaults.count(), 2);
    QVERIFY(targets.isEmpty());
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
    windowManager.activate(browserWindow);
    QTRY_COMPARE(targets.count(), 2);
    QVERIFY(defaults.isEmpty());
}

QTEST_MAIN(TestFrontApplication)
#include "tst_frontapplication.moc"
