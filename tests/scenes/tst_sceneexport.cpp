/*
 * Checks how scenes leave the store as archive files and come back: which file name a scene gets,
 * where single and multiple exports land, when an existing file may be replaced and how refused
 * imports are reported. Apart from the plain name mapping, a test fills an emptied store, builds
 * the editor on it with makeEditor and queues dialog answers before it triggers a slot. Hooks set
 * in init take the place of the file and message boxes; they hand out the queued answers and
 * record what was asked. Results arrive as signals of the shared VTProfileManager, so tests wait
 * for those before they look at the disk.
 */
#include "editions/vtcoreconfiguration.h"
#include "platform/dialogs/custommessagebox.h"
#include "platform/dialogs/filedialogs.h"
#include "profiles/utilities.h"
#include "scenefixture.h"
#include "scenes/sceneexporttargets.h"
#include "scenes/vtprofileeditor.h"
#include "scenes/vtprofilelistwidget.h"
#include "support/testenvironment.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using vt::test::SceneHost;

namespace {

// Scenes are created for this model, the editor is opened on it, and an imported entry has to name
// it again.
const QString kModel = QStringLiteral("Vantor[L714V2]");

// A file that cannot be opened gives the same empty array as an empty file, so the checks compare
// with known, non-empty bytes.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns false on a short write as well as on a failed open, so callers can wrap it in QVERIFY.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    // QFile creates a file but not its folders, and the picture test writes into an Images folder
    // that may not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing or unparsable manifest comes back as an empty object, not as an error; lookups in it
// then yield undefined values.
QJsonObject manifestOf(const QString& folderPath)
{
    return QJsonDocument::fromJson(readBytes(folderPath + QStringLiteral("/manifest.json"))).object();
}

} // namespace

// Qt Test runs init and cleanup around each test function and, where there is a _data partner,
// around each of its rows. No row therefore sees the scenes or files of the row before.
class TstSceneExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    void init();
    void cleanup();

    void fileNames_data();
    void fileNames();
    void exportTargets_data();
    void exportTargets();
    void editionSuffixes_data();
    void editionSuffixes();
    void exportedArchiveImportsAsTheSameScene();
    void existingFilesAreReplacedOnlyWhenAllowed();
    void refusedImportsAreNamed();

private:
    void makeEditor(const QStringList& names);
    // Answers the editor's dialogs in turn; an empty answer is a cancel.
    void answerDialogs(const QList<QStringList>& answers);
    // Runs the request and waits until the store has reported that many exports, each of them
    // successful.
    void exportAndWait(const std::function<void()>& request, int archives);

    std::unique_ptr<VTProfileEditor> m_editor;
    // The scenes in the order of the names given to makeEditor, with their names already updated.
    QList<ProfileInformation> m_scenes;
    // What the editor asked of the file dialogs, oldest first; tests read the proposed path,
    // filter and kind from here.
    QList<FileDialogs::Request> m_requests;
    // One inner list per dialog, holding the paths chosen in it: {{a, b}} is one dialog with two
    // files, {{a}, {b}} two dialogs with one file each.
    QList<QStringList> m_answers;
    // Texts of the message boxes answered by the hook from init. A hook set by a test itself does
    // not add to them.
    QStringList m_messages;
    // Replaced in init, which deletes the folder of the test before together with its contents.
    std::unique_ptr<QTemporaryDir> m_out;
};

void TstSceneExport::init()
{
    SceneHost::clearStoredScenes();
    Utilities::saveCurrentDevice(kModel);
    m_out = std::make_unique<QTemporaryDir>();
    m_requests.clear();
    m_messages.clear();
    // Once the queue is empty, further dialogs count as cancelled, so a test that queues nothing
    // can still inspect the request.
    FileDialogs::setAnswerHook([this](const FileDialogs::Request& request) {
        m_requests.append(request);
        return m_answers.isEmpty() ? QStringList() : m_answers.takeFirst();
    });
    CustomMessageBox::setAnswerHook([this](const CustomMessageBox::Request& request) {
        m_messages.append(request.text);
        // No is the default answer, so an overwrite is declined unless a test installs its own
        // hook.
        return QMessageBox::No;
    });
}

