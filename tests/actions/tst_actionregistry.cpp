// The action registry and the key dispatch table: which kind, flags and catalogue rule an identifier has, how the
// families recognised by their beginning are read, and which part of the key a press of each kind reaches. The
// dispatch cases use a recording host, so only the kinds whose whole effect is the host's are pressed here; the
// desktop effects (keyboard, mouse, clipboard) are the key-dispatch tests' on a real key.

#include "actions/actiondispatch.h"
#include "actions/actionregistry.h"

#include <QStringList>
#include <QtTest>

using namespace vt::actions;

// Test columns carry their values in a QVariant, so a type given to addColumn and read with QFETCH
// has to be a declared metatype. The macro has to stand at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(ActionKind)
Q_DECLARE_METATYPE(ActionFlags)
Q_DECLARE_METATYPE(CatalogueOffer)
Q_DECLARE_METATYPE(Controller)
Q_DECLARE_METATYPE(Press)
Q_DECLARE_METATYPE(ActionGroup)

namespace {

// Records what the dispatch asked of it, one word per call.
class RecordingHost : public ActionHost
{
public:
    // Set by the case before it dispatches: dispatchKeyPress and dispatchKeyRelease get no
    // identifier of their own and can learn it only from the host.
    QString identifier;
    // Answers both actionSettings() and ownActionSettings(), so a row cannot tell which of the two
    // the dispatch read.
    QJsonObject settings;
    // The words stand in call order, so one comparison with the expected list checks which calls
    // came, how often and in what order.
    QStringList calls;

    QString actionIdentifier() const override { return identifier; }
    QString actionInstanceID() const override { return QString(); }
    QJsonObject actionSettings() const override { return settings; }
    QJsonObject ownActionSettings() const override { return settings; }
    // There is no device behind this host; the brightness row depends on that.
    VTDevice* actionDevice() const override { return nullptr; }
    QString actionModelKey() const override { return QString(); }
    void openParentFolder() override { calls << "parent"; }
    void openChildFolder() override { calls << "child"; }
    void rotateScene() override { calls << "rotate"; }
    void showPreviousPage() override { calls << "previousPage"; }
    void showNextPage() override { calls << "nextPage"; }
    void showChosenPage() override { calls << "chosenPage"; }
    void showDeviceLevel() override { calls << "level"; }
    void showKnobPressed() override { calls << "knobPressed"; }
    // The number tells which press arrived: the rows expect 0 for Press::Down, 1 for Press::Up and
    // 2 for Press::Whole. A dispatch that turned a whole press into a plain down would give
    // "hotkey0" instead of "hotkey2".
    void runHotkey(Press press) override { calls << QStringLiteral("hotkey%1").arg(int(press)); }
    void runHotkeySwitch() override { calls << "hotkeySwitch"; }
    void runHardwareHotkey(Press press) override { calls << QStringLiteral("hardware%1").arg(int(press)); }
    void runMultiAction(Press press) override { calls << QStringLiteral("multi%1").arg(int(press)); }
    // Keeps the text only; the two switches that come with it are not compared by any row.
    void pasteText(const QString& text, bool, bool) override { calls << "paste:" + text; }
    void playSound(int index) override { calls << QStringLiteral("play%1").arg(index); }
    void stopSound() override { calls << "stop"; }
    // The identifier is part of the word, so a row can check that it arrives unshortened. The
    // settings are dropped.
    void pressPrivatePluginAction(const QString& id, const QJsonObject&) override { calls << "private:" + id; }
    void sendYouTubeChatMessage(const QString& message) override { calls << "chat:" + message; }
    void requestYouTubeViewers() override { calls << "viewers"; }
    // The function handed over is not run, as there is no device to give it; only the request
    // leaves a word.
    void onDevice(std::function<void(VTDevice*)>) override { calls << "device"; }
    // The queries from here on answer with constants and leave no word in the list, so asking them
    // does not disturb a row's expected calls.
    bool isPluginRunningFor(const QString&) const override { return false; }
    bool isSupportedInMultiActions(const QString&) const override { return true; }
    QString giveItemActionID(const QJsonObject&, int) override { return QString(); }
    void postToPlugin(const QString&, const QString&) override { }
};

} // namespace

