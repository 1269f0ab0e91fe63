// Password keys of a scene loaded while the keychain is locked: a real gnome-keyring whose collection is locked, on a
// display where its unlock prompt appears and waits for the user. The scene loads without waiting for it; a press
// before the keychain answered types nothing and says why; once the user has unlocked it in the prompt, the same key
// types its password.

#include "devicefixture.h"
#include "platform/input/simulatedkeyboardevent.h"
#include "support/inputrecorderwindow.h"
#include "support/keyringcollection.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"

#include "actions/builtinactions.h"
#include "profiles/actionpasswordstore.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using vt::test::DeviceFixture;
using vt::test::InputRecorderWindow;
using vt::test::KeyringCollection;

namespace {

const QString kModel = QStringLiteral("Vantor[L714V2]");
const QString kPassword = QStringLiteral("s3cret-Key");
const QString kPasswordUUID = QStringLiteral("com.corvel.vantor.system.password");
const QString kNotAnswered = QStringLiteral("the keychain has not answered yet");

int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// What `use` says of the display, on a connection of its own; false when there is none.
template<typename Use> bool onDisplay(Use use)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const bool result = use(display);
    XCloseDisplay(display);
    return result;
}

// Gives the window the keyboard's focus; false when it could not have it (it may go meanwhile, which is an error for
// the server, not for the test).
bool giveFocus(Display* display, Window window)
{
    const auto previous = XSetErrorHandler(ignoreXError);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    Window now = 0;
    int revert = 0;
    XGetInputFocus(display, &now, &revert);
    XSetErrorHandler(previous);
    return now == window;
}

// The keychain's unlock prompt while it is on the screen, else 0.
Window shownUnlockPrompt(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window prompt = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !prompt; ++i) {
        XClassHint hint {};
        if (!XGetClassHint(display, children[i], &hint))
            continue;
        XWindowAttributes attributes {};
        if (QByteArray(hint.res_name).toLower() == "gcr-prompter"
            && XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            prompt = children[i];
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    XFree(children);
    return prompt;
}

bool unlockPromptShown()
{
    return onDisplay([](Display* display) { return shownUnlockPrompt(display) != 0; });
}

// The unlock prompt, once it is on the screen, given the keyboard's focus so that what is typed goes to it. The
// prompt also grabs the keyboard when it appears, but only once: a probe that grabbed the keyboard to see whether
// the prompt had could take it at that very moment and leave the prompt without the keys.
bool focusUnlockPrompt()
{
    return onDisplay([](Display* display) {
        const Window prompt = shownUnlockPrompt(display);
        return prompt && giveFocus(display, prompt);
    });
}

QJsonObject passwordSettings(const QString& password)
{
    return QJsonObject {{"pastedText", password}, {"isSendingEnter", false}, {"useCopyAndPaste", false}};
}

} // namespace

class TestLockedKeychainPassword : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void keyTypesItsPasswordOnceTheKeychainAnswers_data();
    void keyTypesItsPasswordOnceTheKeychainAnswers();

private:
    InputRecorderWindow m_window;
};

void TestLockedKeychainPassword::initTestCase()
{
    vt::test::prepareTestEnvironment();
    if (qEnvironmentVariableIsEmpty("VT_TEST_KEYRING") || qEnvironmentVariableIsEmpty("DISPLAY"))
        QFAIL("needs the private Secret Service on a display: ctest runs it through run-with-display.sh and "
              "run-with-keyring.sh");
    VTPluginManager::instance()->loadPrivatePlugins();
    QVERIFY(SimulatedKeyboardEvent::isAvailable());
    QVERIFY(m_window.showFocused());
}

void TestLockedKeychainPassword::cleanup()
{
    SimulatedKeyboardEvent::releaseHeldKeys();
    QVERIFY(KeyringCollection::unlockWithoutPrompt());
}

void TestLockedKeychainPassword::keyTypesItsPasswordOnceTheKeychainAnswers_data()
{
    QTest::addColumn<bool>("inMultiAction");
    QTest::newRow("password key") << false;
    QTest::newRow("password item of a multi-action") << true;
}

