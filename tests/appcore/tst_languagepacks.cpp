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

// One string literal of a source, or several written side by side (which the compiler joins): where it stands and
// its text as the program sees it.
struct Literal
{
    qsizetype begin = 0;
    qsizetype end = 0;
    QString text;
};

// The source's string literals in order, and the source with its comments and the literals' insides blanked (line
// breaks kept), so that what is left is the code around them.
QList<Literal> stringLiterals(const QString& source, QString* code)
{
    QList<Literal> literals;
    *code = source;
    auto blank = [code](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < code->size(); ++i) {
            if (code->at(i) != QLatin1Char('\n'))
                (*code)[i] = QLatin1Char(' ');
        }
    };
    const qsizetype size = source.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < size ? source.at(i + 1) : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            const qsizetype end = source.indexOf(QLatin1Char('\n'), i);
            blank(i, end < 0 ? size : end);
            i = end < 0 ? size : end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = source.indexOf(QLatin1String("*/"), i + 2);
            blank(i, end < 0 ? size : end + 2);
            i = end < 0 ? size : end + 1;
        } else if (c == QLatin1Char('\'')) {
            // A character ('"', '\'') or a digit separator (1'000).
            const bool separator = i > 0 && source.at(i - 1).isDigit();
            if (!separator) {
                qsizetype end = i + 1;
                while (end < size && source.at(end) != QLatin1Char('\'') && source.at(end) != QLatin1Char('\n'))
                    end += source.at(end) == QLatin1Char('\\') ? 2 : 1;
                i = end;
            }
        } else if (c == QLatin1Char('"')) {
            Literal literal;
            literal.begin = i;
            qsizetype end = i + 1;
            if (i > 0 && source.at(i - 1) == QLatin1Char('R')) {
                const qsizetype open = source.indexOf(QLatin1Char('('), i);
                const QString closing = QLatin1Char(')') + source.mid(i + 1, open - i - 1) + QLatin1Char('"');
                end = source.indexOf(closing, open);
                end = end < 0 ? size : end + closing.size() - 1;
                literal.text = source.mid(open + 1, end - open - closing.size());
            } else {
                while (end < size && source.at(end) != QLatin1Char('"') && source.at(end) != QLatin1Char('\n'))
                    end += source.at(end) == QLatin1Char('\\') ? 2 : 1;
                literal.text = literalText(source.mid(i + 1, end - i - 1));
            }
            literal.end = end + 1;
            blank(i + 1, end);
            // Joined to the literal before it when only blanks stand between.
            if (!literals.isEmpty() && code->mid(literals.last().end, i - literals.last().end).trimmed().isEmpty()) {
                literals.last().end = literal.end;
                literals.last().text += literal.text;
            } else {
                literals.append(literal);
            }
            i = end;
        }
    }
    return literals;
}

// Chinese, Japanese and Korean words: ideographs, kana and hangul (full-width punctuation alone is no word).
bool hasCjkWords(const QString& text)
{
    static const QRegularExpression words(
        QStringLiteral("[\\x{3040}-\\x{30ff}\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}\\x{ac00}-\\x{d7af}]"));
    return text.contains(words);
}

// The hard-coded Chinese (or Japanese, Korean) texts of the sources that may reach the screen, as "file:line: text".
// A text is taken as the program's own words unless it is the fallback beside a key (the key is looked up), the text
// a log line writes (a statement that logs, or a name that says it is a log), or the log text of a question asked
// with a key and its fallback (askUser(logText, key, fallback)). Comments are not looked at.
QStringList hardCodedScreenTexts(const QMap<QString, QString>& sources)
{
    static const QRegularExpression keyLike(QStringLiteral("^[A-Za-z0-9][\\w.]*$"));
    // What stands between a key and its fallback: the end of the key's wrapper, a comma, the fallback's wrapper.
    static const QRegularExpression between(QStringLiteral(
        "^\\s*\\)?\\s*,\\s*(?:QStringLiteral\\(|QLatin1String\\(|QString::fromUtf8\\(|QString::fromLatin1\\(|u8|u)?$"));
    static const QRegularExpression logging(QStringLiteral(
        "\\bq(?:C)?(?:Debug|Info|Warning|Critical|Fatal)\\b|\\blog(?:[A-Z]\\w*)?s?\\b|\\w[a-z]Logs?\\b"));
    QStringList found;
    for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
        QString code;
        const QList<Literal> literals = stringLiterals(source.value(), &code);
        auto pairsWith = [&](qsizetype first, qsizetype second) {
            return first >= 0 && second < literals.size() && keyLike.match(literals.at(first).text).hasMatch()
                && code.mid(literals.at(first).end, literals.at(second).begin - literals.at(first).end)
                       .contains(between);
        };
        for (qsizetype i = 0; i < literals.size(); ++i) {
            const Literal& literal = literals.at(i);
            if (!hasCjkWords(literal.text))
                continue;
            const bool fallback = pairsWith(i - 1, i);
            const bool logOfAQuestion = i + 2 < literals.size() && pairsWith(i + 1, i + 2)
                && hasCjkWords(literals.at(i + 2).text)
                && code.mid(literal.end, literals.at(i + 1).begin - literal.end).contains(between);
            if (fallback || logOfAQuestion)
                continue;
            // The statement around the text: from the end of the last one (or the start of a block) to its ';'.
            qsizetype start = literal.begin;
            while (start > 0) {
                const QChar c = code.at(start - 1);
                if (c == QLatin1Char(';') || c == QLatin1Char('}')
                    || (c == QLatin1Char('{') && code.mid(start).startsWith(QLatin1Char('\n'))))
                    break;
                --start;
            }
            qsizetype end = code.indexOf(QLatin1Char(';'), literal.end);
            if (end < 0)
                end = code.size();
            if (code.mid(start, end - start).contains(logging))
                continue;
            const qsizetype line = code.left(literal.begin).count(QLatin1Char('\n')) + 1;
            found.append(QStringLiteral("%1:%2: %3").arg(source.key()).arg(line).arg(literal.text));
        }
    }
    return found;
}

} // namespace

