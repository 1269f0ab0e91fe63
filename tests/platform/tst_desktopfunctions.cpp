// The touch-bar functions on a Linux desktop: each reaches the desktop's own interface with the arguments it expects
// (fake screen saver, logind, portal, notification and input-method services on a private bus; the window manager's
// hint on the test's X server; the keys through a window of the test), and a missing or refusing service gives one
// clear line and never holds the caller.

#include "platform/system/touchbarcontrol.h"
#include "support/fakebusservice.h"
#include "support/inputrecorderwindow.h"
#include "support/logcapture.h"
#include "support/mainthreadgap.h"
#include "support/privatedesktopbus.h"
#include "support/testenvironment.h"
#include "support/windowmanagerstandin.h"

#include <QDBusVariant>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <memory>

using vt::test::FakeBusService;
using vt::test::InputRecorderWindow;
using vt::test::LogCapture;

namespace {

// These bus names serve twice: as the names the fakes register and as the keys by which pathOf()
// finds the object path. A new service needs an entry in both places.
const QString kScreenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kGnomeScreenSaver = QStringLiteral("org.gnome.ScreenSaver");
const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kFcitx = QStringLiteral("org.fcitx.Fcitx5");
const QString kXfconf = QStringLiteral("org.xfce.Xfconf");
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
// Touch-bar log lines are recognised by this category alone; a line logged under another one is
// neither counted nor searched.
const char* const kCategory = "vantor.platform.touchbar";

// The fake services of a case and how each answers (see FakeDesktop).
using Services = QMap<QString, QStringList>;

// Where each service keeps its object.
QString pathOf(const QString& service)
{
    // A service missing from this table gets an empty path, which is no valid D-Bus object path.
    static const QHash<QString, QString> paths {{kScreenSaver, QStringLiteral("/org/freedesktop/ScreenSaver")},
        {kGnomeScreenSaver, QStringLiteral("/org/gnome/ScreenSaver")},
        {kLogin, QStringLiteral("/org/freedesktop/login1")},
        {kPortal, QStringLiteral("/org/freedesktop/portal/desktop")}, {kFcitx, QStringLiteral("/controller")},
        {kXfconf, QStringLiteral("/org/xfce/Xfconf")},
        {kNotifications, QStringLiteral("/org/freedesktop/Notifications")}};
    return paths.value(service);
}

// The data rows name functions as text, which keeps them readable in the tables. An unknown name
// gives a null member pointer that run() would call through, so a name used in a row must be
// listed here.
TouchBarControl::Function functionNamed(const QString& name)
{
    static const QHash<QString, TouchBarControl::Function> functions {
        {QStringLiteral("screenLock"), &TouchBarControl::screenLock},
        {QStringLiteral("sleep"), &TouchBarControl::sleep},
        {QStringLiteral("desktopSaver"), &TouchBarControl::desktopSaver},
        {QStringLiteral("inputMethod"), &TouchBarControl::inputMethod},
        {QStringLiteral("doNotDisturbMode"), &TouchBarControl::doNotDisturbMode},
        {QStringLiteral("screenshot"), &TouchBarControl::screenshot},
        {QStringLiteral("showDesktop"), &TouchBarControl::showDesktop},
        {QStringLiteral("siri"), &TouchBarControl::siri},
        {QStringLiteral("increaseScreenBrightness"), &TouchBarControl::increaseScreenBrightness},
        {QStringLiteral("decreaseScreenBrightness"), &TouchBarControl::decreaseScreenBrightness},
        {QStringLiteral("fastForward"), &TouchBarControl::fastForward},
        {QStringLiteral("fastRewind"), &TouchBarControl::fastRewind},
        {QStringLiteral("playpause"), &TouchBarControl::playpause},
    };
    return functions.value(name, nullptr);
}

void run(const QString& name)
{
    // The control is destroyed as soon as the function returns, often before the service has
    // answered. Replies and remembered state, such as the inhibition number of the do-not-disturb
    // cases, therefore have to survive without this object.
    TouchBarControl control;
    (control.*functionNamed(name))();
}

// The services of one case, each answering as its row says: "Member=error name" refuses that method, "Member=quiet"
// never answers it, "Member=value" answers with a boolean or a number, "Member=v:true" with a boolean in a variant;
// any other method gets an empty reply.
class FakeDesktop
{
public:
    FakeDesktop(const QString& address, const Services& services)
    {
        // Services is a QMap, so the fakes are created in the order of their names, by character
        // code: org.freedesktop.ScreenSaver comes before org.freedesktop.login1 because a capital
        // S sorts before a small l. trace() follows this order too.
        for (auto it = services.cbegin(); it != services.cend(); ++it) {
            auto fake = std::make_unique<FakeBusService>(address, it.key(), pathOf(it.key()));
            for (const QString& rule : it.value()) {
                // The rule is split at its first equals sign: "Inhibit=42" gives the member
                // Inhibit and the answer 42.
                const QString member = rule.section(QLatin1Char('='), 0, 0);
                const QString answer = rule.section(QLatin1Char('='), 1);
                // The order of these tests matters. A dot marks an error name, so it is looked for
                // before the value forms, and a number with a fraction would be taken for an
                // error. What matches no earlier form is sent as an unsigned integer, and text
                // that is no number becomes 0.
                if (answer == QLatin1String("quiet"))
                    fake->stayQuiet(member);
                else if (answer.contains(QLatin1Char('.')))
                    fake->refuse(member, answer);
                else if (answer.startsWith(QLatin1String("v:")))
                    fake->answer(member, {QVariant::fromValue(QDBusVariant(answer.mid(2) == QLatin1String("true")))});
                else if (answer == QLatin1String("true") || answer == QLatin1String("false"))
                    fake->answer(member, {answer == QLatin1String("true")});
                else
                    fake->answer(member, {answer.toUInt()});
            }
            m_fakes.push_back(std::move(fake));
        }
    }

