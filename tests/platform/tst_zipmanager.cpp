/*
 * Checks packing and unpacking of zip archives on real files in a temporary folder that is new for
 * each test function or data row. The manager works asynchronously: a case starts a job, lets the
 * event loop run until the finish or error signal arrives, then looks at the signal's arguments
 * and at the disk. Archives for the unpacking cases are mostly written by a test helper, which can
 * produce entries a normal packer would not. The failure cases share one rule: a failed job leaves
 * the disk as it was, with no partial output and earlier files intact.
 */
#include "platform/zip/zipmanager.h"
#include "support/fullfilesystem.h"
#include "support/testarchive.h"
#include "support/testbytes.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <quazip/quazip.h>
#include <sys/stat.h>

namespace {

using vt::test::ArchiveEntry;
using vt::test::listTree;
using vt::test::readFile;
using vt::test::writeArchive;
using vt::test::writeFile;

} // namespace

class TestZipManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    void init();
    void cleanup() { m_dir.reset(); }

    void packAndUnpackRoundTrip();
    void unpackReportsTheProducedFolder_data();
    void unpackReportsTheProducedFolder();
    void unpackReplacesExistingFiles();
    void unpackedModesKeepOnlyTheOwnersWriteBit_data();
    void unpackedModesKeepOnlyTheOwnersWriteBit();
    void escapingEntryFailsTheWholeArchive_data();
    void escapingEntryFailsTheWholeArchive();
    void unreadableArchiveFails_data();
    void unreadableArchiveFails();
    void compressionLevel_data();
    void compressionLevel();
    void packFailureKeepsAnEarlierArchive_data();
    void packFailureKeepsAnEarlierArchive();
    void packingOnAFullDiskKeepsTheEarlierArchive();
    void archivePastTheLimitsIsRefused_data();
    void archivePastTheLimitsIsRefused();
    void archiveLargerThanTheFreeSpaceIsRefused();
    void destroyingTheManagerDuringAJob();
    void deletingTheManagerFromItsFinishSignal();

private:
    // Only joins the names; nothing is created on disk.
    QString path(const QString& relative) const { return m_dir->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestZipManager::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestZipManager::packAndUnpackRoundTrip()
{
    // The tree collects what is easily lost on the way: names outside ASCII, a hidden file, an
    // empty folder that needs an entry of its own, and an execute bit.
    const QString scene = path("scene.vtProfile");
    QVERIFY(writeFile(scene + "/manifest.json", R"({"Name":"场景"})"));
    QVERIFY(writeFile(scene + "/Images/图标.png", QByteArray(5000, 'p')));
    QVERIFY(writeFile(scene + "/profiles/page/.hidden", "h"));
    QVERIFY(QDir().mkpath(scene + "/profiles/empty"));
    QVERIFY(writeFile(scene + "/bin/run.sh", "#!/bin/sh\n"));
    QVERIFY(QFile::setPermissions(scene + "/bin/run.sh", QFile::permissions(scene + "/bin/run.sh") | QFile::ExeOwner));

    ZipManager packer;
    QSignalSpy packed(&packer, &ZipManager::packageFinish);
    QSignalSpy packFailed(&packer, &ZipManager::packageError);
    // The parts are added one by one and not as the scene folder, so the archive has several
    // top-level entries and no folder around them. That is why unpacking reports the destination's
    // own name further down.
    packer.addFile(scene + "/manifest.json");
    packer.addDir(scene + "/Images");
    packer.addDir(scene + "/profiles");
    packer.addDir(scene + "/bin");
    const QString archive = path("scene.zip");
    packer.package(archive, QString(), 9);
    QCOMPARE(packed.count(), 0); // never from inside the call
    QVERIFY(packed.wait());
    QCOMPARE(packFailed.count(), 0);
    QCOMPARE(packed.first().at(0).toString(), archive);

    const QString destination = path("profiles/new.vtProfile");
    ZipManager unpacker;
    QSignalSpy finished(&unpacker, &ZipManager::unPackageFinish);
    QSignalSpy failed(&unpacker, &ZipManager::unPackageError);
    unpacker.unPackage(archive, destination, QString(), true);
    QCOMPARE(finished.count(), 0);
    QVERIFY(finished.wait());
    QCOMPARE(failed.count(), 0);
    QCOMPARE(finished.first().at(0).toString(), destination);
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("new.vtProfile"));

    // Compares the names first, which catches lost and extra entries alike. The loop then compares
    // contents and passes over folders, which have none.
    QCOMPARE(listTree(destination), listTree(scene));
    for (const QString& file : listTree(scene)) {
        if (QFileInfo(scene + "/" + file).isFile())
            QCOMPARE(readFile(destination + "/" + file), readFile(scene + "/" + file));
    }
    QVERIFY(QFileInfo(destination + "/bin/run.sh").isExecutable());
}

