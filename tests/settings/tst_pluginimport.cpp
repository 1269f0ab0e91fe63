// Plugin import from the settings window's Plugins page: archives and folders installed into the plugins folder (files
// checked on disk), the same-name question, refused archives, a full disk, the store-cache record, and the drop area.

#include "platform/dialogs/custommessagebox.h"
#include "profiles/utilities.h"
#include "profiles/vtstorecachehandler.h"
#include "settings/pluginimporter.h"
#include "settings/vtsetting.h"
#include "support/fullfilesystem.h"
#include "support/testarchive.h"
#include "support/testenvironment.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using vt::test::ArchiveEntry;
using vt::test::listTree;
using vt::test::readFile;
using vt::test::writeFile;

// Lets the enum travel through QVariant, which addColumn() and QFETCH need. The macro has to stand
// outside any namespace and before the first use.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

const QString kModel = QStringLiteral("Vantor[L714]");

QStringList recordedPlugins()
{
    QStringList names;
    // Collects the folder names recorded for the test's model, so the tests can tell an installed
    // plugin from one that was merely copied.
    for (const QJsonValue& entry : VTStoreCacheHandler::getDownloadedPluginsData(kModel))
        names.append(entry.toObject().value(QStringLiteral("fileName")).toString());
    return names;
}

} // namespace

class TestPluginImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void archiveImport_data();
    void archiveImport();
    void folderImportReplacesTheOldFolderWhole();
    void fullDiskRecordsNothing();
    void dropArea_data();
    void dropArea();

private:
    QString plugins() const { return m_plugins->path(); }
    void answerWith(QMessageBox::StandardButton answer);

    // Held by pointer so that init() can give each test new, empty folders; destroying the old
    // ones deletes their contents.
    std::unique_ptr<QTemporaryDir> m_plugins;
    std::unique_ptr<QTemporaryDir> m_sources;
    // The message boxes asked for since the last answerWith(), in order.
    QList<CustomMessageBox::Request> m_requests;
};

void TestPluginImport::initTestCase()
{
    vt::test::prepareTestEnvironment();
    Utilities::saveCurrentDevice(kModel);
}

void TestPluginImport::init()
{
    m_plugins = std::make_unique<QTemporaryDir>();
    m_sources = std::make_unique<QTemporaryDir>();
    QFile::remove(VTStoreCacheHandler::storeCacheFilePath());
    // Yes is the default answer; a test that needs another calls answerWith() again before
    // importing.
    answerWith(QMessageBox::Yes);
}

void TestPluginImport::cleanup()
{
    // The hook captures this object. QtTest runs cleanup() after failed tests too, so no hook
    // stays behind.
    CustomMessageBox::setAnswerHook({});
}

void TestPluginImport::answerWith(QMessageBox::StandardButton answer)
{
    // Clearing here starts the count of boxes afresh with each new answer.
    m_requests.clear();
    // The hook answers in place of the dialog and notes the request, so no test waits for somebody
    // to click.
    CustomMessageBox::setAnswerHook([this, answer](const CustomMessageBox::Request& request) {
        m_requests.append(request);
        return answer;
    });
}

void TestPluginImport::archiveImport_data()
{
    QTest::addColumn<QList<ArchiveEntry>>("entries");
    QTest::addColumn<bool>("oldFolder");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QStringList>("tree");

    const QList<ArchiveEntry> plugin {{"b.vtPlugin/manifest.json", "{\"new\":1}"}, {"b.vtPlugin/bin/main.js", "new"}};
    // The expected listing names folders as well as files, so a leftover empty folder would be
    // noticed.
    const QStringList installedTree {
        "b.vtPlugin", "b.vtPlugin/bin", "b.vtPlugin/bin/main.js", "b.vtPlugin/manifest.json"};
    const QStringList oldTree {"b.vtPlugin", "b.vtPlugin/manifest.json", "b.vtPlugin/old.js"};

    // The archive is named a.vtPlugin.zip throughout: what counts is the folder inside it.
    QTest::newRow("one plugin folder") << plugin << false << QMessageBox::Yes << true << installedTree;
    QTest::newRow("name clash, Yes replaces the old folder whole")
        << plugin << true << QMessageBox::Yes << true << installedTree;
    QTest::newRow("name clash, No keeps the old folder") << plugin << true << QMessageBox::No << false << oldTree;
    // NoButton stands for a box closed without a choice, and it must count as No.
    QTest::newRow("name clash, closed keeps the old folder")
        << plugin << true << QMessageBox::NoButton << false << oldTree;
    QTest::newRow("two folders") << (QList<ArchiveEntry>(plugin) << ArchiveEntry {"c.vtPlugin/manifest.json", "{}"})
                                 << false << QMessageBox::Yes << false << QStringList();
    QTest::newRow("a loose file beside the folder") << (QList<ArchiveEntry>(plugin) << ArchiveEntry {"readme.txt", "x"})
                                                    << false << QMessageBox::Yes << false << QStringList();
    QTest::newRow("folder without the suffix")
        << QList<ArchiveEntry> {{"b/manifest.json", "{}"}} << false << QMessageBox::Yes << false << QStringList();
    // The second entry begins with the right folder name, but its two steps up lead out of the
    // folder being unpacked. The whole archive is refused, including its harmless first entry.
    QTest::newRow("an entry leaving the folder")
        << QList<ArchiveEntry> {{"b.vtPlugin/manifest.json", "{}"}, {"b.vtPlugin/../../escaped.js", "x"}} << false
        << QMessageBox::Yes << false << QStringList();
    // The archive is refused before any question about the old folder, which must stay as it was.
    QTest::newRow("old folder, refused archive")
        << QList<ArchiveEntry> {{"b/manifest.json", "{}"}} << true << QMessageBox::Yes << false << oldTree;
}

