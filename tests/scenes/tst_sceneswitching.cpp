/*
 * Raises switching requests on the scene panel, for the current device and for another one, and
 * checks which scene, if any, comes out of its selection signal. Each test fills the profile
 * manager with scenes and stores one as the model's current scene, then builds the panel, attaches
 * a signal spy and makes its requests. That order matters: the scene buttons exist right after
 * construction, and the spy counts only what the requests raise. The manager, the stored
 * configuration and the panel are shared, so they are reset around every test and data row.
 */
#include "platform/profileinformation.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenefixture.h"
#include "support/testenvironment.h"
#include "widgets/vtradiobutton.h"

#include <QSignalSpy>
#include <QTest>

using vt::test::SceneHost;

namespace {

// init() saves this model as the current device, so a request with this key is about the list the
// panel shows. The other key is not saved as current, which makes its requests go to a device the
// panel does not show.
const QString kCurrentModel = QStringLiteral("Vantor[L714V2]");
const QString kOtherModel = QStringLiteral("Velk-RV50");

// Scenes named by letter: "A" has the identifier "A.vtProfile" and the folder "/scenes/A.vtProfile". A "*" after the
// letter binds the scene as the device's default.
QList<ProfileInformation> scenes(const QString& modelKey, const QStringList& letters)
{
    QList<ProfileInformation> list;
    // Each name is taken by value because the marker is cut out of it below. "S2*" gives the
    // identifier "S2.vtProfile" and the name "S2", with "*" as the last argument; plain "S2" gives
    // the same with an empty last argument.
    for (QString letter : letters) {
        // The marker has to be read before the next line removes it, or no scene would be bound as
        // default.
        const bool isDefault = letter.endsWith(QLatin1Char('*'));
        letter.remove(QLatin1Char('*'));
        list.append(ProfileInformation(letter + QStringLiteral(".vtProfile"),
            QStringLiteral("/scenes/%1.vtProfile").arg(letter), modelKey, letter,
            isDefault ? QStringLiteral("*") : QString()));
    }
    return list;
}

} // namespace

// Qt Test runs init() and cleanup() around every row of switching_data() too, so no row sees the
// scenes or the panel of the one before.
class TstSceneSwitching : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    void init();
    void cleanup();

    void switching_data();
    void switching();
    void clicks();
    void switchedSceneIsWhereTheNextRequestStarts();

private:
    // Lives as long as the test object, across the test functions, so a panel left in it would
    // reach the next test; cleanup() empties it.
    SceneHost m_host;
};

void TstSceneSwitching::init()
{
    // Both are set before a test inserts anything: scenes left from an earlier row would change
    // what next and previous land on.
    SceneHost::clearStoredScenes();
    Utilities::saveCurrentDevice(kCurrentModel);
}

void TstSceneSwitching::cleanup()
{
    // The panel goes first, so that it is not left standing on a profile manager that has been
    // released.
    m_host.panel.reset();
    VTProfileManager::release();
}

