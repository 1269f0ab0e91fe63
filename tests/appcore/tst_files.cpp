/*
 * Runs the file helpers of Utilities against real folders and compares what is on disk afterwards,
 * not just the returned value. Copying, deleting and merging trees are tried with missing,
 * existing and linked paths, and a refused call must leave the files as they were. The last test
 * reads manifests and icon lists, where an encrypted envelope takes precedence over a plain JSON
 * file. Each test builds its files in a fresh temporary folder that disappears at the end of the
 * scope, so no test depends on another.
 */
#include "appcore/packageenvelope.h"
#include "profiles/utilities.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

// QTemporaryDir replaces the six X with random characters, so each folder made from this template
// gets its own name.
QString scratch()
{
    return QDir::homePath() + QStringLiteral("/scratch-XXXXXX");
}

// Creates missing parent folders and overwrites an existing file. QVERIFY2 needs a void function,
// and on failure it returns from this helper only, not from the test that called it.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// A missing file, a folder and an empty file all give an empty array, so tests that must tell them
// apart check the path as well.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder's entries below it, as relative paths with their content, sorted: two equal trees give equal lists.
QStringList treeOf(const QString& root)
{
    QStringList entries;
    const QDir base(root);
    // Without NoDotAndDotDot the recursion would enter "." and never end. Hidden entries are
    // included so that stray hidden files also make two trees differ.
    const QFileInfoList infos = base.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& info : infos) {
        if (info.isDir()) {
            // The folder gets an entry of its own, so an empty one still counts. A folder sub
            // holding more.txt with the text y gives "sub/" and "sub/more.txt=y".
            entries << base.relativeFilePath(info.filePath()) + QLatin1Char('/');
            for (const QString& child : treeOf(info.filePath())) {
                entries << info.fileName() + QLatin1Char('/') + child;
            }
        } else {
            entries << info.fileName() + QLatin1Char('=') + QString::fromUtf8(readFile(info.filePath()));
        }
    }
    // Children are added right after their folder, in listing order. Sorting the whole list makes
    // the result independent of that order.
    entries.sort();
    return entries;
}

} // namespace