void TestPluginImport::archiveImport()
{
    QFETCH(QList<ArchiveEntry>, entries);
    QFETCH(bool, oldFolder);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, installed);
    QFETCH(QStringList, tree);
    // old.js is not in the new archive, so it shows whether the old folder was replaced or merely
    // written over.
    if (oldFolder) {
        QVERIFY(writeFile(plugins() + "/b.vtPlugin/manifest.json", "{\"old\":1}"));
        QVERIFY(writeFile(plugins() + "/b.vtPlugin/old.js", "old"));
    }
    const QString archive = m_sources->filePath("a.vtPlugin.zip");
    QVERIFY(vt::test::writeArchive(archive, entries));
    answerWith(answer);

    PluginImporter importer(plugins());
    QSignalSpy loaded(&importer, &PluginImporter::pluginInstalled);
    QSignalSpy ended(&importer, &PluginImporter::importEnded);
    importer.importPlugin(archive);
    // wait() counts only signals that come after it begins, so an archive import must finish
    // through the event loop and not inside importPlugin().
    QVERIFY(ended.wait(10000));

    QCOMPARE(ended.first().first().toBool(), installed);
    QCOMPARE(listTree(plugins()), tree);
    QCOMPARE(loaded.count(), installed ? 1 : 0);
    QCOMPARE(recordedPlugins(), installed ? QStringList {"b.vtPlugin"} : QStringList());
    if (installed) {
        QCOMPARE(loaded.first(), (QVariantList {"b.vtPlugin", plugins()}));
        QCOMPARE(readFile(plugins() + "/b.vtPlugin/manifest.json"), QByteArray("{\"new\":1}"));
    }
    // The question comes only for a clash; a refused archive is reported.
    const bool asked = oldFolder && entries.first().name.startsWith("b.vtPlugin/");
    // At most one box comes in any row. A clash gives the question whatever the answer, a refused
    // archive gives the error, and a plain install gives none: 0 + 0. For the refused archive with
    // an old folder the name "b/" does not match, so the sum is 0 + 1.
    QCOMPARE(m_requests.size(), (asked ? 1 : 0) + (installed || asked ? 0 : 1));
    if (asked)
        QCOMPARE(m_requests.first().kind, CustomMessageBox::Kind::Question);
    if (!installed && !asked)
        QCOMPARE(m_requests.first().kind, CustomMessageBox::Kind::Error);
}

void TestPluginImport::folderImportReplacesTheOldFolderWhole()
{
    QVERIFY(writeFile(plugins() + "/c.vtPlugin/manifest.json", "old"));
    QVERIFY(writeFile(plugins() + "/c.vtPlugin/old.js", "old"));
    QVERIFY(writeFile(m_sources->filePath("c.vtPlugin/manifest.json"), "new"));
    QVERIFY(writeFile(m_sources->filePath("c.vtPlugin/main.js"), "new"));

    PluginImporter importer(plugins());
    QSignalSpy loaded(&importer, &PluginImporter::pluginInstalled);
    // Dropped folders may carry a trailing slash.
    importer.importPlugin(m_sources->filePath("c.vtPlugin") + "/");
    // Checked without waiting: a folder import finishes inside importPlugin(), unlike an archive.
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.first(), (QVariantList {"c.vtPlugin", plugins()}));
    QCOMPARE(listTree(plugins()), (QStringList {"c.vtPlugin", "c.vtPlugin/main.js", "c.vtPlugin/manifest.json"}));
    QCOMPARE(readFile(plugins() + "/c.vtPlugin/manifest.json"), QByteArray("new"));
    // The single box is the question about the old folder, answered with the default Yes.
    QCOMPARE(m_requests.size(), 1);
    QCOMPARE(recordedPlugins(), QStringList {"c.vtPlugin"});
    // The source stays as it was.
    QCOMPARE(
        listTree(m_sources->path()), (QStringList {"c.vtPlugin", "c.vtPlugin/main.js", "c.vtPlugin/manifest.json"}));
}

