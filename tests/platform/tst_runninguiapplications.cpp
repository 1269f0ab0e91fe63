#include "platform/monitor/utilitiesmac.h"
#include "support/fakeapplication.h"
#include "support/testenvironment.h"
#include "support/windowmanagerstandin.h"

#include <QTest>
#include <QWidget>

using vt::test::FakeApplication;
using vt::test::WindowManagerStandIn;

class TstRunningUiApplications : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }

    void applicationsWithAShownWindowAreListed();
};

void TstRunningUiApplications::applicationsWithAShownWindowAreListed()
{
    FakeApplication editor(QStringLiteral("vt-ui-editor"));
    FakeApplication browser(QStringLiteral("vt-ui-browser"));
    FakeApplication background(QStringLiteral("vt-ui-background"));
    QVERIFY(editor.start() && browser.start() && background.start());

    // Two windows of the editor, one of the browser; the background program's window is never shown.
    QWidget editorWindow;
    QWidget secondEditorWindow;
    QWidget browserWindow;
    QWidget hiddenWindow;
    for (QWidget* window : {&editorWindow, &secondEditorWindow, &browserWindow}) {
        window->resize(80, 80);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // Asking for the id creates the native window without showing it, so the background program
    // owns a window that exists but must not count.
    hiddenWindow.winId();
    WindowManagerStandIn windowManager;
    windowManager.setOwner(editorWindow, editor.pid());
    windowManager.setOwner(secondEditorWindow, editor.pid());
    windowManager.setOwner(browserWindow, browser.pid());
    windowManager.setOwner(hiddenWindow, background.pid());

    QStringList listed = UtilitiesMac::getAllRunningUIProcessInfo();
    QCOMPARE(listed.count(editor.path()), 1);
    QCOMPARE(listed.count(browser.path()), 1);
    QVERIFY(!listed.contains(background.path()));
    QVERIFY(std::is_sorted(listed.cbegin(), listed.cend()));

    // A window that closes takes its application off the list.
    browserWindow.hide();
    // The browser process is still running, so only its hidden window can remove it. Hiding takes
    // effect with a delay, hence the repeated query.
    QTRY_VERIFY(!UtilitiesMac::getAllRunningUIProcessInfo().contains(browser.path()));
    QVERIFY(UtilitiesMac::getAllRunningUIProcessInfo().contains(editor.path()));
}

QTEST_MAIN(TstRunningUiApplications)
#include "tst_runninguiapplications.moc"