void TstSceneSwitching::switching_data()
{
    // The letters are the model's scenes in list order, "current" is the one stored as current,
    // and "value" is read for the "value" request alone. An empty "expected" means that no
    // selection may be raised.
    QTest::addColumn<bool>("currentDevice");
    QTest::addColumn<QStringList>("letters");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    const QStringList three {"S1", "S2", "S3"};
    // The rows inside the loop are the rules that hold for both kinds of device; those after it
    // hold for one kind only.
    for (const bool current : {true, false}) {
        const char* device = current ? "current device" : "other device";
        // The device goes into the row name because two rows would otherwise share each name. The
        // temporary string lives until the end of the statement, which is long enough, as newRow
        // copies the name.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(device), QLatin1String(name))));
        };
        // S3 is the last of three, so the step after it goes round to the first.
        row("next wraps to the first") << current << three << "S3"
                                       << "next"
                                       << ""
                                       << "S1";
        row("previous") << current << three << "S3"
                        << "previous"
                        << ""
                        << "S2";
        row("previous wraps to the last") << current << three << "S1"
                                          << "previous"
                                          << ""
                                          << "S3";
        row("next from the middle") << current << three << "S2"
                                    << "next"
                                    << ""
                                    << "S3";
        // With one scene, a step in either direction leads back to the current one, and that is
        // not raised again.
        row("single scene: next") << current << QStringList {"S1"} << "S1"
                                  << "next"
                                  << ""
                                  << "";
        row("single scene: previous") << current << QStringList {"S1"} << "S1"
                                      << "previous"
                                      << ""
                                      << "";
        // The bound scene exists, but it is the current one already, so the request has nothing to
        // change.
        row("single bound scene: default") << current << QStringList {"S1*"} << "S1"
                                           << "default"
                                           << ""
                                           << "";
        // "Gone" is stored as the current scene without being in the list. Next and previous then
        // have no position to count from and raise nothing, rather than starting at an end of the
        // list.
        row("current scene not listed: next") << current << three << "Gone"
                                              << "next"
                                              << ""
                                              << "";
        row("current scene not listed: previous") << current << three << "Gone"
                                                  << "previous"
                                                  << ""
                                                  << "";
        row("value names a scene") << current << three << "S1"
                                   << "value"
                                   << "S3"
                                   << "S3";
        // "Str" is not a full name, but "Streaming" begins with it, and that is enough for a
        // match.
        row("value is a prefix") << current << QStringList {"S1", "Streaming", "S3"} << "S1"
                                 << "value"
                                 << "Str"
                                 << "Streaming";
        // An empty text is the beginning of every name, yet the request counts as a plain step,
        // here from S1 to S2.
        row("empty value is next") << current << three << "S1"
                                   << "value"
                                   << ""
                                   << "S2";
        // No scene name begins with this word, so it acts as a command: the step back from S1
        // wraps to S3.
        row("PreviousScene is previous") << current << three << "S1"
                                         << "value"
                                         << "PreviousScene"
                                         << "S3";
        // The command word has to match in full. With one more character it is an unknown name and
        // leads forward to S2, where the command would have given S3.
        row("PreviousScene with more characters is next") << current << three << "S1"
                                                          << "value"
                                                          << "PreviousScenes"
                                                          << "S2";
        // The command word is compared with its case, so this too is an unknown name and steps
        // forward.
        row("PreviousScene in another case is next") << current << three << "S1"
                                                     << "value"
                                                     << "previousscene"
                                                     << "S2";
        row("a scene named after PreviousScene wins")
            << current << QStringList {"S1", "PreviousSceneBoard", "S3"} << "S3"
            << "value"
            << "PreviousScene"
            << "PreviousSceneBoard";
        // A name that matches nothing does not end the request; it becomes a step forward, from S2
        // to S3.
        row("value naming a deleted scene is next") << current << three << "S2"
                                                    << "value"
                                                    << "Deleted"
                                                    << "S3";
        // The star on S2 decides, not the position in the list; the current S1 only has to be a
        // different scene.
        row("default scene") << current << QStringList {"S1", "S2*", "S3"} << "S1"
                             << "default"
                             << ""
                             << "S2";
        // Default does not fall back to a step as an unknown value does: with no bound scene
        // nothing is raised.
        row("default without a bound scene") << current << three << "S1"
                                             << "default"
                                             << ""
                                             << "";
    }
    // The panel's own list decides for the current device: the current scene is already shown, nothing to raise.
    QTest::newRow("current device: value of the current scene") << true << three << "S2"
                                                                << "value"
                                                                << "S2"
                                                                << "";
    QTest::newRow("current device: default already current") << true << QStringList {"S1", "S2*"} << "S2"
                                                             << "default"
                                                             << ""
                                                             << "";
    // Another device never gets its current scene again, and is not searched with fewer than two scenes.
    QTest::newRow("other device: default skips the current bound scene")
        << false << QStringList {"S1*", "S2", "S3*"} << "S1"
        << "default"
        << ""
        << "S3";
    QTest::newRow("other device: value with one scene falls through to next") << false << QStringList {"S1"} << "S1"
                                                                              << "value"
                                                                              << "S1"
                                                                              << "";
}

void TstSceneSwitching::switching()
{
    // The names and types here have to agree with the columns added in switching_data(), since the
    // values are looked up by name when the test runs.
    QFETCH(bool, currentDevice);
    QFETCH(QStringList, letters);
    QFETCH(QString, current);
    QFETCH(QString, request);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    const QString modelKey = currentDevice ? kCurrentModel : kOtherModel;
    VTProfileManager* store = VTProfileManager::instance();
    for (const ProfileInformation& entry : scenes(modelKey, letters))
        store->insertManifestProfileName(entry);
    // Every model has a scene list; the panel shows the current device's.
    if (!currentDevice) {
        // These two scenes differ in name from those of the other model, so the check at the end
        // can tell whether the panel still stands on its own list.
        for (const ProfileInformation& entry : scenes(kCurrentModel, {"C1", "C2"}))
            store->insertManifestProfileName(entry);
        Utilities::saveDeviceConfig(
            kCurrentModel, QStringLiteral("C1.vtProfile"), QStringLiteral("/scenes/C1.vtProfile"));
    }
    // Built from the name alone, so it also works for "Gone", which was not inserted. The entry is
    // copied out before the temporary list goes away.
    const ProfileInformation currentEntry = scenes(modelKey, {current}).first();
    Utilities::saveDeviceConfig(modelKey, currentEntry.profileID, currentEntry.folderPath);
    // The scenes and the current scene have to be stored by now, because the panel takes them up
    // when it is built.
    m_host.panel = std::make_unique<VTDeviceProfileManageWidget>();
    // Attached after construction, so that anything raised while the panel fills itself is not
    // counted as an answer to the request.
    QSignalSpy selected(m_host.panel.get(), &VTDeviceProfileManageWidget::sigSelectProfile);

    if (request == QLatin1String("next"))
        m_host.panel->onSwitchToNextProfile(modelKey);
    else if (request == QLatin1String("previous"))
        m_host.panel->onSwitchToPreviousProfile(modelKey);
    else if (request == QLatin1String("default"))
        m_host.panel->onSwitchToDefaultProfile(modelKey);
    else
        m_host.panel->onSwitchProfile(modelKey, value);

    // A row that expects nothing ends here, as there is no chosen scene to look at.
    if (expected.isEmpty()) {
        QCOMPARE(selected.count(), 0);
        return;
    }
    // Exactly one selection per request. A failed comparison leaves the function, so the first
    // entry below is read only when there is one.
    QCOMPARE(selected.count(), 1);
    // The spy keeps signal arguments as variants: the first index is the emission, the second the
    // argument.
    const ProfileInformation chosen = selected.at(0).at(0).value<ProfileInformation>();
    QCOMPARE(chosen.profileID, expected + QStringLiteral(".vtProfile"));
    QCOMPARE(chosen.deviceUUID, modelKey);
    // For the current device the panel has to follow its own signal: the checked button must stand
    // for the very scene that was raised.
    if (currentDevice) {
        QVERIFY(m_host.panel->currentButton());
        QVERIFY(m_host.panel->currentButton()->isChecked());
        QCOMPARE(m_host.panel->entryOf(m_host.panel->currentButton()), chosen);
    } else {
        // Another device's request leaves the panel's list alone.
        QCOMPARE(m_host.panel->entryOf(m_host.panel->currentButton()).profileID, QStringLiteral("C1.vtProfile"));
    }
}