class TestLanguagePacks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scanFindsEveryWayOfAsking_data();
    void scanFindsEveryWayOfAsking();
    void everyKeyTheCodeAsksForIsInEveryPack();
    void scanFindsHardCodedScreenTexts_data();
    void scanFindsHardCodedScreenTexts();
    void noHardCodedTextReachesTheScreen();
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

void TestLanguagePacks::scanFindsHardCodedScreenTexts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("found");

    const QString file = QStringLiteral("src/widgets/sample.cpp");
    QTest::newRow("shown as it is") << QStringLiteral("label->setText(QStringLiteral(\"设备已断开\"));")
                                    << QStringList {file + QStringLiteral(":1: 设备已断开")};
    QTest::newRow("sent to a window") << QStringLiteral(
        "int a;\nQ_EMIT sigLogoUploadError(QStringLiteral(\"：失败\"));")
                                      << QStringList {file + QStringLiteral(":2: ：失败")};
    QTest::newRow("a dialog is no log") << QStringLiteral("dialog.setText(u\"上传\");")
                                        << QStringList {file + QStringLiteral(":1: 上传")};
    QTest::newRow("joined over two lines") << QStringLiteral("box.setText(\"第一行\"\n    \"第二行\");")
                                           << QStringList {file + QStringLiteral(":1: 第一行第二行")};
    QTest::newRow("fallback beside its key")
        << QStringLiteral("translated(\"FailedToUpload\", \"上传失败\");\n"
                          "translated(\"Other...\",\n    QStringLiteral(\"其他...\"));\n"
                          "tr(QStringLiteral(\"SavingStopped\"), QStringLiteral(\"第一行\"\n    \"第二行\"));")
        << QStringList {};
    QTest::newRow("texts of the log") << QStringLiteral(
        "qCritical() << \"无法播放\";\nlog(QStringLiteral(\"设备 %1\").arg(key), true);\n"
        "const QString kEmptyImageLog = QStringLiteral(\"不能为空\");\n"
        "static const char* const sceneLogs[] = {\"第一个\", \"第二个\"};")
                                      << QStringList {};
    QTest::newRow("log text of a question")
        << QStringLiteral("askUser(QString::fromUtf8(\"请求安装插件\"), QStringLiteral(\"SureInstallPlugin\"),\n"
                          "    QString::fromUtf8(\"确定要安装插件“%1”吗？\"), title);")
        << QStringList {};
    QTest::newRow("comments, characters and punctuation")
        << QStringLiteral("// \"右\"\n/* \"左\" */ char quote = '\"';\nlabel->setText(QStringLiteral(\"Touchbar：\"));")
        << QStringList {};
}

void TestLanguagePacks::scanFindsHardCodedScreenTexts()
{
    QFETCH(QString, code);
    QFETCH(QStringList, found);
    QCOMPARE(hardCodedScreenTexts({{QStringLiteral("src/widgets/sample.cpp"), code}}), found);
}

void TestLanguagePacks::noHardCodedTextReachesTheScreen()
{
    // Texts the scan cannot tell from the program's words, each with why it never reaches a screen in another
    // language.
    const QMap<QString, QStringList> notShownInOtherLanguages {
        // The direction words of one edition's Japanese interface, used only when Japanese is chosen.
        {QStringLiteral("src/inspector/hotkeypages.cpp"), {QStringLiteral("右"), QStringLiteral("左")}},
        // A status the login reports, compared and never shown.
        {QStringLiteral("src/streaming/youtube/youtubepluginwidget.cpp"), {QStringLiteral("正在登录，请稍候...")}},
    };
    QStringList found;
    for (const QString& entry : hardCodedScreenTexts(programSources())) {
        const QString file = entry.section(QLatin1Char(':'), 0, 0);
        const QString text = entry.section(QStringLiteral(": "), 1);
        if (!notShownInOtherLanguages.value(file).contains(text))
            found.append(entry);
    }
    QVERIFY2(found.isEmpty(),
        qPrintable(QStringLiteral("texts shown in every language; give each a key of the language packs:\n")
            + found.join(QLatin1Char('\n'))));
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
