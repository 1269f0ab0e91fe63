/*
 * Checks the table of per-edition facts in two ways. The built-in table, reached through
 * editions(), is tested for completeness, for its style sheets and for the fallback from an
 * edition's own fact to the default. Small tables made by tableWith() test the rules themselves:
 * how scene folders depend on the language and which inconsistencies are reported. These go
 * straight into an EditionCatalogue of their own, so the shared instance stays untouched.
 */
#include "editions/editioncatalogue.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QtTest>

namespace {

const EditionCatalogue& editions()
{
    return EditionCatalogue::instance();
}

// The style sheets every edition's look needs, by base name.
const QStringList kStyleSheets = {"ActionCanvasWidget", "ActionSearchWidget", "ActionTreeWidget",
    "DeviceProfileManageWidget", "MainWidget", "PropertyInspectorWidget", "ToolbarWidget"};

// Builds the smallest table with the three parts the tests need: a general edition, the defaults
// and one edition named One. One is also the general edition, so this part is consistent unless a
// test overwrites it.
QJsonObject tableWith(const QJsonObject& defaults, const QJsonObject& editionFacts)
{
    return QJsonObject {
        {"generalEdition", "One"}, {"default", defaults}, {"editions", QJsonObject {{"One", editionFacts}}}};
}

} // namespace

class TestEditionCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void tableIsComplete();
    void everyEditionHasItsStyleSheets_data();
    void everyEditionHasItsStyleSheets();
    void factsFallBackToTheDefault_data();
    void factsFallBackToTheDefault();
    void sceneFoldersByLanguage_data();
    void sceneFoldersByLanguage();
    void inconsistentTablesAreReported_data();
    void inconsistentTablesAreReported();
};

void TestEditionCatalogue::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

void TestEditionCatalogue::tableIsComplete()
{
    // A load error is checked first, because the later checks mean little on a table that did not
    // load.
    QVERIFY2(editions().loadError().isEmpty(), qPrintable(editions().loadError()));
    // Every shipped edition configuration has its row, and the general edition has the shared language pack.
    const QStringList shipped = QDir(":/CoreConfiguration").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The lower bound guards the loop below: with an empty resource folder it would run zero times
    // and pass.
    QVERIFY(shipped.size() >= 6);
    for (const QString& edition : shipped)
        QVERIFY2(editions().editionIds().contains(edition), qPrintable(edition));
    QVERIFY(QFileInfo::exists(QStringLiteral(":/JsonLanguage/%1/en.json").arg(editions().generalEdition())));
    // Every edition's fallback language is one of its languages.
    for (const QString& edition : editions().editionIds() + QStringList {"NoSuchEdition"}) {
        // The fact is an index into the edition's languages, so with three languages 0 to 2 are
        // valid, and an empty list has no valid index. The made-up edition puts the default values
        // through the same check.
        const int fallback = editions().number(edition, "fallbackLanguage");
        QVERIFY2(fallback >= 0 && fallback < editions().list(edition, "languages").size(), qPrintable(edition));
    }
}

void TestEditionCatalogue::everyEditionHasItsStyleSheets_data()
{
    QTest::addColumn<QString>("edition");
    for (const QString& edition : editions().editionIds())
        QTest::newRow(qPrintable(edition)) << edition;
    // An edition without a row of its own must still get sheets that exist.
    QTest::newRow("unknown edition") << "NoSuchEdition";
}

void TestEditionCatalogue::everyEditionHasItsStyleSheets()
{
    QFETCH(QString, edition);
    for (const QString& base : kStyleSheets) {
        // The base name is the same for all editions; the catalogue decides which file serves it.
        // The path is checked for existence alone, so an own sheet and a shared one both pass.
        const QString path = editions().styleSheet(base, edition);
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }
}

void TestEditionCatalogue::factsFallBackToTheDefault_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("fact");
    // Holding the expectation as a JSON value lets texts, numbers, flags and objects share one
    // column, and the comparison covers the kind as well as the content.
    QTest::addColumn<QJsonValue>("expected");

    QTest::newRow("own text") << "VOSKAR_DECK"
                              << "webViewBackground" << QJsonValue("#2c2d31");
    QTest::newRow("default text") << "Corvel"
                                  << "webViewBackground" << QJsonValue("#2D2D2D");
    QTest::newRow("own number") << "TULMO_ru"
                                << "defaultBrightness" << QJsonValue(50);
    QTest::newRow("unknown edition gets the default") << "NoSuchEdition"
                                                      << "defaultBrightness" << QJsonValue(25);
    // TULMO_ru has 50 of its own. The same id in small letters is unknown and gets the default 25.
    QTest::newRow("edition ids are compared whole") << "tulmo_ru"
                                                    << "defaultBrightness" << QJsonValue(25);
    // An object of the edition replaces the default object: the store button is not named, so it keeps its state.
    QTest::newRow("own object is not merged") << "ZORI"
                                              << "toolbarButtons" << QJsonValue(QJsonObject {{"tutorials", false}});
    // The default names both forum and tutorials. The ZORI row above expects tutorials alone, so
    // forum is absent there and not true.
    QTest::newRow("default object") << "Corvel"
                                    << "toolbarButtons"
                                    << QJsonValue(QJsonObject {{"forum", true}, {"tutorials", true}});
    QTest::newRow("own flag") << "ZORI"
                              << "passwordCopyAndPaste" << QJsonValue(false);
    QTest::newRow("default flag") << "TALDO"
                                  << "passwordCopyAndPaste" << QJsonValue(true);
    // An empty text is a defined value and differs from Undefined, which the next row expects for
    // a fact that neither the edition nor the defaults name.
    QTest::newRow("no font of its own") << "Corvel"
                                        << "ownTitleFont" << QJsonValue("");
    QTest::newRow("unknown fact") << "Corvel"
                                  << "noSuchFact" << QJsonValue(QJsonValue::Undefined);
}