// QtTest pairs a slot with the one of the same name ending in _data: that one runs first and
// builds the table, then the test slot runs once for each row.
class TestActionRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindsAndFlags_data();
    void kindsAndFlags();
    void familiesAreReadByTheirBeginningButOfferedOnlyWhenListed();
    void identifiersAreListedOnceAndFoundByKind();
    void controllers_data();
    void controllers();
    void keyPressReachesTheHost_data();
    void keyPressReachesTheHost();
    void keyRelease_data();
    void keyRelease();
};

// Each row holds an identifier and the entry the registry must read it as. Several rows are pairs
// that look alike but must differ, such as the password and the plain text, which share a kind and
// differ in the Secret flag.
void TestActionRegistry::kindsAndFlags_data()
{
    // The names and types here must match the QFETCH lines in kindsAndFlags(), and each row must
    // stream its values in this column order.
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<ActionKind>("kind");
    QTest::addColumn<ActionFlags>("flags");
    QTest::addColumn<CatalogueOffer>("offer");

    // Default-constructed flags have no bit set.
    const ActionFlags none;
    // A single flag is wrapped in ActionFlags because the test table checks the streamed type
    // against the column's; a bare ActionFlag would be another type. Two flags joined with | are
    // ActionFlags already.
    QTest::newRow("folder") << "com.corvel.vantor.profile.openchild" << ActionKind::OpenChild
                            << ActionFlags(ActionFlag::ReleaseTime) << CatalogueOffer::Combined;
    QTest::newRow("back is never offered") << "com.corvel.vantor.profile.backtoparent" << ActionKind::BackToParent
                                           << ActionFlags(ActionFlag::ReleaseTime) << CatalogueOffer::None;
    // Unlike the folder rows above, this one must come without ReleaseTime.
    QTest::newRow("page change runs on press")
        << "com.corvel.vantor.page.change" << ActionKind::PageChange << none << CatalogueOffer::Combined;
    QTest::newRow("random multi-action") << "com.corvel.vantor.multiactions.random" << ActionKind::MultiActionRandom
                                         << (ActionFlag::Group | ActionFlag::ReleaseTime) << CatalogueOffer::Combined;
    QTest::newRow("routine") << "com.corvel.vantor.multiactions.routine" << ActionKind::MultiActionRoutine
                             << ActionFlags(ActionFlag::Group) << CatalogueOffer::Combined;
    QTest::newRow("knob group") << "com.corvel.vantor.system.KnobOperatingGroup" << ActionKind::KnobOperatingGroup
                                << ActionFlags(ActionFlag::Group) << CatalogueOffer::Family4;
    QTest::newRow("password is a secret text") << "com.corvel.vantor.hardware.system.password" << ActionKind::Text
                                               << ActionFlags(ActionFlag::Secret) << CatalogueOffer::Combined;
    QTest::newRow("plain text is no secret")
        << "com.corvel.vantor.system.text" << ActionKind::Text << none << CatalogueOffer::Combined;
    // The kind does not follow from the obsstudio part of the identifier: this one is a Hotkey,
    // while obsstudio.record is handed to the private plugin in the dispatch table below.
    QTest::newRow("obs shortcut is a hotkey") << "com.corvel.vantor.obsstudio.shortcutdn" << ActionKind::Hotkey << none
                                              << CatalogueOffer::CombinedWithoutObsStudio;
    QTest::newRow("software hotkey plays on a knob") << "com.corvel.vantor.system.hotkey" << ActionKind::Hotkey
                                                     << ActionFlags(ActionFlag::KnobHotkey) << CatalogueOffer::Combined;
    // Nowhere and None are separate values of CatalogueOffer, so a row that mixes them up fails.
    QTest::newRow("device keyboard hotkey")
        << "com.corvel.vantor.system.super.hotkey" << ActionKind::HardwareHotkey << none << CatalogueOffer::Nowhere;
    QTest::newRow("touch bar") << "com.corvel.vantor.touchbar.siri" << ActionKind::TouchBarSiri << none
                               << CatalogueOffer::TouchBarGroup;
    // Begins like the touch-bar row above but has a kind and an offer of its own. groupOf() still
    // counts it to the touch bar, as a later case checks, so kind and group must not be derived
    // from each other.
    QTest::newRow("knob volume is no touch-bar key")
        << "com.corvel.vantor.touchbar.volume" << ActionKind::KnobVolume << none << CatalogueOffer::Combined;
    QTest::newRow("hidden quick tool") << "com.corvel.vantor.quicktool.mail" << ActionKind::QuickControl
                                       << ActionFlags(ActionFlag::HiddenInCatalogue) << CatalogueOffer::None;
    // An identifier the table does not know reads as Plugin, with no flags and no offer. The two
    // rows below take the same way out: one differs from system.open only in its capitals, the
    // other is a null string.
    QTest::newRow("a plugin's action") << "com.example.counter.action" << ActionKind::Plugin << none
                                       << CatalogueOffer::None;
    QTest::newRow("case matters") << "com.corvel.vantor.System.Open" << ActionKind::Plugin << none
                                  << CatalogueOffer::None;
    QTest::newRow("nothing") << QString() << ActionKind::Plugin << none << CatalogueOffer::None;
}