void TestPluginImport::fullDiskRecordsNothing()
{
    vt::test::FullFileSystem disk;
    QVERIFY(disk.isValid());
    const QString full = disk.filePath("plugins");
    // The old plugin has to be on the disk before fill() uses up the space.
    QVERIFY(writeFile(full + "/d.vtPlugin/manifest.json", "old"));
    QVERIFY(writeFile(m_sources->filePath("d.vtPlugin/manifest.json"), "new"));
    // The source lies outside the full disk, and its 64 KB are more than the filled disk can take.
    QVERIFY(writeFile(m_sources->filePath("d.vtPlugin/big.bin"), QByteArray(64 * 1024, 'x')));
    QVERIFY(disk.fill());

    PluginImporter importer(full);
    QSignalSpy loaded(&importer, &PluginImporter::pluginInstalled);
    QSignalSpy ended(&importer, &PluginImporter::importEnded);
    importer.importPlugin(m_sources->filePath("d.vtPlugin"));
    // The import has ended by now, so the disk was full for the whole of it.
    disk.release();

    QCOMPARE(ended.count(), 1);
    QCOMPARE(ended.first().first().toBool(), false);
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(recordedPlugins(), QStringList());
    QCOMPARE(readFile(full + "/d.vtPlugin/manifest.json"), QByteArray("old"));
    // Neither a part of the new folder nor a working copy may remain beside the old one.
    QCOMPARE(listTree(full), (QStringList {"d.vtPlugin", "d.vtPlugin/manifest.json"}));
    // The last box is looked at because the question about the existing folder may come before the
    // error.
    QCOMPARE(m_requests.last().kind, CustomMessageBox::Kind::Error);
}

void TestPluginImport::dropArea_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("installed");

    QTest::newRow("drop area off") << false << "file://%1/my plugin.vtPlugin" << false << false;
    // In these texts %1 becomes the source folder. arg() replaces the lowest-numbered marker, so
    // the %20 of the encoded blank stays as it is.
    QTest::newRow("folder, blank encoded") << true << "file://%1/my%20plugin.vtPlugin" << true << true;
    QTest::newRow("folder with trailing slash") << true << "file://%1/my%20plugin.vtPlugin/" << true << true;
    // The file exists, so the refusal comes from its name: the suffix is matched with its letter
    // case.
    QTest::newRow("suffix in other letter case") << true << "file://%1/other.VTPLUGIN.zip" << false << false;
    // An archive name on a folder is refused, so the name alone does not decide.
    QTest::newRow("folder named like an archive") << true << "file://%1/folder.vtPlugin.zip" << false << false;
    // The name is right but nothing is there, so the page must look at the disk before accepting.
    QTest::newRow("missing folder") << true << "file://%1/gone.vtPlugin" << false << false;
}

void TestPluginImport::dropArea()
{
    QFETCH(bool, enabled);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(bool, installed);
    QVERIFY(writeFile(m_sources->filePath("my plugin.vtPlugin/manifest.json"), "{}"));
    QVERIFY(writeFile(m_sources->filePath("other.VTPLUGIN.zip"), "zip"));
    QVERIFY(QDir().mkpath(m_sources->filePath("folder.vtPlugin.zip")));
    // Clears what an earlier row installed. removeRecursively() also returns true when the folder
    // does not exist, so the first row passes.
    QVERIFY(QDir(Utilities::getVantorPluginsPath()).removeRecursively());

    VTSetting window;
    window.setPluginDropEnabled(enabled);
    QSignalSpy loaded(&window, &VTSetting::sigLoadPlugin);
    QWidget* page = window.findChild<QWidget*>(QStringLiteral("PluginsPage"));
    QMimeData mime;
    // The path is given as plain text and not as a URL list, so the page has to decode it from the
    // text.
    mime.setText(text.arg(m_sources->path()));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Begins as not accepted, so a true result can come only from the page.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(page, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // The drop is sent even when the drag was refused, to show that nothing is installed then
    // either.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &drop);

    QCOMPARE(loaded.count(), installed ? 1 : 0);
    // The installed folder has a real blank in its name, which proves that %20 was decoded.
    QCOMPARE(QFileInfo::exists(Utilities::getVantorPluginsPath() + "/my plugin.vtPlugin/manifest.json"), installed);
}

QTEST_MAIN(TestPluginImport)
#include "tst_pluginimport.moc"
