// The connections the main window makes between the subsystems, one row each: the sender's signal is raised and the
// receiver is seen to get the call with its arguments, or, for a receiver that has no seam to watch, the exact
// connection from that signal to that slot is found. Rows of subsystems not built yet are skipped with their reason.

#include "appcore/languageutilities.h"
#include "catalogue/vtactiontreewidget.h"
#include "catalogue/vtmultiactionconfigwidget.h"
#include "catalogue/vtmultiactionlistwidget.h"
#include "catalogue/vtsearchwidget.h"
#include "devices/vtactioncanvaswidget.h"
#include "inspector/vtactionpropertyinspectorlabel.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "mainwindow/vantor.h"
#include "mainwindow/vtdebugger.h"
#include "mainwindow/vttoolbarwidget.h"
#include "online/updater.h"
#include "online/vticonlibrary.h"
#include "online/vtstore.h"
#include "platform/system/vtwebsocketserver.h"
#include "plugins/vtpluginserver.h"
#include "scenes/vtdeviceprofilemanagewidget.h"
#include "settings/deviceuploadwindows.h"
#include "settings/vtsetting.h"
#include "streaming/youtube/youtubepluginwidget.h"
#include "support/fakesubwindows.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QWebSocket>
#include <QtTest>

#include <functional>
#include <memory>

using vt::test::SubWindowCalls;

namespace {

// A made-up scene whose fields all differ, so that row #24 notices if two of them are swapped on
// the way.
const ProfileInformation Scene(QStringLiteral("S1.vtProfile"), QStringLiteral("/profiles/S1.vtProfile"),
    QStringLiteral("Velk-RV50"), QStringLiteral("Scene 1"), QStringLiteral("*"));

} // namespace

// All rows share one main window. connection_data() stores a function per row and connection()
// runs it against that window, in the order of the rows. Some checks remove the connection they
// look for and some leave the window in a new state, so a row can depend on what the rows above it
// did; the comments at those rows say where.
class TestWiring : public QObject
{
    Q_OBJECT

    using Check = std::function<void(Vantor*)>;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void connection_data();
    void connection();

private:
    // Made in initTestCase() and shared by the rows, so the connections under test are the ones
    // made at start-up, not made anew for each row.
    std::unique_ptr<Vantor> m_window;
};

// Lets QtTest carry the checks in a data column. The type is spelled out because the alias inside
// the class is private; both name the same type.
Q_DECLARE_METATYPE(std::function<void(Vantor*)>)

void TestWiring::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // Set before the window is made, since Qt derives the default places for settings and data
    // from these two names.
    QCoreApplication::setOrganizationName(QStringLiteral("Corvel"));
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));
    m_window = std::make_unique<Vantor>(std::make_unique<vt::test::FakeSubWindowFactory>());
    // The settings window is made on first use; made here, every row finds it and its connections.
    m_window->settingWindow();
}

void TestWiring::cleanupTestCase()
{
    m_window.reset();
}