void TestZipManager::unpackReportsTheProducedFolder_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("folderName");

    QTest::newRow("one top folder names itself")
        << QStringList {"x.vtPlugin/", "x.vtPlugin/manifest.json", "x.vtPlugin/code/app.js"} << "x.vtPlugin";
    // The archive lists only files here, so the folder has to be derived from their paths.
    QTest::newRow("one top folder without its own entry")
        << QStringList {"sky.vtIconPack/icons/a.png", "sky.vtIconPack/manifest.json"} << "sky.vtIconPack";
    QTest::newRow("several top-level entries name the destination")
        << QStringList {"manifest.json", "Images/a.png", "profiles/p/manifest.json"} << "dest";
    // There is one top-level name, as in the first row, but it is a file and so cannot be the
    // produced folder.
    QTest::newRow("a single top-level file names the destination") << QStringList {"notes.txt"} << "dest";
    // If the __MACOSX entry counted, there would be two top-level names and the result would be
    // "dest".
    QTest::newRow("macOS metadata beside the folder is left out")
        << QStringList {"x.vtPlugin/manifest.json", "__MACOSX/x.vtPlugin/._manifest.json"} << "x.vtPlugin";
}

void TestZipManager::unpackReportsTheProducedFolder()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, folderName);
    QList<ArchiveEntry> archiveEntries;
    // Each file holds its own name as content, so a file unpacked to the wrong place shows up in
    // the comparison below. Names ending in a slash are folders and stay empty.
    for (const QString& name : entries)
        archiveEntries.append({name, name.endsWith('/') ? QByteArray() : name.toUtf8()});
    QVERIFY(writeArchive(path("in.zip"), archiveEntries));

    ZipManager manager;
    QSignalSpy finished(&manager, &ZipManager::unPackageFinish);
    manager.unPackage(path("in.zip"), path("dest"), QString(), false);
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().at(1).toString(), folderName);
    for (const QString& name : entries) {
        const QString target = path("dest/" + name);
        if (name.startsWith("__MACOSX"))
            QVERIFY(!QFileInfo::exists(target));
        else if (!name.endsWith('/'))
            QCOMPARE(readFile(target), name.toUtf8());
    }
    // Nothing with the marker of unfinished unpacking in its name may stay behind after success.
    QCOMPARE(listTree(path("dest")).filter(".vt-unpack").size(), 0);
}

void TestZipManager::unpackReplacesExistingFiles()
{
    QVERIFY(writeFile(path("plugins/x.vtPlugin/manifest.json"), "old"));
    // This file is not in the archive. Unpacking into an existing folder merges with it: entries
    // with the same name are replaced and the rest stays.
    QVERIFY(writeFile(path("plugins/x.vtPlugin/kept.txt"), "kept"));
    QVERIFY(writeArchive(path("x.vtPlugin.zip"), {{"x.vtPlugin/manifest.json", "new"}, {"x.vtPlugin/added.txt", "a"}}));

    ZipManager manager;
    QSignalSpy finished(&manager, &ZipManager::unPackageFinish);
    manager.unPackage(path("x.vtPlugin.zip"), path("plugins"), QString(), false);
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("x.vtPlugin"));
    QCOMPARE(readFile(path("plugins/x.vtPlugin/manifest.json")), QByteArray("new"));
    QCOMPARE(readFile(path("plugins/x.vtPlugin/added.txt")), QByteArray("a"));
    QCOMPARE(readFile(path("plugins/x.vtPlugin/kept.txt")), QByteArray("kept"));
}

void TestZipManager::unpackedModesKeepOnlyTheOwnersWriteBit_data()
{
    QTest::addColumn<uint>("recorded");
    QTest::addColumn<uint>("unpacked");
    // The expected modes equal the recorded ones masked with 0755 and given the owner's write bit:
    // 06777 becomes 0755, and 0444 stays 0444 under the mask and becomes 0644 with the write bit.
    QTest::newRow("set-id bits and everyone's write") << 06777u << 0755u;
    QTest::newRow("writable by all") << 0666u << 0644u;
    QTest::newRow("writable by the group") << 0775u << 0755u;
    QTest::newRow("owner only") << 0700u << 0700u;
    QTest::newRow("read-only stays replaceable") << 0444u << 0644u;
}

