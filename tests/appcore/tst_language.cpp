/*
 * Checks how translations are looked up, and how an edition and a saved number become a language
 * code, a pack and a file path. initTestCase writes a few small packs into a scratch folder, one
 * of them cut off, and the lookup tests point a fresh LanguageUtilities at that folder. The
 * Utilities tests share one settings file for the whole run, so each test that depends on the
 * saved index sets or clears it first. Each _data slot fills the table for the slot it is named
 * after, which then runs once per row.
 */
#include "appcore/languageutilities.h"
#include "editions/editionlanguage.h"
#include "profiles/utilities.h"
#include "support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// QVERIFY leaves just this helper when the open fails: the failure is recorded, but the calling
// test carries on without the file.
void writeFile(const QString& path, const QByteArray& content)
{
    // QFile does not create folders, so the "Corvel" and "ZORI" folders come into being here.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes reach the disk at the latest when the QFile is destroyed on return, so a caller
    // may read the file straight away.
    file.write(content);
}

// An invalid QVariant removes the key, which is the "nothing stored" state. That differs from
// storing an unusable value such as -1 or "x", and the rows below need both.
void storeLanguageIndex(const QVariant& index)
{
    // The change is written out when this local object is destroyed, so it is in the file before
    // the caller goes on to Utilities.
    QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
    if (index.isValid()) {
        settings.setValue(QStringLiteral("VantorLanguage/language"), index);
    } else {
        settings.remove(QStringLiteral("VantorLanguage/language"));
    }
}

// A pack that is missing or does not parse comes back as an empty object, so a caller must check
// for emptiness before trusting a comparison.
QJsonObject readResourcePack(const QString& code)
{
    QFile file(QStringLiteral(":/JsonLanguage/Corvel/%1.json").arg(code));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Scratch folders live in the test's own HOME, like everything else the tests write.
QString scratch()
{
    // QTemporaryDir replaces the XXXXXX with random letters. The home path is read at each call,
    // so this must not run before prepareTestEnvironment.
    return QDir::homePath() + QStringLiteral("/scratch-XXXXXX");
}

} // namespace