    bool isRegistered() const
    {
        // With no services at all this is true, so rows that test a missing service pass the check
        // as well.
        for (const auto& fake : m_fakes) {
            if (!fake->isRegistered())
                return false;
        }
        return true;
    }
    QString trace() const
    {
        // The text is grouped by service and not by time, so it shows which calls arrived but not
        // which of two services was asked first. Services without calls are left out, which avoids
        // stray spaces in the comparison.
        QStringList parts;
        for (const auto& fake : m_fakes) {
            if (!fake->calls.isEmpty())
                parts.append(fake->trace());
        }
        return parts.join(QLatin1Char(' '));
    }
    FakeBusService& fake(int index) { return *m_fakes.at(index); }

private:
    // Owns the fakes, so they go away together with the FakeDesktop; a case can end a service
    // early by closing the scope around it.
    std::vector<std::unique_ptr<FakeBusService>> m_fakes;
};

int touchBarLines(const LogCapture& log)
{
    // Lines of every severity count, so a case that expects exactly one line also rules out extra
    // informational ones.
    int count = 0;
    for (const LogCapture::Line& line : log.lines())
        count += line.category == QLatin1String(kCategory) ? 1 : 0;
    return count;
}

QString touchBarText(const LogCapture& log)
{
    // Lines are joined with newlines in the order they were logged, so a case can search for a
    // fragment or compare the whole sequence.
    QStringList texts;
    for (const LogCapture::Line& line : log.lines()) {
        if (line.category == QLatin1String(kCategory))
            texts.append(line.text);
    }
    return texts.join(QLatin1Char('\n'));
}

bool hasGnomeNotificationSettings()
{
    // g_settings_new() ends the process when the schema is not installed, so this has to be asked
    // before gnomeBannersShown() is called. The lookup returns a reference of its own, which is
    // given back below.
    GSettingsSchema* schema = g_settings_schema_source_lookup(
        g_settings_schema_source_get_default(), "org.gnome.desktop.notifications", TRUE);
    if (schema)
        g_settings_schema_unref(schema);
    return schema != nullptr;
}

bool gnomeBannersShown()
{
    // A new settings object is made for each reading and released again, so the value comes from
    // the process's settings backend and not from an object kept since before the press.
    GSettings* settings = g_settings_new("org.gnome.desktop.notifications");
    const bool shown = g_settings_get_boolean(settings, "show-banners");
    g_object_unref(settings);
    return shown;
}

} // namespace