// Checks the whole entry of one row, then that the shortcut kindOf() gives the same kind as the
// entry.
void TestActionRegistry::kindsAndFlags()
{
    QFETCH(QString, identifier);
    QFETCH(ActionKind, kind);
    QFETCH(ActionFlags, flags);
    QFETCH(CatalogueOffer, offer);

    // entryOf() gives a reference for every row, including the identifiers without an entry of
    // their own, so there is no null to check here.
    const ActionEntry& entry = entryOf(identifier);
    QCOMPARE(entry.kind, kind);
    // The flags a row does not name are off, except the two that only say how the table reads the row.
    QCOMPARE(entry.flags & ~(ActionFlag::Prefix | ActionFlag::PredefinedHotkey), flags);
    // Compared by itself, because the offer does not follow from the kind: two Hotkey rows above
    // have different offers.
    QCOMPARE(entry.offer, offer);
    QCOMPARE(kindOf(identifier), kind);
}

// Sets the two ways of looking up against each other: kindOf() and hasFlag() accept an identifier
// that merely begins like a family, while exactEntryOf() finds only one that is listed as it
// stands.
void TestActionRegistry::familiesAreReadByTheirBeginningButOfferedOnlyWhenListed()
{
    // A predefined hotkey the catalogue has never listed is still a hotkey with the catalogue's fields...
    const QString unlisted = QStringLiteral("com.corvel.vantor.hotkey.browser.history");
    // No row of its own exists for this identifier, so the kind can come only from the family's
    // beginning.
    QCOMPARE(kindOf(unlisted), ActionKind::Hotkey);
    QVERIFY(hasFlag(unlisted, ActionFlag::PredefinedHotkey));
    // ...but the catalogue offers only what it lists.
    QVERIFY(!exactEntryOf(unlisted));
    // The counterpart from the same family: without it, an exactEntryOf() that never found
    // anything would pass the check above.
    QVERIFY(exactEntryOf(QStringLiteral("com.corvel.vantor.hotkey.browser.back")));

    // The device keyboard has a family too, so this identifier and the listed system.super.hotkey
    // give the same kind.
    QCOMPARE(kindOf(QStringLiteral("com.corvel.vantor.super.hotkey.copy")), ActionKind::HardwareHotkey);
    // This family begins with another vendor part than the rest, so a check for the
    // com.corvel.vantor beginning alone would miss it.
    const QString knob = QStringLiteral("com.quenby.vantor.knob.hotkey.zoom");
    QCOMPARE(kindOf(knob), ActionKind::Hotkey);
    QVERIFY(hasFlag(knob, ActionFlag::KnobHotkey));
    // The software hotkey is a listed action, no family: its longer neighbours are plugins'.
    QCOMPARE(kindOf(QStringLiteral("com.corvel.vantor.system.hotkeyExtra")), ActionKind::Plugin);
    // The flag marks the predefined hotkeys only; the hotkey the user sets up is of the same kind
    // but must not carry it.
    QVERIFY(!hasFlag(QStringLiteral("com.corvel.vantor.system.hotkey"), ActionFlag::PredefinedHotkey));
}