void TstSceneExport::cleanup()
{
    // The hooks capture this test object, so they are taken out before anything else is torn down.
    CustomMessageBox::setAnswerHook({});
    FileDialogs::setAnswerHook({});
    // The editor goes before the store is released, because it works on that shared instance.
    m_editor.reset();
    VTProfileManager::release();
}

void TstSceneExport::makeEditor(const QStringList& names)
{
    m_scenes.clear();
    for (const QString& name : names) {
        // Scenes are created and named before the editor exists, so its list is filled from a
        // store that already holds the final names.
        ProfileInformation entry = SceneHost::createScene(kModel);
        entry.name = name;
        VTProfileManager::instance()->renameManifestProfileName(entry);
        m_scenes.append(entry);
    }
    m_editor = std::make_unique<VTProfileEditor>();
    m_editor->initProfileListWidget(kModel);
}

void TstSceneExport::answerDialogs(const QList<QStringList>& answers)
{
    // Replaces the queue instead of appending to it, so answers left over from an earlier step
    // cannot slip in.
    m_answers = answers;
}

void TstSceneExport::exportAndWait(const std::function<void()>& request, int archives)
{
    // The spy is connected before the request runs; an export reported during the call itself
    // would otherwise be missed.
    QSignalSpy exported(VTProfileManager::instance(), &VTProfileManager::sigExportProfile);
    request();
    // Keeps the event loop turning until the count fits or the time is up. A count of 1 for two
    // scenes means that one was skipped.
    QTRY_COMPARE(exported.count(), archives);
    // The second signal argument tells whether the export worked; the first is printed when it did
    // not.
    for (const QList<QVariant>& outcome : exported)
        QVERIFY2(outcome.at(1).toBool(), qPrintable(outcome.at(0).toString()));
}

void TstSceneExport::fileNames_data()
{
    QTest::addColumn<QString>("sceneName");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("plain") << "Work"
                           << "Work";
    // Separators turn into underscores while the dots stay: once the slashes are gone, ".." inside
    // a longer name no longer leads anywhere.
    QTest::newRow("separators") << "../../etc/passwd"
                                << ".._.._etc_passwd";
    QTest::newRow("backslashes") << "..\\up"
                                 << ".._up";
    // Names made up of dots alone mean folders to the file system, so here the dots have to go
    // too.
    QTest::newRow("parent folder") << ".."
                                   << "_";
    QTest::newRow("this folder") << "."
                                 << "_";
    QTest::newRow("empty") << ""
                           << "_";
    // The length of 6 is needed because the text holds a NUL, at which fromUtf8 would otherwise
    // stop. The bytes are a, NUL, b, newline, c and DEL, and each control becomes one underscore.
    QTest::newRow("NUL and controls") << QString::fromUtf8("a\0b\nc\x7f", 6) << "a_b_c_";
    QTest::newRow("blanks and other letters kept") << QString::fromUtf8(" 场景 1 ") << QString::fromUtf8(" 场景 1 ");
}

void TstSceneExport::fileNames()
{
    QFETCH(QString, sceneName);
    QFETCH(QString, fileName);
    QCOMPARE(SceneExportTargets::fileNameOf(sceneName), fileName);
}