// The private bus, the pictures folder and the key-recording window last for the whole run, while
// init() and cleanup() renew what a case changes: the log capture, the recorded keys, the desktop
// name and the saved screenshots.
class TestDesktopFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void callsReachTheDesktopsInterface_data();
    void callsReachTheDesktopsInterface();
    void missingOrRefusingServiceGivesOneLine_data();
    void missingOrRefusingServiceGivesOneLine();
    void silentServiceDoesNotHoldTheCaller();
    void doNotDisturbSwitchesBackAndForth_data();
    void doNotDisturbSwitchesBackAndForth();
    void doNotDisturbOnGnomeHidesTheBanners();
    void keysAreTheDesktopsOwn_data();
    void keysAreTheDesktopsOwn();
    void showDesktopTogglesTheWindowManagersHint();
    void showDesktopWithoutTheHintSaysSo();
    void screenshotGoesThroughThePortalOrTheScreen_data();
    void screenshotGoesThroughThePortalOrTheScreen();
    void functionsWithoutCounterpartAreNamed_data();
    void functionsWithoutCounterpartAreNamed();

private:
    QStringList screenshots() const
    {
        // Gives bare file names without the folder, so callers join them with m_pictures.path()
        // again. Both the screenshot case and cleanup() rely on this list.
        return QDir(m_pictures.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    }

    vt::test::PrivateDesktopBus m_bus;
    QTemporaryDir m_pictures;
    InputRecorderWindow m_window;
    // Held by pointer so that each case gets a capture of its own, created in init() and ended in
    // cleanup().
    std::unique_ptr<LogCapture> m_log;
};

void TestDesktopFunctions::initTestCase()
{
    vt::test::prepareTestEnvironment();
    QString error;
    // The bus has to run before the first use of sessionBus() or systemBus(), because Qt opens
    // each of these shared connections once and keeps it. Both must lead to the private bus: the
    // fake logind registers at the same address as the session's services.
    QVERIFY2(m_bus.start(&error), qPrintable(error));
    QVERIFY(QDBusConnection::sessionBus().isConnected());
    QVERIFY(QDBusConnection::systemBus().isConnected());
    // Screenshots go to a folder of the test, never the user's.
    QVERIFY(m_pictures.isValid());
    qputenv("XDG_PICTURES_DIR", m_pictures.path().toLocal8Bit());
    qputenv("XDG_SESSION_ID", "c7");
    // GNOME's settings live in this process only.
    qputenv("GSETTINGS_BACKEND", "memory");
    // Key events go to the window that has the focus, so keysAreTheDesktopsOwn() depends on this
    // one being shown and focused.
    QVERIFY(m_window.showFocused());
}

void TestDesktopFunctions::init()
{
    // The capture starts before the case does anything, so lines logged during its first steps are
    // included.
    m_log = std::make_unique<LogCapture>();
    m_window.clear();
    qunsetenv("XDG_CURRENT_DESKTOP");
}

void TestDesktopFunctions::cleanup()
{
    // A grab still being saved must not land in the next case.
    QThreadPool::globalInstance()->waitForDone();
    // The capture ends only after the wait above, so a late line about a saved picture still
    // belongs to the case that caused it. The files are listed after the wait for the same reason:
    // one still being written could be missed.
    m_log.reset();
    for (const QString& name : screenshots())
        QFile::remove(QDir(m_pictures.path()).filePath(name));
}