class tst_Language : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        vt::test::prepareTestEnvironment();
        // Created here and not with the test object, because the scratch path depends on the
        // environment prepared one step earlier.
        m_packsDir = std::make_unique<QTemporaryDir>(scratch());
        QVERIFY(m_packsDir->isValid());
        m_packsPath = m_packsDir->path();
        // One value of each kind: a text, a null, a number and an empty text. The lookup rows rely
        // on these exact keys.
        writeFile(m_packsDir->filePath(QStringLiteral("Corvel/en.json")),
            R"({"Hello": "Hello", "Nothing": null, "Number": 5, "Blank": ""})");
        writeFile(m_packsDir->filePath(QStringLiteral("Corvel/zh_CN.json")), R"({"Hello": "你好"})");
        // The text stops after the colon, so the file exists but is not valid JSON. This is the
        // "broken language file" case.
        writeFile(m_packsDir->filePath(QStringLiteral("Corvel/ja.json")), R"({"Hello": )");
        // ZORI gets Japanese alone. With no en.json here, asking this pack for "ko" leaves no
        // English to turn to.
        writeFile(m_packsDir->filePath(QStringLiteral("ZORI/ja.json")), R"({"Hello": "こんにちは"})");
    }

    // Runs after each row, so a locale set by one row cannot decide the language in a later one.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void translationLookup_data()
    {
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("key");
        // Empty means the language that was loaded; a code asks for another language of the same
        // pack.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");

        QTest::newRow("current language") << "Corvel"
                                          << "zh_CN"
                                          << "Hello"
                                          << ""
                                          << "你好";
        QTest::newRow("missing key gives the fallback") << "Corvel"
                                                        << "zh_CN"
                                                        << "Absent"
                                                        << ""
                                                        << "备用";
        QTest::newRow("null text gives the fallback") << "Corvel"
                                                      << "en"
                                                      << "Nothing"
                                                      << ""
                                                      << "备用";
        QTest::newRow("a number is no text") << "Corvel"
                                             << "en"
                                             << "Number"
                                             << ""
                                             << "备用";
        // "Blank" is found and returned as it is, while the null and the number above give the
        // fallback. A lookup that tested its result for emptiness would fail this row.
        QTest::newRow("an empty text is a text") << "Corvel"
                                                 << "en"
                                                 << "Blank"
                                                 << ""
                                                 << "";
        QTest::newRow("another language of the pack") << "Corvel"
                                                      << "zh_CN"
                                                      << "Hello"
                                                      << "en"
                                                      << "Hello";
        // A language named in the call does not fall back to English: en.json has "Hello", yet the
        // caller's fallback is expected. The next row differs because there the missing language
        // is the one being loaded.
        QTest::newRow("another language without a file") << "Corvel"
                                                         << "zh_CN"
                                                         << "Hello"
                                                         << "fr"
                                                         << "备用";
        QTest::newRow("language without a file reads English") << "Corvel"
                                                               << "pt"
                                                               << "Hello"
                                                               << ""
                                                               << "Hello";
        QTest::newRow("broken language file reads English") << "Corvel"
                                                            << "ja"
                                                            << "Hello"
                                                            << ""
                                                            << "Hello";
        QTest::newRow("pack without that language or English") << "ZORI"
                                                               << "ko"
                                                               << "Hello"
                                                               << ""
                                                               << "备用";
        QTest::newRow("missing pack") << "Nowhere"
                                      << "en"
                                      << "Hello"
                                      << ""
                                      << "备用";
    }

    void translationLookup()
    {
        QFETCH(QString, pack);
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, language);
        QFETCH(QString, expected);

        LanguageUtilities lookup(m_packsPath);
        // The result is not checked, since some rows name packs or languages that do not exist;
        // the text returned below is what counts.
        lookup.loadLanguagePack(pack, code);
        QCOMPARE(lookup.getTranslation(key, QStringLiteral("备用"), language), expected);
    }

    void nothingLoadedGivesFallbacks()
    {
        LanguageUtilities lookup(m_packsPath);
        QCOMPARE(lookup.getTranslation(QStringLiteral("Hello"), QStringLiteral("你好呀")), QStringLiteral("你好呀"));
        // Naming a language does not load anything: en.json is in the folder, but no pack has been
        // chosen to look in.
        QCOMPARE(lookup.getTranslation(QStringLiteral("Hello"), QStringLiteral("你好呀"), QStringLiteral("en")),
            QStringLiteral("你好呀"));
    }

    void editionPackInItsSavedLanguage_data()
    {
        QTest::addColumn<QString>("editionId");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("pack");
        QTest::addColumn<QString>("language");

        QTest::newRow("default edition, index 0") << "Corvel" << 0 << "Corvel"
                                                  << "zh_CN";
        QTest::newRow("default edition, index 1") << "Corvel" << 1 << "Corvel"
                                                  << "en";
        // The same index 0 means zh_CN for Corvel and ja for ZORI, so a saved index has a meaning
        // only together with its edition.
        QTest::newRow("edition with a pack of its own") << "ZORI" << 0 << "ZORI"
                                                        << "ja";
        // The scratch folder has no TULMO pack, and the default pack Corvel is expected in its
        // place.
        QTest::newRow("edition without a pack of its own") << "TULMO" << 0 << "Corvel"
                                                           << "zh_CN";
    }

    void editionPackInItsSavedLanguage()
    {
        QFETCH(QString, editionId);
        QFETCH(int, index);
        QFETCH(QString, pack);
        QFETCH(QString, language);

        Utilities::saveLanguage(index);
        LanguageUtilities lookup(m_packsPath);
        QVERIFY(EditionLanguage::loadEditionLanguage(lookup, editionId));
        QCOMPARE(lookup.currentPack(), pack);
        QCOMPARE(lookup.currentLanguage(), language);
    }

    void sharedInstanceBelongsToTheApplication()
    {
        LanguageUtilities* shared = LanguageUtilities::instance();
        QVERIFY(shared);
        QCOMPARE(LanguageUtilities::instance(), shared);
        // Being a child of the application, the shared instance is deleted with it, so callers
        // must not delete it.
        QCOMPARE(shared->parent(), QCoreApplication::instance());
    }

    void builtInPacksCarryTheSameKeys()
    {
        const QJsonObject english = readResourcePack(QStringLiteral("en"));
        const QJsonObject chinese = readResourcePack(QStringLiteral("zh_CN"));
        // Without this check two unreadable packs would both be empty and pass as equal.
        QVERIFY(!english.isEmpty());
        const QStringList englishKeys = english.keys();
        const QStringList chineseKeys = chinese.keys();
        // QJsonObject returns its keys sorted, so the order in which the files write them does not
        // matter here.
        QCOMPARE(englishKeys, chineseKeys);
        for (const QJsonObject& pack : {english, chinese}) {
            for (auto it = pack.begin(); it != pack.end(); ++it) {
                QVERIFY2(it.value().isString() && !it.value().toString().isEmpty(), qPrintable(it.key()));
            }
        }

        // Built without a path, unlike the other lookups. "Custom" is in none of the scratch
        // packs, so a match shows that the built-in ones were read.
        LanguageUtilities lookup;
        QVERIFY(lookup.loadLanguagePack(QStringLiteral("Corvel"), QStringLiteral("zh_CN")));
        QCOMPARE(lookup.getTranslation(QStringLiteral("Custom"), QStringLiteral("?")), QStringLiteral("自定义"));
    }

    void languageChosenWhenNoneIsStored_data()
    {
        QTest::addColumn<QString>("editionId");
        // The column holds a QVariant so that one table can carry nothing, a number or a text. Row
        // values must have exactly this type, hence the explicit QVariant(...) around each.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("expected");

        QTest::newRow("simplified Chinese system") << "Corvel" << QVariant() << "zh_CN" << 0;
        QTest::newRow("German system") << "Corvel" << QVariant() << "de_DE" << 5;
        QTest::newRow("same language, other country") << "Corvel" << QVariant() << "pt_BR" << 2;
        // "C" names no real language. Corvel then gives 1, its English entry, while ZORI in the
        // next row gives 0, its Japanese one.
        QTest::newRow("unknown locale takes the edition's fallback") << "Corvel" << QVariant() << "C" << 1;
        QTest::newRow("Japanese edition") << "ZORI" << QVariant() << "C" << 0;
        QTest::newRow("Korean entry of TAMBRO") << "TAMBRO" << QVariant() << "ko_KR" << 8;
        QTest::newRow("Arabic entry of Coldmere") << "Coldmere" << QVariant() << "ar_EG" << 9;
        QTest::newRow("stored -1 means none") << "Corvel" << QVariant(-1) << "en_GB" << 1;
        // Converting "x" to a number plainly would give 0, which is Chinese in this table.
        // Expecting 6 for a French system shows that the failed conversion is noticed.
        QTest::newRow("unreadable index means none") << "Corvel" << QVariant(QStringLiteral("x")) << "fr_FR" << 6;
        QTest::newRow("stored index wins over the locale") << "Corvel" << QVariant(7) << "zh_CN" << 7;
    }

    void languageChosenWhenNoneIsStored()
    {
        QFETCH(QString, editionId);
        QFETCH(QVariant, stored);
        QFETCH(QString, locale);
        QFETCH(int, expected);

        // getLanguage stores what it chose, so without this step a row would find the index left
        // by the row before it and ignore its locale.
        storeLanguageIndex(stored);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(Utilities::getLanguage(editionId), expected);
        // Reads the file again through a new object, to check that the choice was saved as well as
        // returned.
        QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
        QCOMPARE(settings.value(QStringLiteral("VantorLanguage/language")).toInt(), expected);
    }

    void languageCodeOfTheStoredIndex_data()
    {
        QTest::addColumn<QString>("editionId");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("code");

        QTest::newRow("default table, index 0") << "Corvel" << 0 << "zh_CN";
        QTest::newRow("default table, index 7") << "Corvel" << 7 << "ja";
        // An index past the end is not an error: 12 gives the table's fallback, English.
        QTest::newRow("index beyond the table takes its fallback") << "Corvel" << 12 << "en";
        QTest::newRow("unlisted edition uses the default table") << "Kelv" << 1 << "en";
        // With a single language the index makes no difference, so 3 still gives "ru".
        QTest::newRow("single-language edition") << "TULMO_ru" << 3 << "ru";
        QTest::newRow("TULMO adds Russian") << "TULMO" << 8 << "ru";
        QTest::newRow("traditional Chinese") << "TULMO_zh_CN" << 1 << "zh_TW";
        QTest::newRow("English-first edition") << "VQR-ONE" << 4 << "fr";
        QTest::newRow("Polish edition") << "TORVEK" << 0 << "pl";
        QTest::newRow("Korean edition") << "VOSKAR_DECK" << 0 << "ko";
    }

    void languageCodeOfTheStoredIndex()
    {
        QFETCH(QString, editionId);
        QFETCH(int, index);
        QFETCH(QString, code);

        Utilities::saveLanguage(index);
        QCOMPARE(Utilities::getLanguageString(editionId), code);
        // The file name comes without its ".json" ending, so it equals the code.
        QCOMPARE(Utilities::getTranslatedFileName(editionId), code);
    }

    void translatedFilePath_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("fileName");

        QTest::newRow("own language file") << 0 << "zh_CN.json";
        // The test writes zh_CN.json alone, so en.json does not exist either. The English path is
        // returned without a check that the file is there.
        QTest::newRow("missing language file gives English") << 3 << "en.json";
    }

    void translatedFilePath()
    {
        QFETCH(int, index);
        QFETCH(QString, fileName);

        QTemporaryDir plugins(scratch());
        const QString folder = plugins.filePath(QStringLiteral("com.corvel.vantor.page.vtPlugin"));
        writeFile(folder + QStringLiteral("/zh_CN.json"), "{}");
        Utilities::saveLanguage(index);

        const QString expected = QDir::toNativeSeparators(folder + QLatin1Char('/') + fileName);
        QCOMPARE(Utilities::getTranslatedFilePath(QStringLiteral("Corvel"), folder), expected);
        // The second form takes the parent folder and the plugin's folder name separately, and
        // must reach the same path as the first.
        QCOMPARE(Utilities::getTranslatedFilePath(
                     QStringLiteral("Corvel"), plugins.path(), QStringLiteral("com.corvel.vantor.page.vtPlugin")),
            expected);
    }

    void textsOfLanguageFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("category");

        QTest::newRow("both present") << QByteArray(R"({"Category": "工具", "com.x.a": {"Name": "打开"}})") << "打开"
                                      << "工具";
        QTest::newRow("action without the field") << QByteArray(R"({"com.x.a": {"Tooltip": "t"}})") << ""
                                                  << "";
        // Values of another type are not turned into text: 3 and true give empty strings, not "3"
        // and "true".
        QTest::newRow("field that is no text") << QByteArray(R"({"Category": 3, "com.x.a": {"Name": true}})") << ""
                                               << "";
        // Valid JSON with an array at the top has no keys to look up, so it ends like a file that
        // does not parse.
        QTest::newRow("not an object") << QByteArray(R"(["Category"])") << ""
                                       << "";
        QTest::newRow("not JSON") << QByteArray("Category") << ""
                                  << "";
    }

    void textsOfLanguageFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, actionName);
        QFETCH(QString, category);

        QTemporaryDir dir(scratch());
        const QString file = dir.filePath(QStringLiteral("zh_CN.json"));
        writeFile(file, content);
        QCOMPARE(
            Utilities::getActionTranslatedText(file, QStringLiteral("com.x.a"), QStringLiteral("Name")), actionName);
        QCOMPARE(Utilities::getPluginOrLocalizationTranslatedText(file, QStringLiteral("Category")), category);
    }

    void missingLanguageFileGivesEmptyTexts()
    {
        const QString missing = m_packsDir->filePath(QStringLiteral("absent.json"));
        // QString compares null and empty as equal, so this accepts either from the functions.
        QCOMPARE(Utilities::getActionTranslatedText(missing, QStringLiteral("a"), QStringLiteral("Name")), QString());
        QCOMPARE(Utilities::getPluginOrLocalizationTranslatedText(missing, QStringLiteral("Category")), QString());
    }

private:
    // Owns the scratch packs. The folder is deleted with this object, so it has to outlive the
    // lookups that read from m_packsPath.
    std::unique_ptr<QTemporaryDir> m_packsDir;
    QString m_packsPath;
};

// Starts a QCoreApplication without a GUI before the tests run; the shared instance test needs it
// as the parent.
QTEST_GUILESS_MAIN(tst_Language)
#include "tst_language.moc"