void TestEditionCatalogue::factsFallBackToTheDefault()
{
    QFETCH(QString, edition);
    QFETCH(QString, fact);
    QFETCH(QJsonValue, expected);
    QCOMPARE(editions().value(edition, fact), expected);
}

void TestEditionCatalogue::sceneFoldersByLanguage_data()
{
    QTest::addColumn<QJsonValue>("folders");
    QTest::addColumn<int>("languageIndex");
    QTest::addColumn<QStringList>("expected");

    // The place marker becomes zh for index 0 and en for the other index tried, 5. A folder
    // without the marker, such as B/ko, passes unchanged.
    const QJsonValue pattern = QJsonArray {"A/%1", "B/ko"};
    QTest::newRow("first language is Chinese") << pattern << 0 << QStringList {"A/zh", "B/ko"};
    QTest::newRow("every other language is English") << pattern << 5 << QStringList {"A/en", "B/ko"};
    // In the object form the key is the language index written as text, and the star serves
    // indices without a key. Index 1 gets C/one, while index 0 falls to the star and gives C/zh.
    const QJsonValue byIndex = QJsonObject {{"1", QJsonArray {"C/one"}}, {"*", QJsonArray {"C/%1"}}};
    QTest::newRow("own list of the index") << byIndex << 1 << QStringList {"C/one"};
    QTest::newRow("other indices") << byIndex << 0 << QStringList {"C/zh"};
    // Index 3 has neither a key nor a star to fall to, so the result is an empty list and not the
    // folders of index 0.
    const QJsonValue noOthers = QJsonObject {{"0", QJsonArray {"D"}}};
    QTest::newRow("no list for the index") << noOthers << 3 << QStringList {};
    QTest::newRow("none") << QJsonValue(QJsonArray {}) << 0 << QStringList {};
}

void TestEditionCatalogue::sceneFoldersByLanguage()
{
    QFETCH(QJsonValue, folders);
    QFETCH(int, languageIndex);
    QFETCH(QStringList, expected);

    // The default is an array while some rows give the edition an object. The table must still
    // load without an error, so for this fact both kinds are accepted.
    const EditionCatalogue table(tableWith({{"sceneFolders", QJsonArray {}}}, {{"sceneFolders", folders}}));
    QVERIFY2(table.loadError().isEmpty(), qPrintable(table.loadError()));
    QCOMPARE(table.sceneFolders("One", "sceneFolders", languageIndex), expected);
    // Other is not in the table, so it gets the default, an empty array, whatever the row gave to
    // One.
    QCOMPARE(table.sceneFolders("Other", "sceneFolders", languageIndex), QStringList {});
}

void TestEditionCatalogue::inconsistentTablesAreReported_data()
{
    QTest::addColumn<QJsonObject>("table");
    QTest::addColumn<QString>("error");

    // The defaults declare which facts exist and of which kind they are; the first two rows below
    // each break one of these rules.
    const QJsonObject defaults {{"tcpServer", false}, {"languages", QJsonArray {"en"}}};
    // The fact differs from the default in one capital letter, which is enough to make it unknown.
    QTest::newRow("misspelt fact") << tableWith(defaults, {{"tcpserver", true}})
                                   << "edition One sets the unknown fact tcpserver";
    QTest::newRow("value of another kind")
        << tableWith(defaults, {{"tcpServer", "yes"}}) << "edition One gives tcpServer a value of another kind";
    // tableWith() names One as the general edition, so the entry is overwritten with one that has
    // no row.
    QJsonObject noGeneral = tableWith(defaults, {});
    noGeneral.insert("generalEdition", "Two");
    QTest::newRow("general edition not listed") << noGeneral << "the general edition \"Two\" is not listed";
    QTest::newRow("no defaults") << tableWith({}, {}) << "the table has no defaults";
}

void TestEditionCatalogue::inconsistentTablesAreReported()
{
    QFETCH(QJsonObject, table);
    QFETCH(QString, error);

    // The constructor logs the inconsistency, so the message is announced before the table is
    // built. The exact reason is then read from loadError().
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("The edition table is inconsistent"));
    QCOMPARE(EditionCatalogue(table).loadError(), error);
}

QTEST_GUILESS_MAIN(TestEditionCatalogue)
#include "tst_editioncatalogue.moc"