void TestDesktopFunctions::callsReachTheDesktopsInterface_data()
{
    // The calls column holds the complete expected trace. It prints interfaces and not service
    // names, so the service org.freedesktop.login1 appears as org.freedesktop.login1.Manager.
    QTest::addColumn<QString>("function");
    QTest::addColumn<Services>("services");
    QTest::addColumn<QString>("calls");
    // logind is offered here too but is absent from the expected trace: it is the fallback and not
    // a second step.
    QTest::newRow("lock: the screen saver")
        << "screenLock" << Services {{kScreenSaver, {}}, {kLogin, {}}} << "org.freedesktop.ScreenSaver.Lock()";
    // GNOME's stand-in screen saver has no Lock; logind tells the session to lock.
    QTest::newRow("lock: logind when the screen saver cannot")
        << "screenLock" << Services {{kScreenSaver, {"Lock=" + kUnknownMethod}}, {kLogin, {}}}
        << "org.freedesktop.ScreenSaver.Lock() org.freedesktop.login1.Manager.LockSession(\"c7\")";
    // The session "c7" is the XDG_SESSION_ID set in initTestCase().
    QTest::newRow("lock: logind without a screen saver")
        << "screenLock" << Services {{kLogin, {}}} << "org.freedesktop.login1.Manager.LockSession(\"c7\")";
    QTest::newRow("sleep: logind, allowed to ask for a password")
        << "sleep" << Services {{kLogin, {}}} << "org.freedesktop.login1.Manager.Suspend(true)";
    // SetActive answers with a boolean, and true means the screen saver started; the row "screen
    // saver: declines" below covers false.
    QTest::newRow("screen saver") << "desktopSaver" << Services {{kScreenSaver, {"SetActive=true"}}}
                                  << "org.freedesktop.ScreenSaver.SetActive(true)";
    QTest::newRow("screen saver: GNOME's when the other cannot")
        << "desktopSaver"
        << Services {{kScreenSaver, {"SetActive=" + kUnknownMethod}}, {kGnomeScreenSaver, {"SetActive=true"}}}
        << "org.freedesktop.ScreenSaver.SetActive(true) org.gnome.ScreenSaver.SetActive(true)";
    // Three different names are involved: the service org.fcitx.Fcitx5, its object /controller and
    // the interface org.fcitx.Fcitx.Controller1 seen in the trace.
    QTest::newRow("input method: Fcitx") << "inputMethod" << Services {{kFcitx, {}}}
                                         << "org.fcitx.Fcitx.Controller1.Toggle()";
}

void TestDesktopFunctions::callsReachTheDesktopsInterface()
{
    QFETCH(QString, function);
    QFETCH(Services, services);
    QFETCH(QString, calls);
    FakeDesktop desktop(m_bus.address(), services);
    QVERIFY(desktop.isRegistered());
    run(function);
    // The calls are asynchronous, and a fallback starts only after the first service has refused,
    // so the trace is polled until it is complete.
    QTRY_COMPARE(desktop.trace(), calls);
    // Where the first service refused, the second did the work: nothing is reported as failed.
    QCOMPARE(m_log->count(QtWarningMsg, QString()), 0);
}

void TestDesktopFunctions::missingOrRefusingServiceGivesOneLine_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<Services>("services");
    // The line column is a fragment that must occur in the logged text, not the whole text; some
    // rows give only its beginning or its end.
    QTest::addColumn<QString>("line");
    // With no fake registered, the bus itself answers ServiceUnknown, and that name is expected in
    // the line.
    QTest::newRow("lock: neither service") << "screenLock" << Services {}
                                           << "The screen cannot be locked: the desktop's screen saver answered "
                                              "org.freedesktop.DBus.Error.ServiceUnknown";
    QTest::newRow("lock: logind refuses too") << "screenLock"
                                              << Services {{kScreenSaver, {"Lock=" + kUnknownMethod}},
                                                     {kLogin, {"LockSession=org.freedesktop.login1.NoSuchSession"}}}
                                              << "and logind answered org.freedesktop.login1.NoSuchSession";
    QTest::newRow("sleep: no logind") << "sleep" << Services {}
                                      << "The machine does not sleep: logind is not running on the system bus";
    // This row and the next two refuse the same Suspend call with different errors, which shows
    // that the error name decides the wording.
    QTest::newRow("sleep: not permitted")
        << "sleep" << Services {{kLogin, {"Suspend=org.freedesktop.DBus.Error.AccessDenied"}}}
        << "The machine does not sleep: this user is not permitted to";
    QTest::newRow("sleep: held off by an inhibitor")
        << "sleep" << Services {{kLogin, {"Suspend=org.freedesktop.login1.BlockedByInhibitorLock"}}}
        << "The machine does not sleep: another program holds it off";
    QTest::newRow("sleep: already under way")
        << "sleep" << Services {{kLogin, {"Suspend=org.freedesktop.login1.OperationInProgress"}}}
        << "another sleep or shutdown is already under way";
    QTest::newRow("screen saver: none") << "desktopSaver" << Services {} << "The screen saver cannot be started";
    // The call itself succeeds here; the false it returns is what has to be reported as a failure.
    QTest::newRow("screen saver: declines") << "desktopSaver" << Services {{kScreenSaver, {"SetActive=false"}}}
                                            << "The desktop's screen saver declined to start";
    QTest::newRow("input method: no Fcitx")
        << "inputMethod" << Services {} << "inputMethod is not available on this desktop";
}