void TestZipManager::unpackedModesKeepOnlyTheOwnersWriteBit()
{
    QFETCH(uint, recorded);
    QFETCH(uint, unpacked);
    vt::test::ArchiveEntry entry {"x.vtPlugin/bin/tool", "#!/bin/sh\n"};
    entry.mode = recorded;
    QVERIFY(writeArchive(path("x.vtPlugin.zip"), {entry}));
    ZipManager manager;
    QSignalSpy finished(&manager, &ZipManager::unPackageFinish);
    manager.unPackage(path("x.vtPlugin.zip"), path("plugins"), QString(), false);
    QVERIFY(finished.wait(10000));
    struct stat status
    { };
    // Uses stat because QFile's permissions have no flags for the set-id bits, which are the point
    // of the first row.
    QCOMPARE(::stat(QFile::encodeName(path("plugins/x.vtPlugin/bin/tool")).constData(), &status), 0);
    // The mask drops the file type and keeps the set-id and sticky bits, so a leftover one makes
    // the comparison fail.
    QCOMPARE(uint(status.st_mode & 07777), unpacked);
}

void TestZipManager::escapingEntryFailsTheWholeArchive_data()
{
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<bool>("symlink");

    QTest::newRow("parent step") << "../escaped.txt" << false;
    QTest::newRow("parent step after a folder") << "x.vtPlugin/../../escaped.txt" << false;
    // This path resolves to other.txt within the destination, yet it is refused too: a parent step
    // is enough, wherever it leads.
    QTest::newRow("parent step that stays inside") << "x.vtPlugin/../other.txt" << false;
    // Backslashes and drive letters are refused on Linux as well, where both would be legal
    // characters in a file name.
    QTest::newRow("backslash parent step") << "..\\escaped.txt" << false;
    QTest::newRow("absolute path") << (QDir::tempPath() + "/escaped.txt") << false;
    QTest::newRow("drive letter") << "C:/escaped.txt" << false;
    QTest::newRow("symbolic link") << "x.vtPlugin/link" << true;
}

void TestZipManager::escapingEntryFailsTheWholeArchive()
{
    QFETCH(QString, entryName);
    QFETCH(bool, symlink);
    // The bad entry sits between two good ones. An unpacker that wrote entries as it met them
    // would leave the manifest behind, and the comparison with the earlier listing would show it.
    QVERIFY(writeArchive(path("evil.zip"),
        {{"x.vtPlugin/manifest.json", "{}"},
            {entryName, symlink ? QByteArray("/etc/passwd") : QByteArray("bad"), symlink},
            {"x.vtPlugin/after.txt", "after"}}));
    QVERIFY(writeFile(path("plugins/present.txt"), "present"));
    const QStringList before = listTree(path("plugins"));

    ZipManager manager;
    QSignalSpy finished(&manager, &ZipManager::unPackageFinish);
    QSignalSpy failed(&manager, &ZipManager::unPackageError);
    // Hides the expected warning and also requires it: the test fails if no such message comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot unpack .*evil\\.zip"));
    manager.unPackage(path("evil.zip"), path("plugins"), QString(), false);
    QVERIFY(failed.wait());
    QCOMPARE(finished.count(), 0);
    QVERIFY(failed.first().at(0).toString().contains(QRegularExpression("outside the destination|symbolic link")));
    QCOMPARE(listTree(path("plugins")), before);
    // A parent step out of the plugins folder would land here, in the test's own folder. The next
    // check covers the row with the absolute path.
    QVERIFY(!QFileInfo::exists(path("escaped.txt")));
    QVERIFY(!QFileInfo::exists(QDir::tempPath() + "/escaped.txt"));
}

void TestZipManager::unreadableArchiveFails_data()
{
    QTest::addColumn<QString>("damage");

    QTest::newRow("truncated archive") << "truncate";
    QTest::newRow("corrupted entry data") << "corrupt";
    QTest::newRow("not a zip") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("missing file") << "missing";
}