void TstSceneExport::exportTargets_data()
{
    QTest::addColumn<QStringList>("names");
    // How: "current" (the list's menu), "selected" (the drop-down on the selected rows) or "all".
    QTest::addColumn<QString>("how");
    // Expected files stand in directory order, not scene order, as they are compared with a
    // listing sorted by name; Play therefore comes before Work.
    QTest::addColumn<QStringList>("files");

    QTest::newRow("the current scene") << QStringList {"Work", "Play"} << "current"
                                       << QStringList {"Work.vantorProfile"};
    QTest::newRow("one selected scene") << QStringList {"Work", "Play"} << "selected"
                                        << QStringList {"Work.vantorProfile"};
    // The number of expected files is also the number of rows selected: two files select rows 0
    // and 1, and Rest stays behind.
    QTest::newRow("several selected") << QStringList {"Work", "Play", "Rest"} << "selected"
                                      << QStringList {"Play.vantorProfile", "Work.vantorProfile"};
    QTest::newRow("all") << QStringList {"Work", "Play"} << "all"
                         << QStringList {"Play.vantorProfile", "Work.vantorProfile"};
    // Names that differ only in case count as equal, so the third scene gets (3) although it is
    // spelled "same". In the sorted listing "Same (2)" precedes "Same.", since a blank sorts
    // before a dot, and capitals precede small letters.
    QTest::newRow("equal names") << QStringList {"Same", "Same",
        "same"} << "all" << QStringList {"Same (2).vantorProfile", "Same.vantorProfile", "same (3).vantorProfile"};
    QTest::newRow("hostile names") << QStringList {"../escape", "..", "a/b"} << "all"
                                   << QStringList {".._escape.vantorProfile", "_.vantorProfile", "a_b.vantorProfile"};
    QTest::newRow("hostile single name") << QStringList {"../../escape"} << "current"
                                         << QStringList {".._.._escape.vantorProfile"};
}

void TstSceneExport::exportTargets()
{
    QFETCH(QStringList, names);
    QFETCH(QString, how);
    QFETCH(QStringList, files);
    makeEditor(names);
    // A subfolder of the temporary folder, so that a name which climbs out with "../" would land
    // beside it, where the last listing sees it.
    const QString folder = m_out->filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(folder));
    VTProfileListWidget* list = m_editor->profileList();
    list->setCurrentRow(0);

    if (how == QLatin1String("current")) {
        // The save dialog proposes the remembered folder and the safe name; the user takes it in the chosen folder.
        Utilities::saveSaveFilePath(folder);
        answerDialogs({{folder + QLatin1Char('/') + files.first()}});
        exportAndWait([this] { m_editor->onExportProfile(); }, 1);
        QCOMPARE(m_requests.first().kind, FileDialogs::Kind::SaveFile);
        // Both sides are cleaned because the remembered folder may end in a slash, which would
        // double the separator.
        QCOMPARE(QDir::cleanPath(m_requests.first().start), QDir::cleanPath(folder + QLatin1Char('/') + files.first()));
    } else {
        if (how == QLatin1String("selected")) {
            // Starts from an empty selection, so that exactly the rows chosen below are exported.
            list->clearSelection();
            for (int row = 0; row < files.size(); ++row)
                list->item(row)->setSelected(true);
        }
        // One selected scene is asked for as a file, while several, or "all", are asked for as a
        // folder; the queued answer has to be of the same kind.
        answerDialogs(files.size() == 1 && how == QLatin1String("selected")
                ? QList<QStringList> {{folder + QLatin1Char('/') + files.first()}}
                : QList<QStringList> {{folder}});
        // Entry 0 of the drop-down exports all scenes, entry 1 the selected ones.
        m_editor->exportComboBox()->setCurrentIndex(how == QLatin1String("all") ? 0 : 1);
        exportAndWait([this] { m_editor->onExportProfileComboBox(); }, files.size());
    }
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    // Nothing landed beside the chosen folder, and nothing half-done stays in it.
    QCOMPARE(QDir(m_out->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList {QStringLiteral("chosen")});
    QVERIFY(m_messages.isEmpty());
    // The folder is remembered with a trailing slash, for a chosen file as well as for a chosen
    // folder.
    QCOMPARE(Utilities::getSaveFilePath(), folder + QLatin1Char('/'));
}

void TstSceneExport::editionSuffixes_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("single");

    QTest::newRow("Corvel") << "Corvel"
                            << ".vantorProfile";
    QTest::newRow("VOSKAR_DECK") << "VOSKAR_DECK"
                                 << ".derozereveProfile";
}

