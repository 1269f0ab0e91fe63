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

// Every source file of the program, by its path in the tree.
QMap<QString, QString> programSources()
{
    QMap<QString, QString> sources;
    QDirIterator files(kSourceRoot + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
        QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        sources.insert(QDir(kSourceRoot).relativeFilePath(path), readText(path));
    }
    return sources;
}

// A string literal's text as the program sees it: "\xE5\x95\x86" escapes are UTF-8 bytes.
QString literalText(const QString& written)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < written.size(); ++i) {
        bool isByte = false;
        if (written.at(i) == QLatin1Char('\\') && i + 3 < written.size() && written.at(i + 1) == QLatin1Char('x')) {
            const int byte = written.mid(i + 2, 2).toInt(&isByte, 16);
            if (isByte) {
                bytes.append(static_cast<char>(byte));
                i += 3;
            }
        }
        if (!isByte)
            bytes.append(QString(written.at(i)).toUtf8());
    }
    return QString::fromUtf8(bytes);
}

// The translation keys the sources ask for, each with the files that ask: string literals passed to getTranslation,
// and to a function that passes its key parameter on to getTranslation (the small "translated(key, fallback)" helpers
// of the widgets); and every key written beside its Chinese fallback, however it travels to the lookup (a table of
// texts, a window's text record, a lambda or a method that takes the key with other arguments).
QMap<QString, QStringList> keysAskedFor(const QMap<QString, QString>& sources)
{
    static const QString literal = QStringLiteral(
        "\\(\\s*(?:QStringLiteral\\(|QLatin1String\\(|QString::fromUtf8\\(|QString::fromLatin1\\(|u)?\"([^\"\\\\]+)\"");
    static const QRegularExpression direct(QStringLiteral(R"re(\bgetTranslation)re") + literal);
    static const QRegularExpression helper(
        QStringLiteral(
            R"re(^\S[^;]*?\b(\w+)\((?:const char\* ?|const QString& ?|QLatin1String |QStringView )\w*[kK]ey\b)re"),
        QRegularExpression::MultilineOption);
    // A key and, next to it, its fallback; a lookahead, so that in ("name", "Key", "fallback") both neighbours are
    // tried.
    static const QString wrapped
        = QStringLiteral("(?:QStringLiteral\\(|QLatin1String\\(|QString::fromUtf8\\(|QString::fromLatin1\\(|u8)?\\s*");
    static const QRegularExpression keyBesideFallback(QStringLiteral("(?<![\\w\"])(?=") + wrapped
        + QStringLiteral("\"([A-Za-z0-9]\\w*)\"\\s*\\)?\\s*,\\s*") + wrapped
        + QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\")"));
    static const QRegularExpression chinese(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    // A language code beside the language's own name ("zh_CN", "中文") is not a text to look up.
    static const QRegularExpression languageCode(QStringLiteral("^[a-z]{2}(_[A-Z]{2})?$"));

    QSet<QString> helpers;
    for (const QString& text : sources) {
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
    auto ask = [&keys](const QString& key, const QString& file) {
        QStringList& files = keys[key];
        if (!files.contains(file))
            files.append(file);
    };
    for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
        for (const QRegularExpression& call : std::as_const(calls)) {
            for (auto match = call.globalMatch(source.value()); match.hasNext();)
                ask(match.next().captured(1), source.key());
        }
        for (auto match = keyBesideFallback.globalMatch(source.value()); match.hasNext();) {
            const QRegularExpressionMatch pair = match.next();
            if (literalText(pair.captured(2)).contains(chinese) && !languageCode.match(pair.captured(1)).hasMatch())
                ask(pair.captured(1), source.key());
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
        QStringLiteral("^\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*:"), QRegularExpression::MultilineOption);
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
    void scanFindsEveryWayOfAsking_data();
    void scanFindsEveryWayOfAsking();
    void everyKeyTheCodeAsksForIsInEveryPack();
    void packsAreSortedAndAgree();
    void latinTextsHaveNoFullWidthPunctuation();
};

void TestLanguagePacks::scanFindsEveryWayOfAsking_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("keys");

    const QString helper
        = QStringLiteral("QString translated(const char* key, const char* fallback)\n"
                         "{\n    return LanguageUtilities::instance()->getTranslation(key, fallback);\n}\n");
    QTest::newRow("direct, English fallback")
        << QStringLiteral("language->getTranslation(QStringLiteral(\"Store\"), QStringLiteral(\"Store\"));")
        << QStringList {QStringLiteral("Store")};
    QTest::newRow("through a helper") << helper
            + QStringLiteral("label->setText(translated(\"MouseLeftButton\", \"Left\"));")
                                      << QStringList {QStringLiteral("MouseLeftButton")};
    QTest::newRow("table of texts") << QStringLiteral("constexpr Choice kChoices {{{\"1Minute\", \"1分钟\", 60000}}};")
                                    << QStringList {QStringLiteral("1Minute")};
    QTest::newRow("text record of a window")
        << QStringLiteral("Texts {QStringLiteral(\"UpdateScreensaver\"), QStringLiteral(\"更新屏保\"),\n"
                          "    QStringLiteral(\"SelectScreensaver\"), QStringLiteral(\"选择屏保\")}")
        << QStringList {QStringLiteral("SelectScreensaver"), QStringLiteral("UpdateScreensaver")};
    QTest::newRow("lambda taking the key")
        << QStringLiteral("m_mode = makeModeButton(\"ScreensaverMode\", QStringLiteral(\"屏保模式\"));")
        << QStringList {QStringLiteral("ScreensaverMode")};
    QTest::newRow("key after an object name")
        << QStringLiteral("makeButton(QStringLiteral(\"ok\"), QStringLiteral(\"Ok\"), QStringLiteral(\"确定\"), 40);")
        << QStringList {QStringLiteral("Ok")};
    QTest::newRow("key after a log text")
        << QStringLiteral("askUser(QString::fromUtf8(\"请求安装插件\"), QStringLiteral(\"SureInstallPlugin\"),\n"
                          "    QString::fromUtf8(\"确定要安装插件“%1”吗？\"), title);")
        << QStringList {QStringLiteral("SureInstallPlugin")};
    QTest::newRow("escaped fallback") << QStringLiteral(
        "show(QStringLiteral(\"StoreTitle\"), QString::fromUtf8(\"\\xE5\\x95\\x86\\xE5\\xBA\\x97\"));")
                                      << QStringList {QStringLiteral("StoreTitle")};
    QTest::newRow("no lookups") << QStringLiteral("names {{QStringLiteral(\"zh_CN\"), QStringLiteral(\"中文\")}};\n"
                                                  "qInfo() << \"已存在相同配置文件\";\n"
                                                  "json.insert(QStringLiteral(\"name\"), QStringLiteral(\"value\"));")
                                << QStringList {};
}

void TestLanguagePacks::scanFindsEveryWayOfAsking()
{
    QFETCH(QString, code);
    QFETCH(QStringList, keys);
    QCOMPARE(keysAskedFor({{QStringLiteral("src/widgets/sample.cpp"), code}}).keys(), keys);
}

void TestLanguagePacks::everyKeyTheCodeAsksForIsInEveryPack()
{
    const QMap<QString, QStringList> asked = keysAskedFor(programSources());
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