void TestZipManager::unreadableArchiveFails()
{
    QFETCH(QString, damage);
    const QString archive = path("in.zip");
    QByteArray payload;
    // Gives 4000 different numbers, such as 7919 for 1 and 5831 for 2, since the modulus is prime
    // and larger than the count. Text with so little repetition keeps the compressed data long
    // enough for the damage done below.
    for (int i = 0; i < 4000; ++i)
        payload += QByteArray::number(i * 7919 % 10007) + ' ';
    QVERIFY(writeArchive(archive, {{"a.txt", payload}, {"b.txt", payload}}));
    QByteArray bytes = readFile(archive);
    if (damage == "truncate") {
        // The directory of a zip file lies at its end, so cutting off the second half removes it.
        bytes.truncate(bytes.size() / 2);
    } else if (damage == "corrupt") {
        // The first match is the name in the entry's local header, ahead of its data. The
        // directory at the end stays intact, so the archive still opens and the damage shows only
        // when the entry is read.
        const qsizetype at = bytes.indexOf("a.txt") + 200; // inside the first entry's compressed data
        for (qsizetype i = at; i < at + 64; ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
    } else if (damage == "text") {
        bytes = "this is not an archive\n";
    } else if (damage == "empty") {
        bytes.clear();
    }
    // The file is removed in every row and written back in all but one, which leaves the row for
    // the absent file without an archive.
    QFile::remove(archive);
    if (damage != "missing")
        QVERIFY(writeFile(archive, bytes));

    ZipManager manager;
    QSignalSpy finished(&manager, &ZipManager::unPackageFinish);
    QSignalSpy failed(&manager, &ZipManager::unPackageError);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot unpack "));
    manager.unPackage(archive, path("dest"), QString(), true);
    QVERIFY(failed.wait());
    QCOMPARE(finished.count(), 0);
    QVERIFY(!QFileInfo::exists(path("dest"))); // the folder this call would have made is gone again
}

void TestZipManager::compressionLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("smaller");

    // In the zip format, method 8 is deflate and 0 is stored. Level -1 is zlib's own default and
    // still compresses, while level 0 copies the bytes, so both sizes are equal and "smaller" is
    // false.
    QTest::newRow("best compression") << 9 << 8 << true;
    QTest::newRow("zlib default") << -1 << 8 << true;
    QTest::newRow("stored") << 0 << 0 << false;
}

void TestZipManager::compressionLevel()
{
    QFETCH(int, level);
    QFETCH(int, method);
    QFETCH(bool, smaller);
    QVERIFY(writeFile(path("data.txt"), QByteArray(100000, 'a')));

    ZipManager manager;
    QSignalSpy packed(&manager, &ZipManager::packageFinish);
    manager.addFile(path("data.txt"));
    manager.package(path("out.zip"), QString(), level);
    QVERIFY(packed.wait());

    // Reads the result with QuaZip directly, because the manager does not report the method or the
    // sizes. An entry must be made current before its details can be read.
    QuaZip zip(path("out.zip"));
    QVERIFY(zip.open(QuaZip::mdUnzip));
    QVERIFY(zip.setCurrentFile("data.txt"));
    QuaZipFileInfo64 info;
    QVERIFY(zip.getCurrentFileInfo(&info));
    QCOMPARE(int(info.method), method);
    QCOMPARE(info.compressedSize < info.uncompressedSize, smaller);
}

void TestZipManager::packFailureKeepsAnEarlierArchive_data()
{
    QTest::addColumn<QString>("failure");

    QTest::newRow("missing file") << "missing";
    QTest::newRow("level out of range") << "level";
    QTest::newRow("password asked for") << "password";
    QTest::newRow("two entries with one name") << "duplicate";
}