void TstSceneExport::editionSuffixes()
{
    QFETCH(QString, edition);
    QFETCH(QString, single);
    // Set before the editor is built and kept until both exports are done, so each step runs under
    // the same edition.
    VTCoreConfiguration::setEditionFolderOverride(edition);
    makeEditor({"Work", "Play"});
    Utilities::saveSaveFilePath(m_out->path());
    m_editor->profileList()->setCurrentRow(0);

    // One scene: the edition's suffix, proposed and filtered for.
    m_editor->onExportProfile();
    QVERIFY(m_requests.last().start.endsWith(QStringLiteral("/Work") + single));
    QVERIFY(m_requests.last().filter.endsWith(QStringLiteral("(*") + single + QLatin1Char(')')));
    // Several into a folder: the common suffix in every edition.
    answerDialogs({{m_out->path()}});
    m_editor->exportComboBox()->setCurrentIndex(0);
    exportAndWait([this] { m_editor->onExportProfileComboBox(); }, 2);
    VTCoreConfiguration::setEditionFolderOverride({});
    QCOMPARE(QDir(m_out->path()).entryList(QDir::Files, QDir::Name),
        QStringList({"Play.vantorProfile", "Work.vantorProfile"}));
}

void TstSceneExport::exportedArchiveImportsAsTheSameScene()
{
    makeEditor({"Studio"});
    const ProfileInformation scene = m_scenes.first();
    ActionData open;
    open.coordinates = QStringLiteral("2,1");
    open.uuid = QStringLiteral("com.corvel.vantor.system.open");
    open.actionID = VTProfileManager::instance()->getTheUniqueActionID();
    open.settings = QJsonObject {{QStringLiteral("path"), QStringLiteral("/usr/bin/true")}};
    QVERIFY(VTProfileManager::instance()->onInsertAction(scene.profileID, scene.folderPath, open));
    // 18 is the full length of the literal: one byte \x89 and 17 characters. The bytes need not be
    // a real picture, only come back unchanged.
    const QByteArray picture = QByteArray("\x89PNG picture bytes", 18);
    QVERIFY(writeBytes(scene.folderPath + QStringLiteral("/Images/key.png"), picture));
    // Read after the action was inserted and before the scene is deleted, as the folder is gone
    // afterwards.
    const QJsonObject original = manifestOf(scene.folderPath);

    const QString archive = m_out->filePath(QStringLiteral("Studio.vantorProfile"));
    m_editor->profileList()->setCurrentRow(0);
    answerDialogs({{archive}});
    exportAndWait([this] { m_editor->onExportProfile(); }, 1);

    // The scene goes, as a confirmed removal does it, and comes back from the archive's bytes.
    VTProfileManager::instance()->removeManifestProfileName(scene);
    QVERIFY(VTProfileManager::instance()->deleteProfile(scene.profileID));
    // With the folder gone, whatever the import brings back must come from the archive.
    QVERIFY(!QFileInfo::exists(scene.folderPath));
    QSignalSpy imported(VTProfileManager::instance(), &VTProfileManager::sigImportProfile);
    answerDialogs({{archive}});
    m_editor->onImportProfile(QString());
    // wait() counts only signals that arrive while it runs, so this relies on the import finishing
    // after onImportProfile has returned.
    QVERIFY(imported.wait());
    QCOMPARE(m_requests.last().kind, FileDialogs::Kind::OpenFile);
    QCOMPARE(m_requests.last().filter, VTProfileEditor::archiveFilter());

    const auto entry = imported.first().at(1).value<ProfileInformation>();
    QCOMPARE(entry.deviceUUID, kModel);
    QCOMPARE(entry.name, QStringLiteral("Studio"));
    // Read from the folder the import reports, not from the old scene's path, since the two need
    // not be the same.
    const QJsonObject copy = manifestOf(entry.folderPath);
    const QJsonObject key = copy.value(QStringLiteral("Actions")).toObject().value(QStringLiteral("2,1")).toObject();
    const QJsonObject originalKey
        = original.value(QStringLiteral("Actions")).toObject().value(QStringLiteral("2,1")).toObject();
    QCOMPARE(key.value(QStringLiteral("UUID")), originalKey.value(QStringLiteral("UUID")));
    QCOMPARE(key.value(QStringLiteral("Settings")), originalKey.value(QStringLiteral("Settings")));
    QCOMPARE(readBytes(entry.folderPath + QStringLiteral("/Images/key.png")), picture);
    QVERIFY(m_messages.isEmpty());
}

