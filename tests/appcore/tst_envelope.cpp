/*
 * Checks that data survives encryption into an envelope and back, and that damaged or foreign
 * input gives an empty result plus a logged reason. Keys can come from the settings file, so some
 * tests write a key there, watch the results change and rely on cleanup to remove it again.
 * Envelopes are then written to disk, including a full one, and the AES handler is tried directly
 * with the library key. Expected log lines have to be announced before the call that emits them.
 */
#include "appcore/packageenvelope.h"
#include "platform/crypto/qtaeshandler.h"
#include "profiles/utilities.h"
#include "support/fullfilesystem.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class tst_Envelope : public QObject
{
    Q_OBJECT

private:
    // An invalid QVariant, which is what {} gives, removes the key instead of storing an empty
    // value. The QSettings object lives only for this call, and its destructor writes the change
    // to the file before the code under test reads it.
    void setSetting(const QString& key, const QVariant& value)
    {
        QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
        if (value.isValid())
            settings.setValue(key, value);
        else
            settings.remove(key);
    }

    // The pattern may match anywhere in the message. QTest also fails the test when an announced
    // message never arrives, so this both hides the warning and demands it.
    static void expectWarning(const char* pattern)
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QString::fromLatin1(pattern)));
    }

private slots:
    void initTestCase()
    {
        vt::test::prepareTestEnvironment();
        QVERIFY(QDir().mkpath(Utilities::getVantorConfigPath()));
    }

    // QTest runs this after each test function and after each data row, even a failed one, so a
    // key set by one test can't change the result of the next.
    void cleanup()
    {
        setSetting(QStringLiteral("Security/packageKey"), {});
        setSetting(QStringLiteral("Security/libraryKey"), {});
    }

    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("plain");
        QTest::newRow("empty text") << QByteArray();
        QTest::newRow("manifest json") << QByteArray(R"({"Name":"场景","Version":"1.0"})");
        // The explicit length of 5 keeps the embedded zero bytes; without it the array would end
        // at the first one and be empty.
        QTest::newRow("binary with zero bytes") << QByteArray("\0\1\2\0\xff", 5);
        QTest::newRow("larger than one cipher call") << QByteArray(200000, 'x');
    }

    void roundTrip()
    {
        QFETCH(QByteArray, plain);
        const QByteArray envelope = PackageEnvelope::encode(plain);
        // The cipher text is as long as the plain text, so an envelope of empty text is exactly
        // MinimumSize bytes.
        QCOMPARE(envelope.size(), PackageEnvelope::MinimumSize + plain.size());
        QVERIFY(envelope.startsWith("VTPK"));
        // An empty prefix is contained in every array and a very short one could turn up by
        // chance, so only longer texts are searched for in the envelope.
        if (plain.size() > 8)
            QVERIFY(!envelope.contains(plain.left(8)));
        QCOMPARE(PackageEnvelope::decode(envelope), plain);
        // A fresh nonce each time: the same text never gives the same envelope twice.
        QVERIFY(PackageEnvelope::encode(plain) != envelope);
    }

    void damagedEnvelopeReadsEmpty_data()
    {
        QTest::addColumn<QByteArray>("envelope");
        QTest::addColumn<QString>("reason");
        const QByteArray good = PackageEnvelope::encode(R"({"Name":"Scene"})");
        // Flips the lowest bit of one byte in a copy. The length stays the same and the good
        // envelope remains intact for the other rows.
        auto flipped = [&good](int index) {
            QByteArray copy = good;
            copy[index] = char(copy[index] ^ 0x01);
            return copy;
        };
        QTest::newRow("empty input") << QByteArray() << "too short";
        QTest::newRow("header only") << good.left(PackageEnvelope::HeaderSize) << "too short";
        QTest::newRow("one byte short of the minimum") << good.left(PackageEnvelope::MinimumSize - 1) << "too short";
        // The plain text has 16 bytes, so this cut leaves MinimumSize + 15. That passes the length
        // check, and only authentication can notice the loss.
        QTest::newRow("last byte cut off") << good.chopped(1) << "does not authenticate";
        QTest::newRow("cipher byte altered") << flipped(PackageEnvelope::HeaderSize + 2) << "does not authenticate";
        QTest::newRow("tag byte altered") << flipped(int(good.size()) - 1) << "does not authenticate";
        QTest::newRow("nonce byte altered") << flipped(6) << "does not authenticate";
        // The magic fills bytes 0 to 3, so index 4 is the version. It is reported by its own
        // reason, not as a failed authentication.
        QTest::newRow("version changed") << flipped(4) << "unknown format version";
        // The text must be at least MinimumSize long, or it would be refused as too short before
        // its magic counted.
        QTest::newRow("plain json is no envelope")
            << QByteArray(R"({"Name":"Scene","Version":"1.0","x":1})") << "wrong magic";
        QTest::newRow("bytes appended") << good + "tail"
                                        << "does not authenticate";
    }

    void damagedEnvelopeReadsEmpty()
    {
        QFETCH(QByteArray, envelope);
        QFETCH(QString, reason);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Package envelope ") + reason));
        QVERIFY(PackageEnvelope::decode(envelope).isEmpty());
    }

    void keyComesFromTheSettings()
    {
        const QByteArray withBuiltInKey = PackageEnvelope::encode("secret");
        // 32 bytes become 64 hex digits, the form in which the setting holds a key.
        setSetting(QStringLiteral("Security/packageKey"), QString::fromLatin1(QByteArray(32, '\x5a').toHex()));
        QCOMPARE(PackageEnvelope::packageKey(), QByteArray(32, '\x5a'));
        const QByteArray withConfiguredKey = PackageEnvelope::encode("secret");
        QCOMPARE(PackageEnvelope::decode(withConfiguredKey), QByteArray("secret"));
        // An envelope made under one key must not open under another. The change works in both
        // directions within one process, so a key read once and then kept would fail here.
        expectWarning("does not authenticate");
        QVERIFY(PackageEnvelope::decode(withBuiltInKey).isEmpty());

        setSetting(QStringLiteral("Security/packageKey"), {});
        QCOMPARE(PackageEnvelope::decode(withBuiltInKey), QByteArray("secret"));
        expectWarning("does not authenticate");
        QVERIFY(PackageEnvelope::decode(withConfiguredKey).isEmpty());
    }

    // Each value breaks a different rule: 6 digits are only 3 bytes, 64 times z has the right
    // length but no hex digit, and 65 digits are one more than a key needs.
    void malformedKeySettingFallsBackToTheBuiltInKey_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("too short") << QStringLiteral("abcdef");
        QTest::newRow("not hex") << QString(64, QLatin1Char('z'));
        QTest::newRow("one digit too many") << QString(65, QLatin1Char('a'));
    }

    void malformedKeySettingFallsBackToTheBuiltInKey()
    {
        QFETCH(QString, value);
        // Read while the setting is absent, so this is the built-in key that the malformed value
        // has to fall back to.
        const QByteArray builtIn = PackageEnvelope::packageKey();
        setSetting(QStringLiteral("Security/packageKey"), value);
        expectWarning("Security/packageKey.*built-in key");
        QCOMPARE(PackageEnvelope::packageKey(), builtIn);
    }

    void fileHelpers()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("manifest.loadingPackage"));
        QVERIFY(PackageEnvelope::readFile(path).isEmpty()); // missing: no log line expected
        QVERIFY(PackageEnvelope::writeFile(path, R"({"Name":"A"})"));
        QCOMPARE(PackageEnvelope::readFile(path), QByteArray(R"({"Name":"A"})"));
        QVERIFY(PackageEnvelope::writeFile(path, R"({"Name":"B"})"));
        QCOMPARE(PackageEnvelope::readFile(path), QByteArray(R"({"Name":"B"})"));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The last plain text has 12 bytes, so cutting 3 leaves the envelope above MinimumSize and
        // the expected warning is about authentication, not length.
        QVERIFY(file.resize(file.size() - 3));
        file.close();
        expectWarning("Package file .*manifest.loadingPackage does not authenticate");
        QVERIFY(PackageEnvelope::readFile(path).isEmpty());

        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Cannot write package file")));
        // The parent folder doesn't exist and writeFile doesn't create it: the call returns false
        // and logs a critical message.
        QVERIFY(!PackageEnvelope::writeFile(dir.filePath(QStringLiteral("missing/folder/x.loadingPackage")), "x"));
    }

    void fullDiskKeepsTheOldEnvelope()
    {
        vt::test::FullFileSystem disk;
        QVERIFY(disk.isValid());
        const QString path = disk.filePath(QStringLiteral("manifest.loadingPackage"));
        QVERIFY(PackageEnvelope::writeFile(path, R"({"Name":"A"})"));
        QVERIFY(disk.fill());
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("Cannot write package file")));
        // A failed write must leave the earlier envelope readable, so the old file can't be
        // truncated before the new content is complete.
        QVERIFY(!PackageEnvelope::writeFile(path, QByteArray(8000, ' ') + R"({"Name":"B"})"));
        disk.release();
        QCOMPARE(PackageEnvelope::readFile(path), QByteArray(R"({"Name":"A"})"));
        // Hidden files are listed too, so a leftover temporary file from the failed write would
        // show up as a second entry.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList {QStringLiteral("manifest.loadingPackage")});
    }

    void libraryDecipher_data()
    {
        QTest::addColumn<QString>("base64");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<bool>("warns");
        // Cipher texts made with `openssl enc -aes-256-ecb` and the library's built-in key.
        QTest::newRow("one block") << "7n8q/YLgqGkOWdUx4Z3raw=="
                                   << "token-123" << false;
        QTest::newRow("two blocks, UTF-8") << "gGC9bldt0cmqT6xLme4/haY4ctk7ht/o8HE+l8BupYM="
                                           << "钥匙 exactly16byt" << false;
        // This is the cipher text that libraryKeyIsASetting deciphers to token-123 with its own
        // key; under the built-in key it must give an empty string and a warning.
        QTest::newRow("enciphered with another key") << "yr97yqrQM/MricO3rUmeFw=="
                                                     << "" << true;
        QTest::newRow("not base64") << "***"
                                    << "" << true;
        // 12 base64 characters decode to 9 bytes, which is not a multiple of the 16-byte AES
        // block.
        QTest::newRow("not whole blocks") << "7n8q/YLgqGkO"
                                          << "" << true;
        QTest::newRow("empty") << ""
                               << "" << true;
    }

    void libraryDecipher()
    {
        QFETCH(QString, base64);
        QFETCH(QString, plain);
        QFETCH(bool, warns);
        if (warns)
            expectWarning("AES-ECB");
        QCOMPARE(QtAESHandler(PackageEnvelope::libraryKey()).decryptECB(base64), plain);
    }

    void libraryKeyIsASetting()
    {
        const QByteArray key = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
        setSetting(QStringLiteral("Security/libraryKey"), QString::fromLatin1(key.toHex()));
        QCOMPARE(QtAESHandler(PackageEnvelope::libraryKey()).decryptECB(QStringLiteral("yr97yqrQM/MricO3rUmeFw==")),
            QStringLiteral("token-123"));
        const QtAESHandler handler(key);
        // decryptECB takes base64, so encryptECB has to return base64 as well for its result to be
        // passed straight back.
        QCOMPARE(handler.decryptECB(handler.encryptECB("round trip")), QStringLiteral("round trip"));
    }

    void wrongKeySizeRefusesToWork()
    {
        // 16 bytes would be a valid AES-128 key, but this handler accepts only 32. It then stays
        // unusable: encryption returns nothing and the GCM tag is left empty.
        expectWarning("AES key has 16 bytes");
        const QtAESHandler handler(QByteArray(16, 'k'));
        QVERIFY(!handler.isValid());
        QVERIFY(handler.encryptECB("text").isEmpty());
        QByteArray tag;
        QVERIFY(handler.encryptGCM("text", QByteArray(12, 'n'), {}, &tag).isEmpty());
        QVERIFY(tag.isEmpty());
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc output
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_Envelope)
#include "tst_envelope.moc"