// Walks the whole table for rules that hold for each row, then checks the lookups in the other
// direction, from a kind to an identifier and from an identifier to its group and short form.
void TestActionRegistry::identifiersAreListedOnceAndFoundByKind()
{
    QSet<QString> seen;
    for (const ActionEntry& entry : entries()) {
        // A second row with the same identifier could contradict the first, and a lookup could
        // give only one of them. The message names the offending identifier.
        QVERIFY2(!seen.contains(entry.identifier), qPrintable(entry.identifier));
        seen.insert(entry.identifier);
        // Plugin is the answer for identifiers the table does not know, so no listed row may claim
        // it.
        QVERIFY2(entry.kind != ActionKind::Plugin, qPrintable(entry.identifier));
    }
    // Several identifiers can share a kind, so the way back has to settle on one. Text, for
    // instance, is also the kind of hardware.system.password, yet system.text is the one returned.
    QCOMPARE(identifierOf(ActionKind::Hotkey), QStringLiteral("com.corvel.vantor.system.hotkey"));
    QCOMPARE(identifierOf(ActionKind::Text), QStringLiteral("com.corvel.vantor.system.text"));
    // No single identifier stands for the plugins' actions, so the result is empty. The comparison
    // treats a null and an empty string as equal.
    QCOMPARE(identifierOf(ActionKind::Plugin), QString());
    // The inspector's hotkey page and the tile's pictures compare with the first identifier of these kinds.
    QCOMPARE(identifierOf(ActionKind::HardwareHotkey), QStringLiteral("com.corvel.vantor.system.super.hotkey"));
    QCOMPARE(identifierOf(ActionKind::Multimedia), QStringLiteral("com.corvel.vantor.system.multimedia"));
    QCOMPARE(identifierOf(ActionKind::SystemVolume), QStringLiteral("com.corvel.vantor.system.volume"));

    // The group comes from the part after the vendor beginning, whatever the kind: this identifier
    // is a KnobVolume.
    QCOMPARE(groupOf(QStringLiteral("com.corvel.vantor.touchbar.volume")), ActionGroup::TouchBar);
    QCOMPARE(groupOf(QStringLiteral("com.corvel.vantor.page.goto")), ActionGroup::Page);
    QCOMPARE(groupOf(QStringLiteral("com.corvel.vantor.profile.rotate")), ActionGroup::Profile);
    // The whole part has to match: "pages" starts with "page" but belongs to no page action, so it
    // falls to Other.
    QCOMPARE(groupOf(QStringLiteral("com.corvel.vantor.pages")), ActionGroup::Other);
    // The short form drops "com.corvel.vantor." and fromShortForm() puts it back, so the two undo
    // each other for these identifiers. One from another vendor stays as it is, as the last line
    // shows.
    QCOMPARE(shortForm(QStringLiteral("com.corvel.vantor.system.open")), QStringLiteral("system.open"));
    QCOMPARE(fromShortForm(QStringLiteral("system.open")), QStringLiteral("com.corvel.vantor.system.open"));
    QCOMPARE(shortForm(QStringLiteral("com.example.open")), QStringLiteral("com.example.open"));
}

// The roundTrip column says whether the name can be had back from the controller. That fails for
// Other, which stands for more than one name.
void TestActionRegistry::controllers_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Controller>("controller");
    QTest::addColumn<bool>("roundTrip");

    QTest::newRow("keypad") << "Keypad" << Controller::Keypad << true;
    QTest::newRow("knob") << "Knob" << Controller::Knob << true;
    QTest::newRow("information") << "Information" << Controller::Information << true;
    QTest::newRow("secondary screen") << "SecondaryScreen" << Controller::SecondaryScreen << true;
    // The one name here that differs from its enumerator, so the names cannot be made from the
    // enumerators.
    QTest::newRow("hardware button") << "btn" << Controller::Button << true;
    // Differs from the listed "Knob" only in its first letter and must not be taken for it.
    QTest::newRow("case matters") << "knob" << Controller::Other << false;
    QTest::newRow("empty") << "" << Controller::Other << false;
}