void TstSceneExport::existingFilesAreReplacedOnlyWhenAllowed()
{
    makeEditor({"Work", "Play"});
    const QString folder = m_out->path();
    const QString work = folder + QStringLiteral("/Work.vantorProfile");
    QVERIFY(writeBytes(work, "the user's own file"));

    // Declined: the existing file stays as it was, the other scene is exported.
    answerDialogs({{folder}});
    m_editor->exportComboBox()->setCurrentIndex(0);
    // One archive, not two: the declined scene sends no export signal.
    exportAndWait([this] { m_editor->onExportProfileComboBox(); }, 1);
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().contains(QStringLiteral("Work.vantorProfile")));
    QCOMPARE(readBytes(work), QByteArray("the user's own file"));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Play.vantorProfile")));

    // Allowed: both are written anew.
    CustomMessageBox::setAnswerHook([](const CustomMessageBox::Request&) { return QMessageBox::Yes; });
    answerDialogs({{folder}});
    // By now both files exist, Play from the first round, so both have to be replaced.
    exportAndWait([this] { m_editor->onExportProfileComboBox(); }, 2);
    // ZIP archives begin with the letters PK, which the text written earlier does not.
    QVERIFY(readBytes(work).startsWith("PK"));
}

void TstSceneExport::refusedImportsAreNamed()
{
    makeEditor({"Work"});
    const QString folder = m_out->path();
    // Two kinds of unsuitable file: the right suffix with wrong contents is reported, another
    // suffix is passed over when a whole folder is imported.
    QVERIFY(writeBytes(folder + QStringLiteral("/broken.vantorProfile"), "not an archive"));
    QVERIFY(writeBytes(folder + QStringLiteral("/notes.txt"), "skipped without a word"));
    // Taken after makeEditor, so the folder of Work is part of the state that must stay unchanged.
    const QStringList before
        = QDir(Utilities::getVantorProfilePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QSignalSpy failed(VTProfileManager::instance(), &VTProfileManager::sigImportProfileFailed);
    answerDialogs({{folder}});
    // Entry 0 of the drop-down imports a folder, entry 1, used further down, single files.
    m_editor->importComboBox()->setCurrentIndex(0);
    m_editor->onImportProfileComboBox(QString());
    QVERIFY(failed.wait());
    // The message may follow the signal a little later, so its arrival is polled for.
    QTRY_COMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.first().contains(QStringLiteral("broken.vantorProfile")), qPrintable(m_messages.first()));
    QVERIFY(!m_messages.first().contains(QStringLiteral("notes.txt")));
    QCOMPARE(QDir(Utilities::getVantorProfilePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(Utilities::getOpenFilePath(), folder + QLatin1Char('/'));

    // Files chosen one by one that the store refuses at once are named as well.
    m_messages.clear();
    // One dialog with two chosen files. Unlike in the folder import, notes.txt was picked on
    // purpose here, so it must be named.
    answerDialogs({{folder + QStringLiteral("/notes.txt"), folder + QStringLiteral("/missing.vantorProfile")}});
    m_editor->importComboBox()->setCurrentIndex(1);
    m_editor->onImportProfileComboBox(QString());
    // Compared without waiting: the message is there when the call returns, and a single one names
    // both files.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().contains(QStringLiteral("notes.txt")));
    QVERIFY(m_messages.first().contains(QStringLiteral("missing.vantorProfile")));
}

// The class with Q_OBJECT lives in a .cpp file, so the output of moc is included below; without it
// the meta-object would be missing at link time.
QTEST_MAIN(TstSceneExport)
#include "tst_sceneexport.moc"