void TestDesktopFunctions::missingOrRefusingServiceGivesOneLine()
{
    QFETCH(QString, function);
    QFETCH(Services, services);
    QFETCH(QString, line);
    FakeDesktop desktop(m_bus.address(), services);
    QVERIFY(desktop.isRegistered());
    run(function);
    QTRY_VERIFY2(touchBarText(*m_log).contains(line), qPrintable(touchBarText(*m_log)));
    // Checked once the expected text is there: when both services refuse, the two answers must
    // share one line instead of giving one each.
    QCOMPARE(touchBarLines(*m_log), 1);
}

void TestDesktopFunctions::silentServiceDoesNotHoldTheCaller()
{
    FakeDesktop desktop(m_bus.address(), {{kScreenSaver, {"Lock=quiet"}}});
    QVERIFY(desktop.isRegistered());
    // Created before the press, so the measurement covers the call itself as well as the long wait
    // for the reply that never comes.
    vt::test::MainThreadGap gap;
    run(QStringLiteral("screenLock"));
    QTRY_COMPARE(desktop.trace(), QStringLiteral("org.freedesktop.ScreenSaver.Lock()"));
    // The call gives up on the screen saver, turns to logind (missing here) and says so, and the thread that asked
    // went on with its events all the while.
    QTRY_VERIFY_WITH_TIMEOUT(touchBarText(*m_log).contains("The screen cannot be locked"), 30000);
    // NoReply shows that the call reached the screen saver and ran out of time. A fake that was
    // not there would have given ServiceUnknown instead.
    QVERIFY2(touchBarText(*m_log).contains("NoReply"), qPrintable(touchBarText(*m_log)));
    QVERIFY2(gap.withinLimits(), qPrintable(gap.describe()));
}

void TestDesktopFunctions::doNotDisturbSwitchesBackAndForth_data()
{
    // Each row describes two presses with separate rules. The fakes store nothing, so the second
    // set has to supply the state the first press would have left: after SetProperty(true),
    // GetProperty is told to answer true, wrapped in a variant.
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QStringList>("firstRules");
    QTest::addColumn<QString>("firstCalls");
    QTest::addColumn<QStringList>("secondRules");
    QTest::addColumn<QString>("secondCalls");
    // Xfce's daemon has no value until it was first switched.
    QTest::newRow("Xfce") << "XFCE" << kXfconf << QStringList {"GetProperty=org.xfce.Xfconf.Error.PropertyNotFound"}
                          << "org.xfce.Xfconf.GetProperty(\"xfce4-notifyd\", \"/do-not-disturb\") "
                             "org.xfce.Xfconf.SetProperty(\"xfce4-notifyd\", \"/do-not-disturb\", true)"
                          << QStringList {"GetProperty=v:true"}
                          << "org.xfce.Xfconf.GetProperty(\"xfce4-notifyd\", \"/do-not-disturb\") "
                             "org.xfce.Xfconf.SetProperty(\"xfce4-notifyd\", \"/do-not-disturb\", false)";
    // Plasma holds notifications back while an inhibition lasts; the second press gives back the one it got.
    QTest::newRow("Plasma") << "KDE" << kNotifications << QStringList {"Inhibit=42"}
                            << "org.freedesktop.Notifications.Inhibit(\"vantor\", \"Do not disturb\", {})"
                            << QStringList {} << "org.freedesktop.Notifications.UnInhibit(42)";
}