void TstSceneSwitching::clicks()
{
    VTProfileManager* store = VTProfileManager::instance();
    for (const ProfileInformation& entry : scenes(kCurrentModel, {"S1", "S2"}))
        store->insertManifestProfileName(entry);
    Utilities::saveDeviceConfig(kCurrentModel, QStringLiteral("S1.vtProfile"), QStringLiteral("/scenes/S1.vtProfile"));
    m_host.panel = std::make_unique<VTDeviceProfileManageWidget>();
    QSignalSpy selected(m_host.panel.get(), &VTDeviceProfileManageWidget::sigSelectProfile);
    // The buttons follow the order in which the scenes were inserted, so index 0 is S1, the
    // current scene, and index 1 is S2.
    const QList<VTRadioButton*> buttons = m_host.panel->sceneButtons();

    // Three requests that must stay silent: a click on the current scene, the handler called
    // directly with the same button, and the handler called with no button.
    buttons.at(0)->click();
    m_host.panel->onClickProfileItem(buttons.at(0));
    m_host.panel->onClickProfileItem(nullptr);
    QCOMPARE(selected.count(), 0);
    buttons.at(1)->click();
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).value<ProfileInformation>().profileID, QStringLiteral("S2.vtProfile"));
    // S1 is no longer current after the click on S2, so the same call that was silent above now
    // raises a selection. No mouse click is involved, so the handler itself has to check the
    // button.
    m_host.panel->onClickProfileItem(buttons.at(0));
    QCOMPARE(selected.count(), 2);
    QVERIFY(buttons.at(0)->isChecked());
    // Leaves the count at two: this call does not raise a scene selection.
    m_host.panel->onSwitchToDefaultTheme();
    QCOMPARE(selected.count(), 2);
}

void TstSceneSwitching::switchedSceneIsWhereTheNextRequestStarts()
{
    // A scene reached through the panel is stored as the model's current scene by the host, so the next request
    // starts from it: three next presses go round the list once.
    for (int i = 0; i < 3; ++i)
        SceneHost::createScene(kCurrentModel);
    // The entries are read back instead of being assumed, so the test depends on the list order
    // and not on the identifiers that new scenes are given.
    const QList<ProfileInformation> entries
        = VTProfileManager::instance()->getManifestProfileNameList().value(kCurrentModel);
    Utilities::saveDeviceConfig(kCurrentModel, entries.at(0).profileID, entries.at(0).folderPath);
    // This panel comes from the host instead of being built directly as in the other tests,
    // because each selection has to be stored before the next request.
    m_host.makePanel();
    QSignalSpy selected(m_host.panel.get(), &VTDeviceProfileManageWidget::sigSelectProfile);
    QStringList visited;
    for (int i = 0; i < 3; ++i) {
        m_host.panel->onSwitchToNextProfile(kCurrentModel);
        QString name;
        QString path;
        // Both strings are filled by the call. Only the name is kept, and it is read after every
        // step, so a selection that was raised but not stored would show up as a repeated name.
        Utilities::getDeviceConfig(kCurrentModel, name, path);
        visited.append(name);
    }
    // Starting from entry 0, the three steps land on entries 1, 2 and 0.
    QCOMPARE(visited, QStringList({entries.at(1).profileID, entries.at(2).profileID, entries.at(0).profileID}));
    QCOMPARE(selected.count(), 3);
}

// The class is declared in this source file, so the moc output has to be included after it for its
// signal and slot tables to be built.
QTEST_MAIN(TstSceneSwitching)
#include "tst_sceneswitching.moc"
