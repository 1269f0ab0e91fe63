/*
 * Tests the decision whether a page's manifest may stay unparsed, which is made from the raw text
 * of the file. Small builders produce page documents, the rows serialise them or spell out odd
 * ones by hand, and the test writes each to a temporary folder before it asks. Where the answer is
 * yes, the identifiers picked from the text have to equal those a full JSON parse finds.
 */
#include "profiles/manifeststore.h"
#include "profiles/profilefiles.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The title holds the word "ActionID" in quotes on purpose: it is text inside a string, so a
// search for the key must not take it for an identifier.
QJsonObject action(const QString& id, const QString& uuid = QStringLiteral("com.corvel.vantor.system.hotkey"))
{
    return QJsonObject {{"ActionID", id}, {"UUID", uuid}, {"Name", "Key"},
        {"States", QJsonArray {QJsonObject {{"Title", "the \"ActionID\" key"}}}}};
}

QJsonObject page(const QJsonObject& actions)
{
    return QJsonObject {{"Actions", actions}, {"DeviceModel", "20GBA9901"}, {"Version", "1.0"}};
}

// A page with two keys and a multi action whose items carry identifiers of their own.
QJsonObject ordinaryPage()
{
    // With the items nested here the page names five identifiers: k-1, k-2, m-1, m-1-item-1 and
    // m-1-item-2.
    QJsonObject multi = action("m-1", "com.corvel.vantor.system.multiactions");
    multi.insert("Actions", QJsonArray {action("m-1-item-1"), action("m-1-item-2")});
    return page(QJsonObject {{"0,0", action("k-1")}, {"1,0", action("k-2")}, {"2,0", multi}});
}

// Every identifier a parser finds anywhere in the document, in sorted order.
void collectIdentifiers(const QJsonValue& value, QStringList& found)
{
    // Arrays are followed because a multi action keeps its items in one.
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray())
            collectIdentifiers(item, found);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject object = value.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // A number under this key is not collected; the recursive call below then ends at once for
        // it, as it does for a string.
        if (it.key() == QLatin1String("ActionID") && it->isString())
            found.append(it->toString());
        collectIdentifiers(*it, found);
    }
}

QStringList sortedLines(const QByteArray& lines)
{
    // Each identifier stands on its own line, and the empty part after a final line break is
    // dropped. Duplicates stay, so one reported twice would show.
    QStringList list = QString::fromUtf8(lines).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

// Whether a page may wait to be parsed until it is first shown, decided from its text alone, and the identifiers
// that text names (they stay reserved while the page is unread).
class TestManifestStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }

    void pageTextDecidesDeferredReading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("deferred");

        const QJsonDocument ordinary(ordinaryPage());
        QTest::newRow("indented page") << ordinary.toJson(QJsonDocument::Indented) << true;
        QTest::newRow("compact page") << ordinary.toJson(QJsonDocument::Compact) << true;
        QTest::newRow("page without keys") << QJsonDocument(page({})).toJson() << true;
        // Nothing to parse counts as a page that can wait, with no identifiers.
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("password action")
            << QJsonDocument(page(QJsonObject {{"0,0", action("p-1", "com.corvel.vantor.system.password")}})).toJson()
            << false;
        // The file contains a backslash escape that a parser reads as "k-1". The raw text differs
        // from that, so reserving it would protect the wrong identifier.
        QTest::newRow("identifier with an escape")
            << QByteArray("{\"Actions\": {\"0,0\": {\"ActionID\": \"k\\u002d1\"}}}") << false;
        QTest::newRow("identifier that is a number")
            << QByteArray("{\"Actions\": {\"0,0\": {\"ActionID\": 7}}}") << false;
        // The string has no closing quote, so where the identifier ends cannot be told.
        QTest::newRow("identifier cut off at the end")
            << QByteArray("{\"Actions\": {\"0,0\": {\"ActionID\": \"k-1") << false;
    }

    void pageTextDecidesDeferredReading()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, deferred);
        QTemporaryDir folder;
        const QString manifest = QDir(folder.path()).filePath(ProfileFiles::kManifestFile);
        QFile file(manifest);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();

        // Filled beforehand to show that the call replaces the content: for the empty file the
        // result has to be empty, and "untouched" would fail.
        QByteArray identifiers = "untouched";
        QCOMPARE(ManifestStore::canDeferReading(manifest, identifiers), deferred);
        // The identifiers are compared only when reading is put off; otherwise the page is parsed
        // and they are not needed.
        if (!deferred)
            return;
        QStringList parsed;
        collectIdentifiers(QJsonDocument::fromJson(text).object(), parsed);
        std::sort(parsed.begin(), parsed.end());
        QCOMPARE(sortedLines(identifiers), parsed);
    }

    // Asks twice in one folder. First there is no manifest at all; then there is one that could
    // wait on its own, as the rows above show, so the package file beside it is what forces the
    // refusal.
    void encryptedOrMissingPageIsParsedAtOnce()
    {
        QTemporaryDir folder;
        const QString manifest = QDir(folder.path()).filePath(ProfileFiles::kManifestFile);
        QByteArray identifiers;
        QVERIFY(!ManifestStore::canDeferReading(manifest, identifiers));

        QFile plain(manifest);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write(QJsonDocument(ordinaryPage()).toJson());
        plain.close();
        QFile package(QDir(folder.path()).filePath(ProfileFiles::kPackageFile));
        QVERIFY(package.open(QIODevice::WriteOnly));
        package.write("sealed");
        package.close();
        QVERIFY(!ManifestStore::canDeferReading(manifest, identifiers));
    }
};

QTEST_GUILESS_MAIN(TestManifestStore)
#include "tst_manifeststore.moc"