void TestDesktopFunctions::doNotDisturbSwitchesBackAndForth()
{
    QFETCH(QString, desktop);
    QFETCH(QString, service);
    QFETCH(QStringList, firstRules);
    QFETCH(QString, firstCalls);
    QFETCH(QStringList, secondRules);
    QFETCH(QString, secondCalls);
    // init() has removed the variable, so it is set here before worksOnThisDesktop() and the
    // presses, whose outcome depends on it.
    qputenv("XDG_CURRENT_DESKTOP", desktop.toLatin1());
    QVERIFY(TouchBarControl::worksOnThisDesktop(&TouchBarControl::doNotDisturbMode));
    {
        // The inner block destroys the first fake before the second one registers the same service
        // name with other rules.
        FakeDesktop first(m_bus.address(), {{service, firstRules}});
        QVERIFY(first.isRegistered());
        run(QStringLiteral("doNotDisturbMode"));
        QTRY_COMPARE(first.trace(), firstCalls);
        // Waiting for this line keeps the first fake alive until its answer has been handled;
        // leaving the block earlier could turn the answer into an error.
        QTRY_VERIFY(touchBarText(*m_log).contains("Do not disturb switched on"));
    }
    FakeDesktop second(m_bus.address(), {{service, secondRules}});
    QVERIFY(second.isRegistered());
    run(QStringLiteral("doNotDisturbMode"));
    // For Plasma the 42 given out by the first fake has to come back in UnInhibit(42), although
    // run() used another TouchBarControl for the first press.
    QTRY_COMPARE(second.trace(), secondCalls);
    QTRY_VERIFY(touchBarText(*m_log).contains("Do not disturb switched off"));
    QCOMPARE(m_log->count(QtWarningMsg, QString()), 0);
}

void TestDesktopFunctions::doNotDisturbOnGnomeHidesTheBanners()
{
    // Has to come first: reading the setting without its schema would end the whole test program
    // instead of skipping this case.
    if (!hasGnomeNotificationSettings())
        QSKIP("GNOME's notification settings are not installed (gsettings-desktop-schemas)");
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    // The memory backend starts from the schema's default, banners shown. The case relies on that,
    // and its second press brings the value back for whatever runs later.
    QVERIFY(gnomeBannersShown());
    run(QStringLiteral("doNotDisturbMode"));
    QVERIFY(!gnomeBannersShown());
    run(QStringLiteral("doNotDisturbMode"));
    QVERIFY(gnomeBannersShown());
    // The full text is compared, so each press must log exactly one line, in this order.
    QCOMPARE(touchBarText(*m_log), QStringLiteral("Do not disturb switched on\nDo not disturb switched off"));
}

void TestDesktopFunctions::keysAreTheDesktopsOwn_data()
{
    QTest::addColumn<QString>("function");
    // Each row expects one press and one release of the same key code in hexadecimal, so a key
    // left held down or sent twice fails.
    QTest::addColumn<QString>("keys");
    QTest::newRow("brightness up") << "increaseScreenBrightness"
                                   << "press:1008ff02 release:1008ff02";
    QTest::newRow("brightness down") << "decreaseScreenBrightness"
                                     << "press:1008ff03 release:1008ff03";
    QTest::newRow("fast forward") << "fastForward"
                                  << "press:1008ff97 release:1008ff97";
    QTest::newRow("rewind") << "fastRewind"
                            << "press:1008ff3e release:1008ff3e";
    QTest::newRow("play and pause, as before") << "playpause"
                                               << "press:1008ff14 release:1008ff14";
}

void TestDesktopFunctions::keysAreTheDesktopsOwn()
{
    QFETCH(QString, function);
    QFETCH(QString, keys);
    run(function);
    // The key events come back through the X server, so the trace is read only after the window
    // has settled.
    QVERIFY(m_window.settle());
    QCOMPARE(m_window.keyTrace(), keys);
}