void TestLockedKeychainPassword::keyTypesItsPasswordOnceTheKeychainAnswers()
{
    QFETCH(bool, inMultiAction);
    QVERIFY(m_window.showFocused());
    m_window.clear();
    DeviceFixture fixture(kModel);
    QVERIFY(fixture.isOpen());
    const ProfileData scene = fixture.tiles.scene;

    // Stored while the keychain is open: the password goes there, not into the manifest.
    ActionData stored;
    stored.coordinates = QStringLiteral("1,0");
    stored.actionID = VTProfileManager::instance()->getTheUniqueActionID();
    const QString passwordID = inMultiAction ? VTProfileManager::instance()->getTheUniqueActionID() : stored.actionID;
    if (inMultiAction) {
        stored.uuid = QStringLiteral("com.corvel.vantor.multiactions.routine");
        stored.actions = QJsonArray {
            QJsonObject {{"UUID", kPasswordUUID}, {"ActionID", passwordID}, {"Settings", passwordSettings(kPassword)},
                {"MultiActionDelays", QJsonObject {{"Delay1", 1}, {"Delay2", 1}}}}};
    } else {
        stored.uuid = kPasswordUUID;
        stored.settings = passwordSettings(kPassword);
    }
    QVERIFY(VTProfileManager::instance()->onInsertAction(scene.folderName, scene.folderPath, stored));
    QCOMPARE(KeyringCollection::storedText(ActionPasswordStore::keychainService(), passwordID), kPassword);

    // The next start, with the keychain locked.
    VTProfileManager::release();
    QVERIFY(KeyringCollection::lock());
    vt::test::LogCapture log;
    VTProfileManager* profiles = VTProfileManager::instance();
    QSignalSpy answered(profiles, &VTProfileManager::sigActionPasswordAnswered);
    const ProfileData profile = profiles->loadProfile(scene.folderName);
    QVERIFY(!profile.isEmpty());
    // Loaded without the password and without waiting for it: a read that waited would have given up by now.
    const QJsonObject action = profile.manifestObject().value("Actions").toObject().value("1,0").toObject();
    QCOMPARE(log.count(QtWarningMsg, QStringLiteral("did not answer within")), 0);
    QVERIFY(answered.isEmpty());
    QVERIFY(!QJsonDocument(action).toJson().contains(kPassword.toUtf8()));
    // The key as the page shows it, made from the scene as loaded.
    ActionData loaded = Utilities::QJsonObjectToActionData(action);
    loaded.coordinates = QStringLiteral("1,0");

    // Pressed while the prompt waits: nothing is typed, not even a Return, and the line says why.
    VTActionCanvasLabel* key = fixture.tiles.tile(1);
    key->setActionData(loaded);
    key->performActionKeyDown();
    key->performActionKeyUp();
    QTRY_COMPARE(log.count(QtWarningMsg, kNotAnswered), 1);

    // The user unlocks the keychain in its prompt.
    QTRY_VERIFY_WITH_TIMEOUT(focusUnlockPrompt(), 20000);
    vt::actions::typeText(KeyringCollection::password(), true);
    QVERIFY(answered.wait(20000));
    QCOMPARE(answered.first().first().toString(), passwordID);
    QVERIFY(!m_window.typedText.contains(kPassword));

    // The key made from the record read before the answer types the password the keychain gave, and the store
    // hands it out from now on. The prompt goes a moment after the answer and holds the keyboard until then; the
    // focus went with it.
    QTRY_VERIFY_WITH_TIMEOUT(!unlockPromptShown(), 20000);
    const Window window = Window(m_window.winId());
    QVERIFY(onDisplay([window](Display* display) { return giveFocus(display, window); }));
    QVERIFY(m_window.showFocused());
    m_window.clear();
    key->performActionKeyDown();
    key->performActionKeyUp();
    QTRY_VERIFY(m_window.typedText.size() >= kPassword.size());
    QVERIFY(m_window.settle());
    QCOMPARE(m_window.typedText, kPassword);
    // A routine's record leaves its items out; the key's own carries the password now.
    if (!inMultiAction)
        QCOMPARE(
            profiles->onGetAction(scene.folderName, scene.folderPath, 1, 0).settings.value("pastedText").toString(),
            kPassword);
    QCOMPARE(log.count(QtWarningMsg, kNotAnswered), 1);
}

QTEST_MAIN(TestLockedKeychainPassword)
#include "tst_lockedkeychainpassword.moc"