class tst_Files : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vt::test::prepareTestEnvironment(); }

    // existingTarget is what lies at the target before the call, with "<folder>" standing for a
    // folder. targetContent is what readFile returns there afterwards, which is empty for a
    // missing file or a folder.
    void copyFile_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("existingTarget");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QByteArray>("targetContent");

        QTest::newRow("new target") << "a.png"
                                    << "b.png"
                                    << "" << false << true << QByteArray("new");
        // Copying a file onto itself succeeds and keeps the content. Removing the target first, as
        // replace might suggest, would destroy the source.
        QTest::newRow("same path") << "a.png"
                                   << "a.png"
                                   << "" << true << true << QByteArray("new");
        // The two paths differ as text but name the same file, so comparing the strings alone
        // would not recognise this case.
        QTest::newRow("same path spelled differently") << "a.png"
                                                       << "./a.png"
                                                       << "" << true << true << QByteArray("new");
        // Even with replace set, the old target has to survive when there is nothing to copy.
        QTest::newRow("missing source") << "missing.png"
                                        << "b.png"
                                        << "old" << true << false << QByteArray("old");
        QTest::newRow("existing target kept without replace") << "a.png"
                                                              << "b.png"
                                                              << "old" << false << false << QByteArray("old");
        QTest::newRow("existing target replaced") << "a.png"
                                                  << "b.png"
                                                  << "old" << true << true << QByteArray("new");
        // The copy doesn't create parent folders; it fails and leaves no target behind.
        QTest::newRow("missing target folder") << "a.png"
                                               << "none/b.png"
                                               << "" << false << false << QByteArray();
        QTest::newRow("folder in the way is not replaced") << "a.png"
                                                           << "b.png"
                                                           << "<folder>" << true << false << QByteArray();
    }

    void copyFile()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, existingTarget);
        QFETCH(bool, replace);
        QFETCH(bool, result);
        QFETCH(QByteArray, targetContent);

        QTemporaryDir dir(scratch());
        writeFile(dir.filePath(QStringLiteral("a.png")), "new");
        const QString targetPath = dir.filePath(target);
        if (existingTarget == QLatin1String("<folder>")) {
            QVERIFY(QDir().mkpath(targetPath));
        } else if (!existingTarget.isEmpty()) {
            writeFile(targetPath, existingTarget.toUtf8());
        }

        QCOMPARE(Utilities::copyFileToPath(dir.filePath(source), targetPath, replace), result);
        QCOMPARE(readFile(targetPath), targetContent);
        // The source must be unchanged in every row, including those where source and target are
        // the same file.
        QCOMPARE(readFile(dir.filePath(QStringLiteral("a.png"))), QByteArray("new"));
        // Nothing half-copied stays beside the target.
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("*.part-*")}).isEmpty());
        // readFile gives an empty array for a folder and for a missing path alike, so the check
        // above can't show that the folder survived.
        if (existingTarget == QLatin1String("<folder>")) {
            QVERIFY(QFileInfo(targetPath).isDir());
        }
    }

    // fileResult is the answer expected from deleteFile, fileOrFolderResult the one from
    // deleteFileOrFolder. They differ only for a folder and for a link to a folder, both of which
    // deleteFile refuses.
    void deleteOnlyFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fileResult");
        QTest::addColumn<bool>("fileOrFolderResult");

        QTest::newRow("empty path") << "empty" << false << false;
        QTest::newRow("missing path") << "missing" << false << false;
        QTest::newRow("file") << "file" << true << true;
        QTest::newRow("folder with content") << "folder" << false << true;
        QTest::newRow("link to a file") << "file link" << true << true;
        QTest::newRow("link to a folder") << "folder link" << false << true;
    }

    void deleteOnlyFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, fileResult);
        QFETCH(bool, fileOrFolderResult);

        // Both functions get the same starting state: a new folder is built for each pass because
        // the first call may already have removed the subject.
        for (const bool wholeFolders : {false, true}) {
            QTemporaryDir dir(scratch());
            const QString kept = dir.filePath(QStringLiteral("kept/inner/data.txt"));
            writeFile(kept, "keep");
            QString path = dir.filePath(QStringLiteral("subject"));
            if (kind == QLatin1String("empty")) {
                path.clear();
            } else if (kind == QLatin1String("file")) {
                writeFile(path, "x");
            } else if (kind == QLatin1String("folder")) {
                writeFile(path + QStringLiteral("/deep/er/f.txt"), "x");
                // A folder can be removed only once it is empty, so a recursive delete that
                // skipped hidden files would fail here.
                writeFile(path + QStringLiteral("/.hidden"), "x");
            } else if (kind == QLatin1String("file link")) {
                QVERIFY(QFile::link(kept, path));
            } else if (kind == QLatin1String("folder link")) {
                QVERIFY(QFile::link(dir.filePath(QStringLiteral("kept")), path));
            }

            const bool removed = wholeFolders ? Utilities::deleteFileOrFolder(path) : Utilities::deleteFile(path);
            QCOMPARE(removed, wholeFolders ? fileOrFolderResult : fileResult);
            if (removed) {
                // exists() follows a link and is false when the link's target is gone, so
                // isSymLink() is needed to notice a link that was left behind.
                QVERIFY(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink());
            }
            // A refusal has to come before anything is deleted; the deepest file shows that the
            // content was not partly removed.
            if (kind == QLatin1String("folder") && !removed) {
                QVERIFY(QFileInfo::exists(path + QStringLiteral("/deep/er/f.txt")));
            }
            // What a link pointed to is never touched.
            QCOMPARE(readFile(kept), QByteArray("keep"));
        }
    }

    // The flag decides only about files present on both sides. With false, manifest.json keeps
    // "mine", but the files missing from the target are still copied and the call still returns
    // true.
    void copyFolderTree_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QByteArray>("existingContent");

        QTest::newRow("existing file kept") << false << QByteArray("mine");
        QTest::newRow("existing file replaced") << true << QByteArray("shipped");
    }

    void copyFolderTree()
    {
        QFETCH(bool, replace);
        QFETCH(QByteArray, existingContent);

        QTemporaryDir dir(scratch());
        const QString source = dir.filePath(QStringLiteral("defaultPlugins"));
        writeFile(source + QStringLiteral("/a.vtPlugin/manifest.json"), "shipped");
        writeFile(source + QStringLiteral("/a.vtPlugin/images/icon.png"), "png");
        writeFile(source + QStringLiteral("/a.vtPlugin/.config"), "hidden");
        // A folder without files has to be created too, which a copy driven only by the files it
        // finds would miss.
        QVERIFY(QDir().mkpath(source + QStringLiteral("/b.vtPlugin/empty")));
        const QString target = dir.filePath(QStringLiteral("plugins"));
        writeFile(target + QStringLiteral("/a.vtPlugin/manifest.json"), "mine");
        // This folder exists only in the target. The copy merges into the target, so it must
        // remain in both rows.
        writeFile(target + QStringLiteral("/own.vtPlugin/manifest.json"), "own");

        QVERIFY(Utilities::copyDirectoryFiles(source, target, replace));

        QCOMPARE(readFile(target + QStringLiteral("/a.vtPlugin/manifest.json")), existingContent);
        QCOMPARE(readFile(target + QStringLiteral("/a.vtPlugin/images/icon.png")), QByteArray("png"));
        QCOMPARE(readFile(target + QStringLiteral("/a.vtPlugin/.config")), QByteArray("hidden"));
        QVERIFY(QFileInfo(target + QStringLiteral("/b.vtPlugin/empty")).isDir());
        QCOMPARE(readFile(target + QStringLiteral("/own.vtPlugin/manifest.json")), QByteArray("own"));
    }

    void copyFolderRefusals_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");

        QTest::newRow("missing source") << "absent"
                                        << "copy";
        QTest::newRow("source is a file") << "tree/file.txt"
                                          << "copy";
        QTest::newRow("into itself") << "tree"
                                     << "tree";
        // Copying here would place new folders inside the tree being read, so the walk could meet
        // its own output again and again.
        QTest::newRow("into its own subfolder") << "tree"
                                                << "tree/sub/copy";
    }

    void copyFolderRefusals()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);

        QTemporaryDir dir(scratch());
        writeFile(dir.filePath(QStringLiteral("tree/file.txt")), "x");
        writeFile(dir.filePath(QStringLiteral("tree/sub/more.txt")), "y");
        // Taken before the call, so the comparison at the end also catches an empty target folder
        // created before the refusal: it would appear as the extra entry "copy/".
        const QStringList before = treeOf(dir.path());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Utilities: ")));
        QVERIFY(!Utilities::copyDirectoryFiles(dir.filePath(source), dir.filePath(target), true));
        QCOMPARE(treeOf(dir.path()), before);
    }

    // An empty envelopePlain or json means that file is not written at all. A row's expected
    // document is either an object or an array, and the readers must return an empty value for the
    // kind it isn't.
    void packageReaders_data()
    {
        QTest::addColumn<QByteArray>("envelopePlain");
        QTest::addColumn<bool>("corruptEnvelope");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QJsonDocument>("expected");

        const QJsonObject fromJson {{QStringLiteral("Name"), QStringLiteral("from json")}};
        const QJsonObject fromEnvelope {{QStringLiteral("Name"), QStringLiteral("from envelope")}};
        const QJsonArray icons {QJsonObject {{QStringLiteral("name"), QStringLiteral("cat")}}};
        const QByteArray jsonText = QJsonDocument(fromJson).toJson();

        QTest::newRow("plain manifest") << QByteArray() << false << jsonText << QJsonDocument(fromJson);
        QTest::newRow("envelope wins") << QJsonDocument(fromEnvelope).toJson() << false << jsonText
                                       << QJsonDocument(fromEnvelope);
        // The plain file is used not only when the envelope is missing but also when it can't be
        // decoded.
        QTest::newRow("damaged envelope falls back to the plain file")
            << QJsonDocument(fromEnvelope).toJson() << true << jsonText << QJsonDocument(fromJson);
        QTest::newRow("neither") << QByteArray() << false << QByteArray() << QJsonDocument();
        QTest::newRow("unparsable plain file") << QByteArray() << false << QByteArray("{\"Name\": ") << QJsonDocument();
        // The plain file holds a valid but empty list, so a result with the cat entry can only
        // have come from the envelope.
        QTest::newRow("icon list in the envelope")
            << QJsonDocument(icons).toJson() << false << QByteArray("[]") << QJsonDocument(icons);
        QTest::newRow("icon list in the plain file")
            << QByteArray() << false << QJsonDocument(icons).toJson() << QJsonDocument(icons);
    }

    void packageReaders()
    {
        QFETCH(QByteArray, envelopePlain);
        QFETCH(bool, corruptEnvelope);
        QFETCH(QByteArray, json);
        QFETCH(QJsonDocument, expected);

        QTemporaryDir dir(scratch());
        // Both file names get the same content, so every row runs the manifest reader and the icon
        // reader on the same input.
        for (const QString& name : {QStringLiteral("manifest"), QStringLiteral("icons")}) {
            if (!envelopePlain.isEmpty()) {
                QByteArray envelope = PackageEnvelope::encode(envelopePlain);
                if (corruptEnvelope) {
                    // XOR with a nonzero value is certain to change the last byte. The length
                    // stays the same, so the envelope is refused by authentication and not for its
                    // size.
                    envelope[envelope.size() - 1] = char(envelope.at(envelope.size() - 1) ^ 0x5a);
                }
                writeFile(dir.filePath(name + QStringLiteral(".loadingPackage")), envelope);
            }
            if (!json.isEmpty()) {
                writeFile(dir.filePath(name + QStringLiteral(".json")), json);
            }
        }

        // object() on an array document gives an empty object, and array() on an object document
        // gives an empty array. In the "plain manifest" row the icon reader must therefore return
        // an empty list, although icons.json holds valid JSON.
        QCOMPARE(Utilities::getManifestJsonData(dir.path()), expected.object());
        QCOMPARE(Utilities::getIconsJsonData(dir.path()), expected.array());
    }
};

// QTest calls the private slots in the order they are declared and repeats a test for each row
// that its _data function adds.
QTEST_GUILESS_MAIN(tst_Files)
#include "tst_files.moc"