// Reads a name into a controller, asks the same through isController(), and turns the controller
// back into a name.
void TestActionRegistry::controllers()
{
    QFETCH(QString, name);
    QFETCH(Controller, controller);
    QFETCH(bool, roundTrip);

    QCOMPARE(controllerOf(name), controller);
    // Must hold for Other too: a name that is not known counts as Other, not as no controller at
    // all.
    QCOMPARE(isController(name, controller), true);
    if (roundTrip)
        QCOMPARE(controllerName(controller), name);
    else
        QVERIFY(controllerName(controller).isEmpty());
}

// builtIn is what dispatchKeyPress() must return, and calls is what the host must have recorded.
// False goes with an empty list: the press is left to the plugin. True with an empty list is
// possible as well, for a built-in action that finds nothing to do.
void TestActionRegistry::keyPressReachesTheHost_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<Press>("press");
    QTest::addColumn<QJsonObject>("settings");
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<QStringList>("calls");

    // Rows whose action needs no settings pass this empty object.
    const QJsonObject none;
    QTest::newRow("back") << "com.corvel.vantor.profile.backtoparent" << Press::Down << none << true
                          << QStringList {"parent"};
    QTest::newRow("folder") << "com.corvel.vantor.profile.openchild" << Press::Whole << none << true
                            << QStringList {"child"};
    QTest::newRow("rotate") << "com.corvel.vantor.profile.rotate" << Press::Down << none << true
                            << QStringList {"rotate"};
    QTest::newRow("previous page") << "com.corvel.vantor.page.previous" << Press::Down << none << true
                                   << QStringList {"previousPage"};
    QTest::newRow("next page") << "com.corvel.vantor.page.next" << Press::Down << none << true
                               << QStringList {"nextPage"};
    QTest::newRow("chosen page") << "com.corvel.vantor.page.goto" << Press::Down << none << true
                                 << QStringList {"chosenPage"};
    // A whole press must arrive as a whole press, hence the 2, so that the host can tell it from a
    // key that is still held.
    QTest::newRow("hotkey keeps the press")
        << "com.corvel.vantor.system.hotkey" << Press::Whole << none << true << QStringList {"hotkey2"};
    QTest::newRow("predefined hotkey") << "com.corvel.vantor.hotkey.browser.back" << Press::Down << none << true
                                       << QStringList {"hotkey0"};
    // Goes the way of the hotkeys, not that of the other obsstudio identifiers: the kind decides,
    // not the beginning.
    QTest::newRow("obs shortcut") << "com.corvel.vantor.obsstudio.shortcutup" << Press::Down << none << true
                                  << QStringList {"hotkey0"};
    QTest::newRow("hotkey switch") << "com.corvel.vantor.system.hotkeySwitch" << Press::Down << none << true
                                   << QStringList {"hotkeySwitch"};
    // A family member that is recognised by its beginning reaches the device keyboard's hotkey,
    // not the software one.
    QTest::newRow("device keyboard") << "com.corvel.vantor.super.hotkey.copy" << Press::Down << none << true
                                     << QStringList {"hardware0"};
    // With useCopyAndPaste set the text goes to the host's pasteText(), which here only writes it
    // down, so nothing is pasted on the desktop.
    QTest::newRow("pasted password") << "com.corvel.vantor.system.password" << Press::Down
                                     << QJsonObject {{"pastedText", "secret"}, {"useCopyAndPaste", true}} << true
                                     << QStringList {"paste:secret"};
    QTest::newRow("stop audio") << "com.corvel.vantor.soundboard.stopaudioplay" << Press::Down << none << true
                                << QStringList {"stop"};
    // The path names no file, so neither playSound() nor stopSound() may be called. The press
    // still counts as handled and must not go on to a plugin.
    QTest::newRow("missing sound file") << "com.corvel.vantor.soundboard.playaudio" << Press::Down
                                        << QJsonObject {{"path", "/nonexistent/a.mp3"}} << true << QStringList {};
    // Sent as a release to show that the press is passed through unchanged: the word ends in 1.
    QTest::newRow("routine") << "com.corvel.vantor.multiactions.routine" << Press::Up << none << true
                             << QStringList {"multi1"};
    QTest::newRow("random does nothing") << "com.corvel.vantor.multiactions.random" << Press::Down << none << true
                                         << QStringList {};
    // The host gives a null device, so there is nothing to set, but the action remains built in.
    QTest::newRow("brightness without device")
        << "com.corvel.vantor.device.brightness" << Press::Down << none << true << QStringList {};
    // The private plugin gets the full identifier, not the short form.
    QTest::newRow("obs") << "com.corvel.vantor.obsstudio.record" << Press::Down << none << true
                         << QStringList {"private:com.corvel.vantor.obsstudio.record"};
    QTest::newRow("chat") << "com.corvel.vantor.youtube.chatmessage" << Press::Down
                          << QJsonObject {{"chatmessage", "hi"}} << true << QStringList {"chat:hi"};
    QTest::newRow("viewers") << "com.corvel.vantor.youtube.viewers" << Press::Down << none << true
                             << QStringList {"viewers"};
    // Having a kind of its own does not make an action built in: this row and the next two have
    // entries or families in the registry, yet the dispatch returns false for them.
    QTest::newRow("page change is the plugin's")
        << "com.corvel.vantor.page.change" << Press::Down << none << false << QStringList {};
    QTest::newRow("knob volume is the plugin's")
        << "com.corvel.vantor.touchbar.volume" << Press::Down << none << false << QStringList {};
    QTest::newRow("quick control is the plugin's")
        << "com.corvel.vantor.quickcontrol.sleep" << Press::Down << none << false << QStringList {};
    QTest::newRow("plugin") << "com.example.counter.action" << Press::Down << none << false << QStringList {};
}