void TestZipManager::packFailureKeepsAnEarlierArchive()
{
    QFETCH(QString, failure);
    // The earlier archive is plain text and not a zip, so any rewriting of it is noticed.
    QVERIFY(writeFile(path("out.zip"), "earlier"));
    QVERIFY(writeFile(path("a/same.txt"), "1"));
    QVERIFY(writeFile(path("b/same.txt"), "2"));

    ZipManager manager;
    QSignalSpy packed(&manager, &ZipManager::packageFinish);
    QSignalSpy failed(&manager, &ZipManager::packageError);
    manager.addFile(path("a/same.txt"));
    if (failure == "missing")
        manager.addFile(path("nothing.txt"));
    // Files are stored under their last path part, so both would become same.txt in the archive.
    if (failure == "duplicate")
        manager.addFile(path("b/same.txt"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot pack .*out\\.zip"));
    // Level 10 is one above the highest, 9. The rows for the absent file and the duplicate name
    // pass valid arguments here and fail because of the added files alone.
    manager.package(path("out.zip"), failure == "password" ? "secret" : "", failure == "level" ? 10 : 9);
    QVERIFY(failed.wait());
    QCOMPARE(packed.count(), 0);
    QCOMPARE(readFile(path("out.zip")), QByteArray("earlier"));
    // The pattern also matches names that begin with out.zip, so a half-written archive left next
    // to the real one would be found.
    QCOMPARE(QDir(m_dir->path()).entryList({"out.zip*"}, QDir::Files | QDir::Hidden), QStringList {"out.zip"});
}

void TestZipManager::packingOnAFullDiskKeepsTheEarlierArchive()
{
    vt::test::FullFileSystem disk;
    QVERIFY(disk.isValid());
    const QString archive = disk.filePath("out.zip");
    QVERIFY(writeFile(archive, "earlier"));
    // Bytes that do not compress, packed at level 0 below, make sure that the new archive needs
    // about 8000 bytes of room.
    QVERIFY(writeFile(path("scene/manifest.json"), vt::test::incompressibleBytes(8000)));
    // Filled only after the earlier archive has been written, which needs room as well.
    QVERIFY(disk.fill());

    ZipManager manager;
    QSignalSpy packed(&manager, &ZipManager::packageFinish);
    QSignalSpy failed(&manager, &ZipManager::packageError);
    manager.addDir(path("scene"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot pack .*out\\.zip"));
    manager.package(archive, QString(), 0);
    QVERIFY(failed.wait());
    disk.release();
    QCOMPARE(packed.count(), 0);
    QCOMPARE(readFile(archive), QByteArray("earlier"));
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"out.zip"});
}

void TestZipManager::archivePastTheLimitsIsRefused_data()
{
    QTest::addColumn<QList<ArchiveEntry>>("entries");
    QTest::addColumn<int>("maxEntries");
    QTest::addColumn<qint64>("maxTotalBytes");
    QTest::addColumn<QString>("reason");

    // Supplies the limits a row does not test, so that each row can fail for one reason only. The
    // reason text is compared as well, since any other failure would also raise the error signal.
    const ZipUnpackLimits defaults;
    QTest::newRow("too many entries") << QList<ArchiveEntry> {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}} << 3
                                      << defaults.maxTotalBytes << "more than 3 entries";
    // Each entry has 800 bytes and would fit under 1000 alone; only the sum of 1600 passes the
    // limit.
    QTest::newRow("too large in total") << QList<ArchiveEntry> {{"a", vt::test::incompressibleBytes(800)},
        {"b", vt::test::incompressibleBytes(800)}}
                                        << defaults.maxEntries << qint64(1000) << "more than 1000 bytes";
    // The shape of a decompression bomb: a few kilobytes that inflate to megabytes.
    QTest::newRow("inflates too much") << QList<ArchiveEntry> {{"x.vtPlugin/zeros.bin", QByteArray(4 << 20, '\0')}}
                                       << defaults.maxEntries << defaults.maxTotalBytes << "would grow";
    // Four entries of 1048575 bytes each, one below 1 MiB, together as large as the single entry
    // above apart from four bytes. No entry stands out, so the growth has to be judged over the
    // whole archive.
    QList<ArchiveEntry> justUnderTheEntryCheck;
    for (int i = 0; i < 4; ++i)
        justUnderTheEntryCheck.append({QStringLiteral("zeros%1.bin").arg(i), QByteArray((1 << 20) - 1, '\0')});
    QTest::newRow("inflates too much in many entries each below the entry check")
        << justUnderTheEntryCheck << defaults.maxEntries << defaults.maxTotalBytes << "would grow";
}

void TestZipManager::archivePastTheLimitsIsRefused()
{
    QFETCH(QList<ArchiveEntry>, entries);
    QFETCH(int, maxEntries);
    QFETCH(qint64, maxTotalBytes);
    QFETCH(QString, reason);
    QVERIFY(writeArchive(path("in.zip"), entries));

    ZipManager manager;
    ZipUnpackLimits limits;
    limits.maxEntries = maxEntries;
    limits.maxTotalBytes = maxTotalBytes;
    manager.setUnpackLimits(limits);
    QSignalSpy finished(&manager, &ZipManager::unPackageFinish);
    QSignalSpy failed(&manager, &ZipManager::unPackageError);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot unpack .*in\\.zip"));
    manager.unPackage(path("in.zip"), path("dest"), QString(), true);
    QVERIFY(failed.wait());
    QCOMPARE(finished.count(), 0);
    QVERIFY2(failed.first().at(0).toString().contains(reason), qPrintable(failed.first().at(0).toString()));
    // Only the archive is left in the test folder, so the destination was either never made or
    // removed again.
    QCOMPARE(listTree(m_dir->path()), QStringList {"in.zip"});
}

void TestZipManager::archiveLargerThanTheFreeSpaceIsRefused()
{
    // A file system of 1 MiB against contents of 2 MiB. The archive itself lies in the ordinary
    // test folder, so only the unpacking meets the small disk.
    vt::test::FullFileSystem disk(1024 * 1024);
    // Without a mount of its own the folder shares the free space of the surrounding disk, where
    // the archive could well fit.
    if (!disk.isMounted())
        QSKIP("needs a file system of its own (mounting a tmpfs is not allowed here)");
    QVERIFY(writeArchive(path("in.zip"),
        {{"a.bin", vt::test::incompressibleBytes(1 << 20)}, {"b.bin", vt::test::incompressibleBytes(1 << 20)}}));

    ZipManager manager;
    QSignalSpy failed(&manager, &ZipManager::unPackageError);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot unpack .*in\\.zip"));
    manager.unPackage(path("in.zip"), disk.filePath("dest"), QString(), true);
    QVERIFY(failed.wait());
    QVERIFY2(failed.first().at(0).toString().contains("are free"), qPrintable(failed.first().at(0).toString()));
    QCOMPARE(listTree(disk.path()), QStringList());
}

void TestZipManager::destroyingTheManagerDuringAJob()
{
    QList<ArchiveEntry> entries;
    // 200 files of 20000 bytes make about 4 MB, enough work that the manager is likely to be
    // destroyed while it is still busy.
    for (int i = 0; i < 200; ++i)
        entries.append({QStringLiteral("x.vtPlugin/file%1.bin").arg(i), QByteArray(20000, char('a' + i % 26))});
    QVERIFY(writeArchive(path("big.zip"), entries));

    int signalsSeen = 0;
    {
        // The inner scope destroys the manager right after two jobs were requested, without the
        // event loop having run in between.
        ZipManager manager;
        connect(&manager, &ZipManager::unPackageFinish, this, [&] { ++signalsSeen; });
        connect(&manager, &ZipManager::unPackageError, this, [&] { ++signalsSeen; });
        manager.unPackage(path("big.zip"), path("dest"), QString(), true);
        manager.unPackage(path("big.zip"), path("dest2"), QString(), true);
    }
    // Delivers what might still be queued. The handlers have the test object as context, which
    // lives on, so only the end of the manager can keep them silent.
    QCoreApplication::processEvents();
    QCOMPARE(signalsSeen, 0);
    // Whatever the stopped job had written was taken away again; a job that had finished left a whole folder.
    for (const QString& dest : {path("dest"), path("dest2")}) {
        QCOMPARE(listTree(dest).filter(".vt-unpack").size(), 0);
        // Both outcomes are allowed, since the timing is open: no plugin folder at all, or one
        // with all 200 files. Anything in between is a failure.
        if (QFileInfo::exists(dest + "/x.vtPlugin"))
            QCOMPARE(QDir(dest + "/x.vtPlugin").entryList(QDir::Files).size(), 200);
    }
}

void TestZipManager::deletingTheManagerFromItsFinishSignal()
{
    // The plugin import deletes the unpacker inside its own completion handler.
    QVERIFY(writeArchive(path("x.vtPlugin.zip"), {{"x.vtPlugin/manifest.json", "{}"}}));
    // On the heap because the handler deletes it. The QPointer turns null at that moment, which is
    // how the test learns that the handler has run.
    auto* manager = new ZipManager;
    QPointer<ZipManager> watch(manager);
    QString folderName;
    connect(manager, &ZipManager::unPackageFinish, this, [&](const QString&, const QString& name) {
        // Copied before the delete, because name is a reference to an argument of the signal and
        // may not outlive its sender.
        folderName = name;
        // The manager is destroyed while its own signal is still being emitted, so it must not
        // touch its members once the emit returns.
        delete manager;
    });
    manager->unPackage(path("x.vtPlugin.zip"), path("plugins"), QString(), false);
    QTRY_VERIFY(watch.isNull());
    QCOMPARE(folderName, QStringLiteral("x.vtPlugin"));
}

QTEST_GUILESS_MAIN(TestZipManager)
#include "tst_zipmanager.moc"
