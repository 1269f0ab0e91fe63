#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The language packs against the code that reads them: every key the code asks for must be in every pack, in every
// language, or users see the Chinese fallback the code carries.
namespace {

const QString kSourceRoot = QDir::cleanPath(QStringLiteral(VT_TEST_DATA_DIR "/../.."));

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The translation keys the sources ask for, each with the files that ask: string literals passed to getTranslation,
// and to a function that passes its key parameter on to getTranslation (the small "translated(key, fallback)" helpers
// of the widgets).
QMap<QString, QStringList> keysAskedFor()
{
    static const QString literal = QStringLiteral(
        R"re(\(\s*(?:QStringLiteral\(|QLatin1String\(|QString::fromUtf8\(|QString::fromLatin1\(|u)?"([^"\\]+)")re");
    static const QRegularExpression direct(QStringLiteral(R"re(\bgetTranslation)re") + literal);
    static const QRegularExpression helper(
        QStringLiteral(
            R"re(^\S[^;]*?\b(\w+)\((?:const char\* ?|const QString& ?|QLatin1String |QStringView )\w*[kK]ey\b)re"),
        QRegularExpression::MultilineOption);

    QMap<QString, QString> sources;
    QDirIterator files(kSourceRoot + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
        QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        sources.insert(QDir(kSourceRoot).relativeFilePath(path), readText(path));
    }

    QSet<QString> helpers;
    for (const QString& text : std::as_const(sources)) {
        if (!text.contains(QLatin1String("getTranslation")))
            continue;
        for (auto match = helper.globalMatch(text); match.hasNext();)
            helpers.insert(match.next().captured(1));
    }
    helpers.remove(QStringLiteral("getTranslation"));
    QList<QRegularExpression> calls {direct};
    for (const QString& name : std::as_const(helpers))
        // A method of the same name on another object (a message box's addButton) is not the helper.
        calls.append(QRegularExpression(QStringLiteral("(?<![.>])\\b") + name + literal));

    QMap<QString, QStringList> keys;
    for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
        for (const QRegularExpression& call : std::as_const(calls)) {
            for (auto match = call.globalMatch(source.value()); match.hasNext();)
                keys[match.next().captured(1)].append(source.key());
        }
    }
    return keys;
}

// Every language file of every pack: resources/qrc/JsonLanguage/<pack>/<language>.json.
QStringList packFiles()
{
    QStringList files;
    QDirIterator it(kSourceRoot + QStringLiteral("/resources/qrc/JsonLanguage"), {QStringLiteral("*.json")},
        QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

// The keys in the order the file writes them.
QStringList keysInFileOrder(const QString& path)
{
    static const QRegularExpression key(
        QStringLiteral(R"re(^\s*"((?:[^"\\]|\\.)*)"\s*:)re"), QRegularExpression::MultilineOption);
    QStringList keys;
    for (auto match = key.globalMatch(readText(path)); match.hasNext();)
        keys.append(match.next().captured(1));
    return keys;
}

} // namespace

class TestLanguagePacks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKeyTheCodeAsksForIsInEveryPack();
    void packsAreSortedAndAgree();
    void latinTextsHaveNoFullWidthPunctuation();
};

void TestLanguagePacks::everyKeyTheCodeAsksForIsInEveryPack()
{
    const QMap<QString, QStringList> asked = keysAskedFor();
    // The scan itself must see both ways of asking, or an empty scan would pass.
    QVERIFY2(asked.contains(QStringLiteral("ACopyOf")), "no direct getTranslation call found");
    QVERIFY2(asked.contains(QStringLiteral("MouseLeftButton")), "no key passed through a helper found");

    const QStringList files = packFiles();
    QVERIFY(!files.isEmpty());
    QStringList missing;
    for (const QString& path : files) {
        const QJsonObject texts = QJsonDocument::fromJson(readText(path).toUtf8()).object();
        QVERIFY2(!texts.isEmpty(), qPrintable(path));
        for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
            if (!texts.contains(it.key()))
                missing.append(QStringLiteral("%1 lacks \"%2\" (asked for in %3)")
                                   .arg(QDir(kSourceRoot).relativeFilePath(path), it.key(), it.value().join(", ")));
        }
    }
    for (const QString& line : std::as_const(missing))
        qWarning().noquote() << line;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 texts missing (listed above)").arg(missing.size())));
}

void TestLanguagePacks::packsAreSortedAndAgree()
{
    QMap<QString, QStringList> keysOfPack;
    for (const QString& path : packFiles()) {
        const QStringList keys = keysInFileOrder(path);
        QStringList sorted = keys;
        sorted.sort();
        QVERIFY2(keys == sorted, qPrintable(path + QStringLiteral(": keys are not in alphabetical order")));
        QVERIFY2(sorted.removeDuplicates() == 0, qPrintable(path + QStringLiteral(": a key is given twice")));

        // The languages of one pack hold the same keys.
        const QString pack = QFileInfo(path).dir().dirName();
        if (keysOfPack.contains(pack))
            QVERIFY2(keysOfPack.value(pack) == keys, qPrintable(path + QStringLiteral(": keys differ from ") + pack));
        else
            keysOfPack.insert(pack, keys);
    }
}

void TestLanguagePacks::latinTextsHaveNoFullWidthPunctuation()
{
    // Full-width punctuation ("Title：") belongs to Chinese, Japanese and Korean texts; in a Latin text a font
    // without those characters draws boxes, and one with them leaves wide gaps.
    static const QRegularExpression fullWidth(QStringLiteral("[\\x{3000}-\\x{303f}\\x{ff00}-\\x{ffef}]"));
    static const QStringList cjkLanguages {QStringLiteral("zh"), QStringLiteral("ja"), QStringLiteral("ko")};
    QStringList found;
    int latinFiles = 0;
    for (const QString& path : packFiles()) {
        const QString language = QFileInfo(path).baseName();
        if (cjkLanguages.contains(language.left(2)))
            continue;
        ++latinFiles;
        const QJsonObject texts = QJsonDocument::fromJson(readText(path).toUtf8()).object();
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
            if (it.value().toString().contains(fullWidth))
                found.append(QStringLiteral("%1: \"%2\": %3")
                                 .arg(QDir(kSourceRoot).relativeFilePath(path), it.key(), it.value().toString()));
        }
    }
    QVERIFY(latinFiles > 0);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestLanguagePacks)
#include "tst_languagepacks.moc"