void TestDesktopFunctions::showDesktopTogglesTheWindowManagersHint()
{
    vt::test::WindowManagerStandIn windowManager;
    windowManager.offerShowingDesktop(true);
    run(QStringLiteral("showDesktop"));
    QCOMPARE(windowManager.takeShowingDesktopRequest(), 1);
    // The second press asks for the opposite of the current state, so the state has to read 1 here
    // for the next request to be 0.
    QCOMPARE(windowManager.showingDesktop(), 1u);
    // Pressed again while the desktop is shown, it brings the windows back.
    run(QStringLiteral("showDesktop"));
    QCOMPARE(windowManager.takeShowingDesktopRequest(), 0);
    QCOMPARE(windowManager.showingDesktop(), 0u);
    // A working toggle logs nothing in this category, not even an informational line.
    QVERIFY2(touchBarLines(*m_log) == 0, qPrintable(touchBarText(*m_log)));
}

void TestDesktopFunctions::showDesktopWithoutTheHintSaysSo()
{
    vt::test::WindowManagerStandIn windowManager;
    windowManager.offerShowingDesktop(false);
    run(QStringLiteral("showDesktop"));
    // Compared at once, without polling: the line must already be logged when the function
    // returns.
    QCOMPARE(touchBarLines(*m_log), 1);
    QVERIFY2(touchBarText(*m_log).contains("the window manager does not offer showing the desktop"),
        qPrintable(touchBarText(*m_log)));
}

void TestDesktopFunctions::screenshotGoesThroughThePortalOrTheScreen_data()
{
    QTest::addColumn<bool>("portal");
    // This is the code in the portal's Response signal: 0 for success, 1 for cancelled by the
    // user, 2 for ended in another way. The grabbed column tells whether a picture must appear in
    // the test's own folder.
    QTest::addColumn<int>("response");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("grabbed");
    QTest::newRow("portal saves it") << true << 0 << "Screenshot saved by the desktop portal as /portal/shot.png"
                                     << false;
    QTest::newRow("cancelled at the portal") << true << 1 << "The screenshot was cancelled" << false;
    // A portal whose desktop cannot take screenshots answers "other"; the screen is grabbed instead.
    QTest::newRow("portal cannot") << true << 2 << "Screenshot saved as " << true;
    // No fake is created in this row, so its response of 0 is never sent.
    QTest::newRow("no portal") << false << 0 << "Screenshot saved as " << true;
}