// Runs one press of a row through the dispatch and compares both the answer and the recorded
// calls.
void TestActionRegistry::keyPressReachesTheHost()
{
    QFETCH(QString, identifier);
    QFETCH(Press, press);
    QFETCH(QJsonObject, settings);
    QFETCH(bool, builtIn);
    QFETCH(QStringList, calls);

    // A new host for each row, so no call from an earlier row is left in the list.
    RecordingHost host;
    host.identifier = identifier;
    host.settings = settings;
    // The dispatch has to run before the list is read; the call fills host.calls as a side effect.
    QCOMPARE(dispatchKeyPress(host, press), builtIn);
    QCOMPARE(host.calls, calls);
}

// There is no press column, because dispatchKeyRelease() takes only the host. The words the host
// records end in 1, the number of Press::Up.
void TestActionRegistry::keyRelease_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("hotkey") << "com.corvel.vantor.system.hotkey" << true << QStringList {"hotkey1"};
    // A knob hotkey found by its beginning is released like the listed one.
    QTest::newRow("knob hotkey") << "com.quenby.vantor.knob.hotkey.zoom" << true << QStringList {"hotkey1"};
    QTest::newRow("device keyboard") << "com.corvel.vantor.system.super.hotkey" << true << QStringList {"hardware1"};
    QTest::newRow("routine") << "com.corvel.vantor.multiactions.routine" << true << QStringList {"multi1"};
    // Built in on the press but not on the release: the press table expects true for this
    // identifier, this one false. The hotkey switch below behaves the same way.
    QTest::newRow("folder is the plugin's") << "com.corvel.vantor.profile.openchild" << false << QStringList {};
    QTest::newRow("hotkey switch is the plugin's")
        << "com.corvel.vantor.system.hotkeySwitch" << false << QStringList {};
}

// The settings stay empty here, so the release has to be routed by the identifier alone.
void TestActionRegistry::keyRelease()
{
    QFETCH(QString, identifier);
    QFETCH(bool, builtIn);
    QFETCH(QStringList, calls);

    RecordingHost host;
    host.identifier = identifier;
    QCOMPARE(dispatchKeyRelease(host), builtIn);
    QCOMPARE(host.calls, calls);
}

// Runs without a GUI application, which is enough because the host only records. The moc file is
// included below because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestActionRegistry)
#include "tst_actionregistry.moc"