// Each row checks one connection; the exact checks take the connection away, so every row checks its own.
void TestWiring::connection_data()
{
    // A text here skips the row and is shown as the reason; an empty one lets the check run.
    QTest::addColumn<QString>("pending");
    QTest::addColumn<Check>("check");

    // Builds a check for one exact connection. disconnect() returns true when it found the
    // connection and removed it, so a missing or different slot fails the row. The signal is not
    // raised, and the slot does not run. Sender and receiver are functions that are given the
    // window when the row runs, as no row has run yet while the table is filled. Everything is
    // captured by value because the check outlives connection_data().
    auto exact = [](auto sender, auto signal, auto receiver, auto slot) {
        return [=](Vantor* window) { QVERIFY(QObject::disconnect(sender(window), signal, receiver(window), slot)); };
    };
    // These small getters serve as sender or receiver in the rows, so that exact() can look the
    // object up at the moment of the check.
    auto setting = [](Vantor* window) { return window->settingWindow(); };
    auto store = [](Vantor* window) { return window->storeWindow(); };
    auto canvas = [](Vantor* window) { return window->canvas(); };
    auto main = [](Vantor* window) { return window; };
    auto editor = [](Vantor* window) { return window->multiActionConfigWidget(); };
    auto inspector = [](Vantor* window) { return window->propertyInspector(); };
    auto imageWell = [](Vantor* window) { return window->propertyInspector()->getActionPropertyInspectorLabel(); };
    // Builds a check that a log signal ends up in the log window. The caller passes how to raise
    // the signal; the text is the same for each sender.
    auto logLine = [](auto raise) {
        return [=](Vantor* window) {
            // The log window keeps lines only while it is shown, so it has to be opened before the
            // signal is raised.
            window->debugger()->show();
            raise(window, QStringLiteral("a line for the log window"));
            // Compares the end of the text, as a time stamp stands before the line and lines of
            // earlier rows may still be above it.
            QVERIFY(window->debugger()->text().endsWith(QStringLiteral(" a line for the log window")));
            // Hidden again for the rows that follow: #6 checks that the window becomes visible,
            // which would prove nothing if it were still open.
            window->debugger()->hide();
        };
    };
    // The plugin server is a single shared object and not a part of the window, so the window
    // argument goes unused.
    QTest::newRow("#1 plugin server log")
        << QString()
        << Check(logLine([](Vantor*, const QString& text) { Q_EMIT VTPluginServer::instance()->sigPrintLog(text); }));
    // Checked by its connection: raising the signal would start a restart in the middle of the
    // table. The same goes for the data reset in the next row.
    QTest::newRow("#2 restart") << QString()
                                << Check(exact(setting, &VTSetting::sigRestartApplication, main,
                                       &Vantor::onRestartApplication));
    QTest::newRow("#3 data reset") << QString()
                                   << Check(exact(setting, &VTSetting::sigResetApplicationData, main,
                                          &Vantor::onResetApplicationData));
    QTest::newRow("#5 upload dialog from the settings") << QString() << Check([](Vantor* window) {
        // Forgets the calls of earlier rows, so that the list compared below holds just what this
        // signal caused.
        SubWindowCalls::clear();
        Q_EMIT window->settingWindow()->sigShowUploadProgressDialog(QStringLiteral("Velk-RV50"), QString());
        // The order counts: the dialog has to know its device before it is shown.
        QCOMPARE(SubWindowCalls::names(),
            (QStringList {QStringLiteral("VTUploadDialog::setCurrentDevice"), QStringLiteral("VTUploadDialog::show")}));
        // The recorded value is the device's address, so this asks for the very object the canvas
        // returns for the same id, not merely one that looks alike.
        QCOMPARE(SubWindowCalls::lastArguments(QStringLiteral("VTUploadDialog::setCurrentDevice")).first(),
            QVariant::fromValue(
                reinterpret_cast<quintptr>(window->canvas()->getDevice(QStringLiteral("Velk-RV50"), QString()))));
    });
    // Relies on the log window being hidden at the start, and hides it again at the end.
    QTest::newRow("#6 log window from the settings") << QString() << Check([](Vantor* window) {
        Q_EMIT window->settingWindow()->sigShowDebuggerWindow();
        QVERIFY(window->debugger()->isVisible());
        window->debugger()->hide();
    });
    QTest::newRow("#7 settings log") << QString() << Check(logLine([](Vantor* window, const QString& text) {
        Q_EMIT window->settingWindow()->sigPrintLog(text);
    }));
    QTest::newRow("#8 new scene from the settings")
        << QString() << Check(exact(setting, &VTSetting::sigCreateProfile, main, &Vantor::onCreateProfile));
    QTest::newRow("#9 application binding") << QString()
                                            << Check(exact(setting, &VTSetting::sigProfileAppIdentifierChanged, main,
                                                   &Vantor::onProfileAppIdentifierChanged));
    QTest::newRow("#10 rename") << QString()
                                << Check(exact(setting, &VTSetting::sigRenameProfile, main, &Vantor::onRenameProfile));
    // onRemoveProfile is overloaded, so the form that takes just the scene has to be picked; the
    // bare name would leave the compiler without a type for the slot.
    QTest::newRow("#11 remove, flag dropped") << QString()
                                              << Check(exact(setting, &VTSetting::sigRemoveProfile, main,
                                                     qOverload<const ProfileInformation&>(&Vantor::onRemoveProfile)));
    QTest::newRow("#12 plugin import") << QString()
                                       << Check(exact(setting, &VTSetting::sigLoadPlugin, main, &Vantor::loadPlugin));
    QTest::newRow("#13 store log") << QString() << Check(logLine([](Vantor* window, const QString& text) {
        Q_EMIT window->storeWindow()->sigPrintLog(text);
    }));
    QTest::newRow("#14 store shows the window")
        << QString() << Check(exact(store, &VTStore::sigShowVantor, main, &Vantor::showVantor));
    // Goes to the same slot as the plugin import in #12. The senders differ, so taking one
    // connection away leaves the other for its own row.
    QTest::newRow("#15 store plugin installed")
        << QString() << Check(exact(store, &VTStore::sigLoadPlugin, main, &Vantor::loadPlugin));
    QTest::newRow("#16 store plugin removed")
        << QString() << Check(exact(store, &VTStore::sigUninstallPlugin, main, &Vantor::uninstallPlugin));
    QTest::newRow("#17 store icon pack installed")
        << QString() << Check(exact(store, &VTStore::sigLoadIconPack, main, &Vantor::loadIconPack));
    QTest::newRow("#18 store icon pack removed")
        << QString() << Check(exact(store, &VTStore::sigUninstallIconPack, main, &Vantor::uninstallIconPack));
    // The page name travels with the signal and must reach the store's loadStore() unchanged. The
    // store records the call, so the signal can be raised here instead of looking for the
    // connection.
    QTest::newRow("#19 toolbar store button") << QString() << Check([](Vantor* window) {
        SubWindowCalls::clear();
        Q_EMIT window->toolbar()->sigShowVantorStoreInterface(QStringLiteral("tutorials"));
        QCOMPARE(SubWindowCalls::lastArguments(QStringLiteral("VTStore::loadStore")),
            QVariantList {QStringLiteral("tutorials")});
    });
    QTest::newRow("#20 toolbar settings button")
        << QString()
        << Check(exact([](Vantor* window) { return window->toolbar(); },
               &VTToolbarWidget::sigShowVantorSettingInterface, main, &Vantor::showSettingWindow));
    // Neither end is the main window itself: it links the web socket server, a single shared
    // object, straight to the toolbar.
    QTest::newRow("#21 user token") << QString()
                                    << Check(exact([](Vantor*) { return VTWebsocketServer::instance(); },
                                           &VTWebsocketServer::sigGetUserToken,
                                           [](Vantor* window) { return window->toolbar(); },
                                           &VTToolbarWidget::onGetUserToken));
    auto scenes = [](Vantor* window) { return window->sceneWidget(); };
    // Links the settings window directly to the scene panel, so that a new order chosen in one is
    // followed by the other.
    QTest::newRow("#22 scene moved in the settings")
        << QString()
        << Check(exact(setting, &VTSetting::sigProfileItemPositionChanged, scenes,
               &VTDeviceProfileManageWidget::onAdjustProfileDisplaySequence));
    QTest::newRow("#23 new scene from the panel")
        << QString()
        << Check(exact(scenes, &VTDeviceProfileManageWidget::sigCreateProfile, main, &Vantor::onCreateProfile));
    // Follows a deletion in the scene panel to the settings window, whose list of scenes has to be
    // brought up to date as well. The signal carries the scene as one object and the recorded call
    // has it as separate values.
    QTest::newRow("#24 scene deleted in the panel") << QString() << Check([](Vantor* window) {
        SubWindowCalls::clear();
        Q_EMIT window->sceneWidget()->sigRemoveProfile(Scene);
        // Compares the five fields in the order of the call, with the flag true after them. One
        // swapped or missing value fails the row.
        QCOMPARE(SubWindowCalls::lastArguments(QStringLiteral("VTSetting::updateProfileEditWidgetDisplay")),
            (QVariantList {
                Scene.profileID, Scene.folderPath, Scene.deviceUUID, Scene.name, Scene.appIdentifier, true}));
    });
    QTest::newRow("#25 scene chosen") << QString()
                                      << Check(exact(scenes, &VTDeviceProfileManageWidget::sigSelectProfile, main,
                                             &Vantor::onSelectProfile));
    // The whole list of calls is compared, so the signal must cause this one recorded call and no
    // other.
    QTest::newRow("#26 scene editor") << QString() << Check([](Vantor* window) {
        SubWindowCalls::clear();
        Q_EMIT window->sceneWidget()->sigOpenEditProfileWidget();
        QCOMPARE(SubWindowCalls::names(), QStringList {QStringLiteral("VTSetting::openEditProfileWidget")});
    });
    QTest::newRow("#27 device chosen") << QString()
                                       << Check(exact(scenes, &VTDeviceProfileManageWidget::sigUsbDeviceChanged, main,
                                              &Vantor::onUsbDeviceChanged));
    QTest::newRow("#28 multi-action editor done") << QString() << Check([](Vantor* window) {
        VTActionCanvasLabel* tile = window->canvas()->getCurrentDisplayActionCanvasLabel().first();
        // Opens the editor first and checks that it holds the tile. Without that, the checks after
        // the click would pass on an editor that had not been open.
        window->showMultiActionConfigWidget(tile);
        QCOMPARE(window->multiActionConfigWidget()->listWidget()->editedTile(), tile);
        // Going back must let go of the edited tile, hide the editor and bring the canvas back;
        // the three checks below take these in turn.
        window->multiActionConfigWidget()->backButton()->click();
        QVERIFY(!window->multiActionConfigWidget()->listWidget()->editedTile());
        QVERIFY(window->multiActionConfigWidget()->isHidden());
        QVERIFY(!window->canvas()->isHidden());
    });
    QTest::newRow("#29 save to device") << QString()
                                        << Check(exact(scenes, &VTDeviceProfileManageWidget::sigSaveSettings, canvas,
                                               &VTActionCanvasWidget::sendSettingsToDevice));
    // The notification can come with a null device. The text is then logged as a critical message
    // and the window title stays as it was.
    QTest::newRow("#30 device notification without a device") << QString() << Check([](Vantor* window) {
        const QString title = window->windowTitle();
        // Has to come before the signal. It also is a check: QtTest fails the row if the announced
        // message does not arrive.
        QTest::ignoreMessage(QtCriticalMsg, "the keypad went away");
        Q_EMIT window->canvas()->sigDeviceDisconnectNotification(nullptr, QStringLiteral("the keypad went away"));
        QCOMPARE(window->windowTitle(), title);
    });
    // This row and the next look at the connections alone, so they need no keypad to come or go.
    QTest::newRow("#31 device left") << QString()
                                     << Check(exact(canvas, &VTActionCanvasWidget::sigDeviceDisconnected, main,
                                            &Vantor::onDeviceDisconnected));
    QTest::newRow("#32 device connected")
        << QString()
        << Check(exact(canvas, &VTActionCanvasWidget::sigDeviceConnected, main, &Vantor::onDeviceConnected));
    // Removing this connection does not harm the tile rows further down, since they use tiles that
    // were wired at start-up.
    QTest::newRow("#33 new key tiles") << QString()
                                       << Check(exact(canvas, &VTActionCanvasWidget::sigConnectActionCanvasLabelSignal,
                                              main, &Vantor::onConnectActionCanvasLabelSignal));
    QTest::newRow("#34 back to the canvas") << QString()
                                            << Check(exact(canvas, &VTActionCanvasWidget::sigShowActionCanvasWidget,
                                                   main, &Vantor::showActionCanvasWidget));
    QTest::newRow("#35 rotation") << QString()
                                  << Check(exact(setting, &VTSetting::sigDisplayAngleChanged, canvas,
                                         &VTActionCanvasWidget::refreshDisplay));
    // Rows #36 to #51 all lead from the plugin server straight to the canvas. The server is one
    // shared object, so the getter ignores the window it is given.
    auto server = [](Vantor*) { return VTPluginServer::instance(); };
    QTest::newRow("#36 plugin registered")
        << QString()
        << Check(exact(server, &VTPluginServer::sigRegisterPlugin, canvas, &VTActionCanvasWidget::onRegisterPlugin));
    QTest::newRow("#37 inspector registered") << QString()
                                              << Check(exact(server, &VTPluginServer::sigRegisterPropertyInspector,
                                                     canvas, &VTActionCanvasWidget::onRegisterPropertyInspector));
    QTest::newRow("#38 inspector gone") << QString()
                                        << Check(exact(server, &VTPluginServer::sigPropertyInspectorDidDisappear,
                                               canvas, &VTActionCanvasWidget::onPropertyInspectorDidDisappear));
    QTest::newRow("#39 title") << QString()
                               << Check(exact(
                                      server, &VTPluginServer::sigSetTitle, canvas, &VTActionCanvasWidget::onSetTitle));
    QTest::newRow("#40 image") << QString()
                               << Check(exact(
                                      server, &VTPluginServer::sigSetImage, canvas, &VTActionCanvasWidget::onSetImage));
    QTest::newRow("#41 alert") << QString()
                               << Check(exact(server, &VTPluginServer::sigShowAlert, canvas,
                                      &VTActionCanvasWidget::onShowAlert));
    QTest::newRow("#42 ok") << QString()
                            << Check(
                                   exact(server, &VTPluginServer::sigShowOk, canvas, &VTActionCanvasWidget::onShowOk));
    QTest::newRow("#43 settings asked") << QString()
                                        << Check(exact(server, &VTPluginServer::sigGetSettings, canvas,
                                               &VTActionCanvasWidget::onGetSettings));
    // For the settings a plugin sends by itself. Those of built-in actions come from the property
    // inspector and go to another slot, see #63.
    QTest::newRow("#44 settings given") << QString()
                                        << Check(exact(server, &VTPluginServer::sigSetSettings, canvas,
                                               &VTActionCanvasWidget::onSetSettings));
    QTest::newRow("#45 global settings asked") << QString()
                                               << Check(exact(server, &VTPluginServer::sigGetGlobalSettings, canvas,
                                                      &VTActionCanvasWidget::onGetGlobalSettings));
    QTest::newRow("#46 global settings given") << QString()
                                               << Check(exact(server, &VTPluginServer::sigSetGlobalSettings, canvas,
                                                      &VTActionCanvasWidget::onSetGlobalSettings));
    QTest::newRow("#47 state") << QString()
                               << Check(exact(
                                      server, &VTPluginServer::sigSetState, canvas, &VTActionCanvasWidget::onSetState));
    QTest::newRow("#48 switch to profile")
        << QString()
        << Check(exact(server, &VTPluginServer::sigSwitchToProfile, canvas, &VTActionCanvasWidget::onSwitchToProfile));
    QTest::newRow("#49 to the inspector") << QString()
                                          << Check(exact(server, &VTPluginServer::sigSendToPropertyInspector, canvas,
                                                 &VTActionCanvasWidget::onSendToPropertyInspector));
    QTest::newRow("#50 to the plugin") << QString()
                                       << Check(exact(server, &VTPluginServer::sigSendToPlugin, canvas,
                                              &VTActionCanvasWidget::onSendToPlugin));
    QTest::newRow("#51 to the device") << QString()
                                       << Check(exact(server, &VTPluginServer::sigSendToDevice, canvas,
                                              &VTActionCanvasWidget::onSendToDevice));
    QTest::newRow("#52 canvas log") << QString() << Check(logLine([](Vantor* window, const QString& text) {
        Q_EMIT window->canvas()->sigPrintLog(text);
    }));
    QTest::newRow("#53 upload begins") << QString() << Check([](Vantor* window) {
        SubWindowCalls::clear();
        // Raised without a device and with a size of 42, a number that is easy to find again in
        // the recorded calls.
        Q_EMIT window->canvas()->sigShowUploadProgressDialog(nullptr, 42);
        // Device, size and progress are set before the dialog is shown, so it does not open with
        // the figures of an earlier upload.
        QCOMPARE(SubWindowCalls::names(),
            (QStringList {QStringLiteral("VTUploadDialog::setCurrentDevice"),
                QStringLiteral("VTUploadDialog::setMaxProgressSize"),
                QStringLiteral("VTUploadDialog::updateUploadProgress"), QStringLiteral("VTUploadDialog::show")}));
        QCOMPARE(
            SubWindowCalls::lastArguments(QStringLiteral("VTUploadDialog::setMaxProgressSize")), QVariantList {42});
        // Each upload starts from 0, whatever the dialog showed before.
        QCOMPARE(
            SubWindowCalls::lastArguments(QStringLiteral("VTUploadDialog::updateUploadProgress")), QVariantList {0});
    });
    // Rows #54 to #57 lead from the canvas to the scene panel: a key that switches scenes asks the
    // panel to do it, and the main window takes no part after making the link.
    QTest::newRow("#54 scene switch key") << QString()
                                          << Check(exact(canvas, &VTActionCanvasWidget::sigSwitchProfile, scenes,
                                                 &VTDeviceProfileManageWidget::onSwitchProfile));
    QTest::newRow("#55 default scene key") << QString()
                                           << Check(exact(canvas, &VTActionCanvasWidget::sigSwitchToDefaultProfile,
                                                  scenes, &VTDeviceProfileManageWidget::onSwitchToDefaultProfile));
    QTest::newRow("#56 previous scene") << QString()
                                        << Check(exact(canvas, &VTActionCanvasWidget::sigSwitchToPreviousProfile,
                                               scenes, &VTDeviceProfileManageWidget::onSwitchToPreviousProfile));
    QTest::newRow("#57 next scene") << QString()
                                    << Check(exact(canvas, &VTActionCanvasWidget::sigSwitchToNextProfile, scenes,
                                           &VTDeviceProfileManageWidget::onSwitchToNextProfile));
    QTest::newRow("#58 brightness display") << QString()
                                            << Check(exact(setting, &VTSetting::sigUpdateDeviceBrightnessDisplay,
                                                   canvas, &VTActionCanvasWidget::onUpdateDeviceBrightnessDisplay));
    // Rows #59 to #61 lead from the multi-action editor to the property inspector; #62 is the way
    // back, where a title changed in the inspector returns to the editor's item.
    QTest::newRow("#59 delays editor shown")
        << QString()
        << Check(exact(editor, &VTMultiActionConfigWidget::sigShowMultiActionDelaysConfigWidget, inspector,
               &VTPropertyInspectorWidget::onShowMultiActionDelaysConfigWidget));
    QTest::newRow("#60 delays editor hidden")
        << QString()
        << Check(exact(editor, &VTMultiActionConfigWidget::sigHideMultiActionDelaysConfigWidget, inspector,
               &VTPropertyInspectorWidget::onHideMultiActionDelaysConfigWidget));
    QTest::newRow("#61 multi-action item")
        << QString()
        << Check(exact(editor, &VTMultiActionConfigWidget::sigMultiActionCurrentItemChanged, inspector,
               &VTPropertyInspectorWidget::onMultiActionCurrentItemChanged));
    QTest::newRow("#62 item title") << QString()
                                    << Check(
                                           exact(inspector, &VTPropertyInspectorWidget::sigMultiActionItemTitleChanged,
                                               editor, &VTMultiActionConfigWidget::setMultiActionTitle));
    // Settings of built-in actions have a slot of their own, apart from the one in #44 that serves
    // plugins.
    QTest::newRow("#63 built-in settings") << QString()
                                           << Check(exact(inspector, &VTPropertyInspectorWidget::sigSetSettings, canvas,
                                                  &VTActionCanvasWidget::onSetPrivatePluginActionSettings));
    // Shares its slot with the plugin server's signal in #47, so a state is set the same way
    // whether a plugin or the inspector asks for it.
    QTest::newRow("#64 built-in state") << QString()
                                        << Check(exact(inspector, &VTPropertyInspectorWidget::sigSetState, canvas,
                                               &VTActionCanvasWidget::onSetState));
    QTest::newRow("#65 icon library") << QString() << Check([](Vantor* window) {
        // The library must not exist yet: the row shows that the request creates it, and its
        // connections with it.
        QVERIFY(!window->iconLibrary());
        Q_EMIT window->propertyInspector()->getActionPropertyInspectorLabel()->sigShowVantorIconLibrary();
        VTIconLibrary* library = window->iconLibrary();
        QVERIFY(library);
        // The picture chosen in the library becomes the edited key's picture.
        QVERIFY(QObject::disconnect(library, &VTIconLibrary::sigUpdateActionIcon,
            window->propertyInspector()->getActionPropertyInspectorLabel(),
            &VTActionPropertyInspectorLabel::loadCustomImage));
        // Both disconnects need the library alive, so they come before it is released.
        QVERIFY(QObject::disconnect(library, &VTIconLibrary::sigUninstallIconLibrary, window,
            &Vantor::onUninstallUpdateVantorStoreDownloadedData));
        // After this signal the getter returns null again, so the local pointer must not be used
        // from here on.
        Q_EMIT library->sigReleaseIconLibrary();
        QVERIFY(!window->iconLibrary());
    });
    // Once the screenshot is taken the main window has to come back. The sender is the same label
    // that asks for the icon library in #65.
    QTest::newRow("#66 screenshot done") << QString()
                                         << Check(exact(imageWell,
                                                &VTActionPropertyInspectorLabel::sigScreenshotCompleted, main,
                                                &Vantor::showVantor));
    auto tree = [](Vantor* window) { return window->actionTree(); };
    auto search = [](Vantor* window) { return window->searchWidget(); };
    QTest::newRow("#67 controller relayed to the search widget") << QString() << Check([](Vantor* window) {
        // Watches a signal of the search widget while the canvas raises its own, so the row passes
        // only if the one is passed on as the other.
        QSignalSpy relayed(window->searchWidget(), &VTSearchWidget::sigOnclickController);
        Q_EMIT window->canvas()->sigControllerChanged(QStringLiteral("Knob"));
        QCOMPARE(relayed.count(), 1);
        // The controller's name has to come through unchanged, not just the fact that it changed.
        QCOMPARE(relayed.first().first().toString(), QStringLiteral("Knob"));
    });
    // The same slot is the target of the icon library's signal in #65; here the sender is the
    // action tree.
    QTest::newRow("#68 store record of a removal")
        << QString()
        << Check(exact(tree, &VTActionTreeWidget::sigUpdateVantorStoreDownloadedData, main,
               &Vantor::onUninstallUpdateVantorStoreDownloadedData));
    QTest::newRow("#69 plugin installed shows the tip page") << QString() << Check([](Vantor* window) {
        // With a null slot, disconnect() removes whatever the main window has attached to this
        // signal. The row thus proves that the window listens, not what it does then.
        QVERIFY(QObject::disconnect(window->actionTree(), &VTActionTreeWidget::sigInstallPlugin, window, nullptr));
    });
    // This is the request to uninstall. The signal in #71 has a similar name but is a separate
    // one, with a connection of its own.
    QTest::newRow("#70 uninstall asked in the catalogue")
        << QString()
        << Check(exact(tree, &VTActionTreeWidget::sigClickUninstallPlugin, main, &Vantor::uninstallPlugin));
    QTest::newRow("#71 plugin left the catalogue") << QString() << Check([](Vantor* window) {
        // Checked without naming the slot, in the same way as #69.
        QVERIFY(QObject::disconnect(window->actionTree(), &VTActionTreeWidget::sigUninstallPlugin, window, nullptr));
    });
    // Rows #72 to #74 let the search widget steer the action tree: the end of a search, its text
    // and the chosen controller each have their own slot.
    QTest::newRow("#72 search cancelled")
        << QString()
        << Check(exact(search, &VTSearchWidget::sigCancelSearch, tree, &VTActionTreeWidget::onCancelSearch));
    QTest::newRow("#73 search text") << QString()
                                     << Check(exact(search, &VTSearchWidget::sigSearchContentChanged, tree,
                                            &VTActionTreeWidget::onSearchContentChanged));
    QTest::newRow("#74 controller tab") << QString()
                                        << Check(exact(search, &VTSearchWidget::sigControllerChanged, tree,
                                               &VTActionTreeWidget::setCurrentController));
    // This row and the next are a pair, one to show a plugin in the tree and one to hide it.
    // Losing either would leave the tree in the state the other had set.
    QTest::newRow("#75 plugin downloaded again")
        << QString()
        << Check(exact(store, &VTStore::sigShowRedownloadedPlugin, tree, &VTActionTreeWidget::requestShowPlugin));
    QTest::newRow("#76 plugin hidden again")
        << QString()
        << Check(exact(store, &VTStore::sigHideRedownloadedPlugin, tree, &VTActionTreeWidget::requestHidePlugin));
    QTest::newRow("#77 action list from the settings")
        << QString()
        << Check(exact(setting, &VTSetting::sigUpdateActionList, tree, &VTActionTreeWidget::onUpdateActionList));
    // Every new key tile is wired as its view is made; the shown device's tiles were made at start-up.
    QTest::newRow("tile: multi-action opened") << QString() << Check([](Vantor* window) {
        const QList<VTActionCanvasLabel*> tiles = window->canvas()->getCurrentDisplayActionCanvasLabel();
        // Must come before the calls to first(), which are not allowed on an empty list.
        QVERIFY(!tiles.isEmpty());
        // The tile is both the sender and the argument, as the receiver learns from the argument
        // which tile to edit.
        Q_EMIT tiles.first()->doubleClickedMultiAction(tiles.first());
        // The back button names what is being edited. The expected text is looked up with the same
        // key, so the row holds in any language.
        QCOMPARE(window->multiActionConfigWidget()->backButton()->text(),
            LanguageUtilities::instance()->getTranslation(QStringLiteral("Multiaction"), QStringLiteral("操作流")));
        QCOMPARE(window->multiActionConfigWidget()->listWidget()->editedTile(), tiles.first());
        QVERIFY(!window->multiActionConfigWidget()->isHidden());
        // The editor's connections to the inspector were taken away in rows #59 to #61, so the
        // inspector's state here does not come by way of them.
        QVERIFY(window->propertyInspector()->isMultiActionEditing());
        // The editor stays open at the end of this row; the next one starts from there, opens
        // another tile and closes the editor.
        QVERIFY(window->canvas()->isHidden());
    });
    QTest::newRow("tile: knob group opened") << QString() << Check([](Vantor* window) {
        const QList<VTActionCanvasLabel*> tiles = window->canvas()->getCurrentDisplayActionCanvasLabel();
        // Uses the last tile where the row before used the first, so with two or more tiles the
        // edited tile has to change.
        Q_EMIT tiles.last()->doubleClickedKnobOperatingGroupAction(tiles.last());
        QCOMPARE(window->multiActionConfigWidget()->backButton()->text(),
            LanguageUtilities::instance()->getTranslation(
                QStringLiteral("KnobOperationGroup"), QStringLiteral("旋钮操作组")));
        QCOMPARE(window->multiActionConfigWidget()->listWidget()->editedTile(), tiles.last());
        // Ends the editing by the signal itself, where #28 clicks the button. The inspector must
        // leave its editing state and the canvas must return.
        Q_EMIT window->multiActionConfigWidget()->sigMultiActionConfigCompleted();
        QVERIFY(!window->propertyInspector()->isMultiActionEditing());
        QVERIFY(!window->canvas()->isHidden());
    });
    QTest::newRow("tile: inspector signals relayed") << QString() << Check([](Vantor* window) {
        VTActionCanvasLabel* tile = window->canvas()->getCurrentDisplayActionCanvasLabel().first();
        // The spy sits on the inspector's signal and has to exist before the tile raises its own.
        QSignalSpy keyDown(window->propertyInspector(), &VTPropertyInspectorWidget::sigKeyDownForPrivatePluginAction);
        // One key with a value, so that the comparison below would notice settings that arrive
        // empty.
        const QJsonObject settings {{QStringLiteral("k"), 1}};
        Q_EMIT tile->sigKeyDownForPrivatePluginAction(QStringLiteral("com.corvel.vantor.obs"), settings, true);
        QCOMPARE(keyDown.count(), 1);
        QCOMPARE(keyDown.first().at(0).toString(), QStringLiteral("com.corvel.vantor.obs"));
        QCOMPARE(keyDown.first().at(1).toJsonObject(), settings);
        QCOMPARE(keyDown.first().at(2).toBool(), true);
    });
    QTest::newRow("tile: viewer counts reach the viewers keys") << QString() << Check([](Vantor* window) {
        const QList<VTActionCanvasLabel*> tiles = window->canvas()->getCurrentDisplayActionCanvasLabel();
        // Two tiles are needed: one that shows the count and one that must not.
        QVERIFY(tiles.size() >= 2);
        ActionData viewers;
        viewers.uuid = QStringLiteral("com.corvel.vantor.youtube.viewers");
        tiles.at(0)->setActionData(viewers);
        ActionData other;
        // Another action of the same plugin. It shows that the count goes by the exact action and
        // not by everything that belongs to the plugin.
        other.uuid = QStringLiteral("com.corvel.vantor.youtube.chatmessage");
        tiles.at(1)->setActionData(other);
        YouTubePluginWidget* panel = window->propertyInspector()->youTubePage();
        // The count reaches the tiles from the inspector's page: the first tile must show 1234 and
        // the second must stay blank.
        Q_EMIT panel->viewersCountsChanged(QStringLiteral("1234"));
        QCOMPARE(tiles.at(0)->getTmpDisplayString(), QStringLiteral("1234"));
        QCOMPARE(tiles.at(1)->getTmpDisplayString(), QString());
        // An empty count is shown as 0. Without this step, the 1234 from before could stay on the
        // key.
        Q_EMIT panel->viewersCountsChanged(QString());
        QCOMPARE(tiles.at(0)->getTmpDisplayString(), QStringLiteral("0"));
    });
    // The updater is online's, above the settings window: the main window connects the window's update calls to it.
    auto updater = [](Vantor* window) { return window->updater(); };
    QTest::newRow("updater: check for updates")
        << QString() << Check(exact(setting, &VTSetting::sigCheckForUpdates, updater, &Updater::checkForUpdates));
    // Runs the other way from the row above: here the updater raises the signal and the settings
    // window receives it.
    QTest::newRow("updater: installation relayed by the settings window")
        << QString()
        << Check(exact(updater, &Updater::sigStartInstallNewVersion, setting, &VTSetting::announceInstallNewVersion));
    QTest::newRow("updater: window closed") << QString() << Check([](Vantor* window) {
        // Shown first, as a window that had not been open would pass the check below without any
        // connection.
        window->updater()->show();
        Q_EMIT window->settingWindow()->sigCloseUpdateWindow();
        QVERIFY(!window->updater()->isVisible());
    });
    // The device views' upload windows are the settings'.
    auto uploadWindows = [](Vantor* window) { return window->deviceUploadWindows(); };
    // Screensaver and animation uploads, here and in the next row, have separate signals and
    // separate slots on the same receiver, so a mix-up of the two would fail both rows.
    QTest::newRow("device view: screensaver upload window")
        << QString()
        << Check(exact(canvas, &VTActionCanvasWidget::sigShowScreensaverUpdateWindow, uploadWindows,
               &DeviceUploadWindows::showScreensaverUpdateWindow));
    QTest::newRow("device view: animation upload window")
        << QString()
        << Check(exact(canvas, &VTActionCanvasWidget::sigShowGifDisplayUpdateWindow, uploadWindows,
               &DeviceUploadWindows::showGifDisplayUpdateWindow));
    // Last: the new-version path ends the event loop and releases the plugin manager.
    QTest::newRow("#4 new version to install") << QString() << Check([](Vantor* window) {
        SubWindowCalls::clear();
        Q_EMIT window->settingWindow()->sigStartInstallNewVersion();
        // Looks for the two calls anywhere in the list, so other recorded calls and their order
        // are left open: the update window is closed and the store lets go of its web view.
        QVERIFY(SubWindowCalls::names().contains(QStringLiteral("VTSetting::closeUpdateWindow")));
        QVERIFY(SubWindowCalls::names().contains(QStringLiteral("VTStore::releaseWebView")));
        // Installing a new version ends the program without marking it for a restart, unlike the
        // path checked in #2.
        QVERIFY(!window->isRestarting());
    });
}

void TestWiring::connection()
{
    QFETCH(QString, pending);
    QFETCH(Check, check);
    // A pending row is reported as skipped with its reason, not as passed or failed.
    if (!pending.isEmpty()) {
        QSKIP(qPrintable(pending));
    }
    // A failing check inside the function returns from that function and not from here, though
    // QtTest still marks the row as failed. Code added after this call would therefore run after a
    // failure too.
    check(m_window.get());
}

QTEST_MAIN(TestWiring)
#include "tst_wiring.moc"