void TestDesktopFunctions::screenshotGoesThroughThePortalOrTheScreen()
{
    QFETCH(bool, portal);
    QFETCH(int, response);
    QFETCH(QString, line);
    QFETCH(bool, grabbed);
    // A red window at the top left, to be found in a grabbed picture.
    QWidget shown;
    shown.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::red);
    shown.setPalette(palette);
    shown.setGeometry(0, 0, 200, 100);
    shown.show();
    // The window must be on the screen before the grab, or the red pixel looked for at the end
    // would be missing.
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    // Stays null in the row without a portal, which skips both the reaction and the checks of the
    // call below.
    std::unique_ptr<FakeBusService> fake;
    if (portal) {
        fake = std::make_unique<FakeBusService>(m_bus.address(), kPortal, pathOf(kPortal));
        QVERIFY(fake->isRegistered());
    }
    // The portal answers with the request's path, made of the caller's name and its token, and reports on it.
    const auto requestOf = [](const FakeBusService::Call& call) {
        // The leading colon of the caller's unique bus name is dropped and its dots become
        // underscores: ":1.42" with the token "abc" gives the path
        // /org/freedesktop/portal/desktop/request/1_42/abc.
        QString sender = call.message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
            .arg(sender, call.arguments.value(1).toMap().value("handle_token").toString());
    };
    if (fake) {
        // The signal is sent while the call is still being handled, so a caller that starts
        // listening only after the reply may miss it. The path can be worked out beforehand from
        // the bus name and the token.
        fake->react(QStringLiteral("Screenshot"), [&](const FakeBusService::Call& call, QDBusConnection& connection) {
            QDBusMessage outcome = QDBusMessage::createSignal(
                requestOf(call), QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            // The code is converted to an unsigned integer because the portal's Response signal is
            // typed that way. The URI is sent for codes 1 and 2 too, so the outcome must be judged
            // by the code and not by whether a URI is present.
            outcome << uint(response)
                    << QVariantMap {{QStringLiteral("uri"), QStringLiteral("file:///portal/shot.png")}};
            connection.send(outcome);
        });
    }
    run(QStringLiteral("screenshot"));
    QTRY_VERIFY2(touchBarText(*m_log).contains(line), qPrintable(touchBarText(*m_log)));
    if (fake) {
        // One press makes one request, even when the portal answers 2 and the screen is grabbed
        // instead.
        QCOMPARE(fake->calls.size(), 1);
        const QVariantList arguments = fake->calls.first().arguments;
        QCOMPARE(fake->calls.first().interface, QStringLiteral("org.freedesktop.portal.Screenshot"));
        // The first argument is the parent window's identifier, empty because the request comes
        // from no particular window.
        QCOMPARE(arguments.value(0).toString(), QString());
        const QVariantMap options = arguments.value(1).toMap();
        // With interactive off, the portal is asked to take the picture without showing its
        // options dialog first.
        QCOMPARE(options.value("interactive"), QVariant(false));
        QVERIFY(!options.value("handle_token").toString().isEmpty());
    }
    // The picture is saved on the thread pool, so its file is looked for only once the pool is
    // idle.
    QThreadPool::globalInstance()->waitForDone();
    const QStringList files = screenshots();
    QCOMPARE(files.size(), grabbed ? 1 : 0);
    if (grabbed) {
        // The name carries the date and time down to the second in fixed-width fields. The pattern
        // is anchored at both ends, so an added suffix would fail, but it does not check that the
        // numbers form a real date.
        QVERIFY2(QRegularExpression(QStringLiteral("^Screenshot_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.png$"))
                     .match(files.first())
                     .hasMatch(),
            qPrintable(files.first()));
        const QImage picture(QDir(m_pictures.path()).filePath(files.first()));
        // The whole screen is expected in the picture, which ties this case to a test X server of
        // exactly 1920 by 1080 pixels.
        QCOMPARE(picture.size(), QSize(1920, 1080));
        // The window covers 200 by 100 pixels from the top left corner, so the pixel tested is at
        // 99,49, well inside the red area.
        QCOMPARE(picture.pixelColor(shown.geometry().center()), QColor(Qt::red));
    }
}

void TestDesktopFunctions::functionsWithoutCounterpartAreNamed_data()
{
    // The works column is the answer expected from worksOnThisDesktop(). An empty desktop name in
    // a row means that the function must work without knowing the desktop.
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("works");
    QTest::newRow("Siri") << "siri"
                          << "GNOME" << false;
    QTest::newRow("screen lock") << "screenLock"
                                 << "" << true;
    QTest::newRow("screenshot") << "screenshot"
                                << "" << true;
    // XDG_CURRENT_DESKTOP can hold several names separated by colons, so GNOME has to be
    // recognised as one entry of the list and not by comparing the whole value.
    QTest::newRow("do not disturb on GNOME") << "doNotDisturbMode"
                                             << "ubuntu:GNOME" << true;
    QTest::newRow("do not disturb elsewhere") << "doNotDisturbMode"
                                              << "LXQt" << false;
}

void TestDesktopFunctions::functionsWithoutCounterpartAreNamed()
{
    QFETCH(QString, function);
    QFETCH(QString, desktop);
    QFETCH(bool, works);
    qputenv("XDG_CURRENT_DESKTOP", desktop.toLatin1());
    QCOMPARE(TouchBarControl::worksOnThisDesktop(functionNamed(function)), works);
    // Functions that work are not pressed here: no fake services run in this case, so a press
    // would report a failure or save a real picture.
    if (works)
        return;
    // A press says why nothing happens.
    run(function);
    QTRY_COMPARE(touchBarLines(*m_log), 1);
    QVERIFY2(touchBarText(*m_log).contains("is not available on this desktop"), qPrintable(touchBarText(*m_log)));
}

// Needs the full widget application and an X display, since the cases open windows, grab the
// screen and send keys.
QTEST_MAIN(TestDesktopFunctions)
#include "tst_desktopfunctions.moc"
