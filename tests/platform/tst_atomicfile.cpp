/*
 * Checks that AtomicFile either replaces a file completely or reports an error and leaves the old
 * one as it was. The two data-driven cases run the same assertions over both routes through
 * replace(): AtomicFile::write() and AtomicFile::commit() on a QSaveFile. The old file is put in
 * place with writePlain(), which does not use AtomicFile, and the folder is listed as well as the
 * file read, so leftovers count as failures.
 */
#include "platform/files/atomicfile.h"
#include "support/fullfilesystem.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTest>

namespace {

const QByteArray kOldContent = QByteArrayLiteral("{\"Name\":\"old\"}\n");

// A file that cannot be opened reads as empty, so compare the result with non-empty content only,
// as the cases here do.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writePlain(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The flush pushes QFile's buffer out, so a write that fails late is reported here and not
    // lost when the file closes.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Writes bytes the way each caller of AtomicFile does: all at once, or streamed into a QSaveFile in small pieces
// (as the zip packer and the downloader do) and committed.
bool replace(const QString& path, const QByteArray& bytes, bool streamed, QString* error)
{
    if (!streamed)
        return AtomicFile::write(path, bytes, error);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // mid() shortens the last piece: 8192 bytes go out as 81 pieces of 100 and one of 92.
    for (qsizetype offset = 0; offset < bytes.size(); offset += 100)
        file.write(bytes.mid(offset, 100));
    return AtomicFile::commit(file, error);
}

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }

    void replacesTheWholeFile_data();
    void replacesTheWholeFile();
    void fullFileSystemKeepsTheOldFile_data();
    void fullFileSystemKeepsTheOldFile();
    void missingFolderFails();
};

void TestAtomicFile::replacesTheWholeFile_data()
{
    QTest::addColumn<bool>("streamed");
    QTest::newRow("written at once") << false;
    QTest::newRow("streamed and committed") << true;
}

void TestAtomicFile::replacesTheWholeFile()
{
    QFETCH(bool, streamed);
    QTemporaryDir dir;
    const QString path = dir.filePath("manifest.json");
    // The old file is far longer than the 14 new bytes, so overwriting in place without truncating
    // would leave a tail of x behind and fail the comparison.
    QVERIFY(writePlain(path, QByteArray(5000, 'x')));
    const QByteArray fresh = QByteArrayLiteral("{\"Name\":\"new\"}");
    QString error;
    QVERIFY(replace(path, fresh, streamed, &error));
    QCOMPARE(readFile(path), fresh);
    // Hidden files are listed too, so a temporary file left beside the target fails the case.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"manifest.json"});
}

void TestAtomicFile::fullFileSystemKeepsTheOldFile_data()
{
    replacesTheWholeFile_data();
}

void TestAtomicFile::fullFileSystemKeepsTheOldFile()
{
    QFETCH(bool, streamed);
    vt::test::FullFileSystem disk;
    QVERIFY(disk.isValid());
    const QString path = disk.filePath("manifest.json");
    QVERIFY(writePlain(path, kOldContent));
    const QStringList before = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    QVERIFY(disk.fill());

    // Smaller than QFile's buffer, so that only the final flush can fail: the case a plain commit() misses.
    const QByteArray fresh(8 * 1024, 'n');
    QString error;
    QVERIFY(!replace(path, fresh, streamed, &error));
    QVERIFY(!error.isEmpty());
    disk.release();
    QCOMPARE(readFile(path), kOldContent);
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), before);
}

void TestAtomicFile::missingFolderFails()
{
    QTemporaryDir dir;
    QString error;
    QVERIFY(!AtomicFile::write(dir.filePath("absent/manifest.json"), "{}", &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
