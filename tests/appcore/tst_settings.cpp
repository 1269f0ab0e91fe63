/*
 * Exercises the persistent settings behind Utilities, from default values and round trips to
 * damaged files and storage that refuses writes. init() removes the file and its folder before
 * each test function and each table row, so a test starts from an empty store and must create the
 * folder itself if it writes the file directly. Values go in through the save functions or
 * straight into the INI file, and come back through the getters. The tests therefore also pin down
 * the file format and the rule that every getter used here follows what is on disk.
 */
#include "profiles/utilities.h"
#include "support/logcapture.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <sys/mount.h>

#include <functional>

using Read = std::function<QVariant()>;
using Write = std::function<void()>;
// Read and Write are different std::function types, so each needs its own declaration before it
// can be a table column.
Q_DECLARE_METATYPE(Read)
Q_DECLARE_METATYPE(Write)

namespace {

// Written behind the store's back, as another process or an older version would have left the file.
Write writeRaw(const QString& key, const QVariant& value)
{
    // Key and value are captured by copy because the lambda runs in the test function, long after
    // the table was built. The local QSettings writes its change out when it is destroyed, so the
    // file is complete before the next getter reads it.
    return [key, value] {
        QSettings settings(Utilities::getVantorConfigFilePath(), QSettings::IniFormat);
        settings.setValue(key, value);
    };
}

// Appends without looking for an existing separator, so the folder must be passed without one:
// "/srv/pictures" becomes "/srv/pictures/".
QString withSeparator(const QString& folder)
{
    return QDir::toNativeSeparators(folder) + QDir::separator();
}

} // namespace

class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { vt::test::prepareTestEnvironment(); }

    void init()
    {
        // QTest calls init() before every row too, so no row sees a value stored by the one
        // before.
        QFile::remove(Utilities::getVantorConfigFilePath());
        QDir(Utilities::getVantorConfigPath()).removeRecursively();
    }

    // A row holds a getter, its answer on an empty store, a writing step and the answer expected
    // after it. QVariant lets strings, numbers and flags share the same columns.
    void defaultsAndRoundTrips_data()
    {
        QTest::addColumn<Read>("read");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<Write>("write");
        QTest::addColumn<QVariant>("readBack");

        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        const QString audio = Utilities::getVantorAudioPath();

        QTest::newRow("current device") << Read([] { return QVariant(Utilities::getCurrentDevice()); })
                                        << QVariant(QStringLiteral("UnknownDevice"))
                                        << Write([] { Utilities::saveCurrentDevice(QStringLiteral("Vantor[L046D]")); })
                                        << QVariant(QStringLiteral("Vantor[L046D]"));
        QTest::newRow("model key with a trailing blank is kept whole")
            << Read([] { return QVariant(Utilities::getCurrentDevice()); }) << QVariant(QStringLiteral("UnknownDevice"))
            << Write([] { Utilities::saveCurrentDevice(QStringLiteral("Velk-RV50 ")); })
            << QVariant(QStringLiteral("Velk-RV50 "));
        // The invalid QVariant makes the test skip the default check, so only the stored index is
        // compared here.
        QTest::newRow("stored language index")
            << Read([] { return QVariant(Utilities::getLanguage("Corvel")); }) << QVariant()
            << Write([] { Utilities::saveLanguage(3); }) << QVariant(3);
        QTest::newRow("default scenes copied")
            << Read([] { return QVariant(Utilities::isCopyDefaultProfile()); }) << QVariant(false)
            << Write([] { Utilities::alreadyCopyDefaultProfile(); }) << QVariant(true);
        // This flag and the next two are on by default, so the rows write false; writing true
        // would pass even if nothing were stored.
        QTest::newRow("ask before replacing an action")
            << Read([] { return QVariant(Utilities::getShowQueryReplaceActionDialogFlag()); }) << QVariant(true)
            << Write([] { Utilities::setShowQueryReplaceActionDialogFlag(false); }) << QVariant(false);
        QTest::newRow("ask before deleting an action")
            << Read([] { return QVariant(Utilities::getShowQueryDeleteActionDialogFlag()); }) << QVariant(true)
            << Write([] { Utilities::setShowQueryDeleteActionDialogFlag(false); }) << QVariant(false);
        QTest::newRow("ask before exiting")
            << Read([] { return QVariant(Utilities::getShowQueryExitApplicationDialogFlag()); }) << QVariant(true)
            << Write([] { Utilities::setShowQueryExitApplicationDialogFlag(false); }) << QVariant(false);
        QTest::newRow("data reset pending")
            << Read([] { return QVariant(Utilities::isResetData()); }) << QVariant(false)
            << Write([] { Utilities::updateResetDataState(true); }) << QVariant(true);
        QTest::newRow("open folder gets a separator")
            << Read([] { return QVariant(Utilities::getOpenFilePath()); }) << QVariant(withSeparator(desktop))
            << Write([] { Utilities::saveOpenFilePath(QStringLiteral("/srv/pictures")); })
            << QVariant(withSeparator(QStringLiteral("/srv/pictures")));
        // The input already ends in a separator and the result must have exactly one, not
        // "/srv/pictures//".
        QTest::newRow("open folder keeps a single separator")
            << Read([] { return QVariant(Utilities::getOpenFilePath()); }) << QVariant(withSeparator(desktop))
            << Write([] { Utilities::saveOpenFilePath(QStringLiteral("/srv/pictures/")); })
            << QVariant(withSeparator(QStringLiteral("/srv/pictures")));
        QTest::newRow("empty open folder is not stored")
            << Read([] { return QVariant(Utilities::getOpenFilePath()); }) << QVariant(withSeparator(desktop))
            << Write([] { Utilities::saveOpenFilePath(QString()); }) << QVariant(withSeparator(desktop));
        QTest::newRow("save folder gets a separator")
            << Read([] { return QVariant(Utilities::getSaveFilePath()); }) << QVariant(withSeparator(desktop))
            << Write([] { Utilities::saveSaveFilePath(QStringLiteral("/srv/exports")); })
            << QVariant(withSeparator(QStringLiteral("/srv/exports")));
        // Stores a real folder first, so the row shows that an empty one neither erases nor
        // replaces an earlier choice. The matching row for the open folder starts from an empty
        // store and covers only the default.
        QTest::newRow("empty save folder is not stored") << Read([] {
            return QVariant(Utilities::getSaveFilePath());
        }) << QVariant(withSeparator(desktop)) << Write([] {
            Utilities::saveSaveFilePath(QStringLiteral("/srv/exports"));
            Utilities::saveSaveFilePath(QString());
        }) << QVariant(withSeparator(QStringLiteral("/srv/exports")));
        // Unlike the open and save folders, this one comes back exactly as stored, without a
        // separator added.
        QTest::newRow("audio folder") << Read([] { return QVariant(Utilities::getSelectAudioFilePath()); })
                                      << QVariant(audio)
                                      << Write([] { Utilities::saveSelectAudioFilePath(QStringLiteral("/srv/music")); })
                                      << QVariant(QStringLiteral("/srv/music"));
        QTest::newRow("rotation angle") << Read([] { return QVariant(Utilities::getRotationAngle()); }) << QVariant(0)
                                        << Write([] { Utilities::saveRotationAngle(180); }) << QVariant(180);
        // The text cannot be converted to a number, so the getter has to answer 0, the same as
        // with no entry at all.
        QTest::newRow("unreadable rotation angle reads as the default")
            << Read([] { return QVariant(Utilities::getRotationAngle()); }) << QVariant(0)
            << writeRaw(QStringLiteral("RotationAngle/angle"), QStringLiteral("sideways")) << QVariant(0);
        QTest::newRow("large icons") << Read([] { return QVariant(Utilities::useLargeIcon()); }) << QVariant(false)
                                     << Write([] { Utilities::saveUseLargeIconFlags(true); }) << QVariant(true);
        // The device name is the key inside the ScreenOffTime group. With neither that key nor the
        // general one present, the getter answers -10087.
        QTest::newRow("screen-off time of a device")
            << Read([] { return QVariant(Utilities::getScreenOffTime(QStringLiteral("Velk-RV50"))); })
            << QVariant(qint64(-10087)) << writeRaw(QStringLiteral("ScreenOffTime/Velk-RV50"), qint64(600000))
            << QVariant(qint64(600000));
        // Only the general key "time" is written. The device has no entry of its own, so its
        // getter must answer 30000.
        QTest::newRow("screen-off time falls back to the general time")
            << Read([] { return QVariant(Utilities::getScreenOffTime(QStringLiteral("Velk-RV50"))); })
            << QVariant(qint64(-10087)) << writeRaw(QStringLiteral("ScreenOffTime/time"), qint64(30000))
            << QVariant(qint64(30000));
        // The stored -1 must not come back as a time. It sends the getter on to the general time,
        // which is not stored either, so the result is -10087 again.
        QTest::newRow("screen-off time of -1 means the general time")
            << Read([] { return QVariant(Utilities::getScreenOffTime(QStringLiteral("Velk-RV50"))); })
            << QVariant(qint64(-10087)) << writeRaw(QStringLiteral("ScreenOffTime/Velk-RV50"), qint64(-1))
            << QVariant(qint64(-10087));
        QTest::newRow("brightness of a device")
            << Read([] { return QVariant(Utilities::getDeviceBrightness("Corvel", QStringLiteral("Velk-RV50"))); })
            << QVariant(25) << writeRaw(QStringLiteral("DeviceBrightness/Velk-RV50"), 80) << QVariant(80);
        // The value 80 is written for another device, so TRV60R must still read 50. The row thus
        // checks both the different default and that devices do not share a brightness.
        QTest::newRow("brightness default of the TULMO_ru edition")
            << Read([] { return QVariant(Utilities::getDeviceBrightness("TULMO_ru", QStringLiteral("TRV60R"))); })
            << QVariant(50) << writeRaw(QStringLiteral("DeviceBrightness/Velk-RV50"), 80) << QVariant(50);
    }

    void defaultsAndRoundTrips()
    {
        QFETCH(Read, read);
        QFETCH(QVariant, defaultValue);
        QFETCH(Write, write);
        QFETCH(QVariant, readBack);

        // The default has to be read before write() runs, while the store is still empty.
        if (defaultValue.isValid()) {
            QCOMPARE(read(), defaultValue);
        }
        write();
        QCOMPARE(read(), readBack);
    }

    // Reads the raw text to fix the group and key names, which existing settings files depend on.
    // Each group holds a single key here, so the key line can be expected directly below its
    // header. The brackets in the device name must be stored unescaped.
    void storeIsAnIniFileInTheConfigFolder()
    {
        Utilities::saveRotationAngle(270);
        Utilities::saveCurrentDevice(QStringLiteral("Vantor[L583D]"));

        QFile file(Utilities::getVantorConfigFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("[RotationAngle]\nangle=270")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("[VantorCurrentDevice]\nDevice=Vantor[L583D]")), qPrintable(text));
    }

    void changesOnDiskAreSeenAtTheNextCall()
    {
        Utilities::saveRotationAngle(90);
        QCOMPARE(Utilities::getRotationAngle(), 90);

        // Another program (or a second instance) rewrites the file in between.
        QFile file(Utilities::getVantorConfigFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[RotationAngle]\nangle=270\n\n[VantorIconMode]\nLargeIcon=true\n");
        // Closing flushes QFile's buffer; until then the getters could still find an incomplete
        // file.
        file.close();

        QCOMPARE(Utilities::getRotationAngle(), 270);
        // This key was not in the file that the first calls used, so entries added from outside
        // must show up as well as changed ones.
        QVERIFY(Utilities::useLargeIcon());
    }

    // The flag says whether the content counts as damaged. Damaged content must be set aside and
    // replaced by an empty store, while odd but valid content must stay in use.
    void unreadableFileIsKeptAsideOnce_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("unreadable");

        QTest::newRow("zeros, as a crash during a write leaves") << QByteArray(512, '\0') << true;
        QTest::newRow("bytes that are not UTF-8") << QByteArray("[RotationAngle]\nangle=\xff\xfe\n") << true;
        QTest::newRow("section without its end") << QByteArray("[RotationAngle\nangle=90\n") << true;
        // The angle line is well formed by itself, yet the whole file counts as damaged: the test
        // expects 0 afterwards, not 90.
        QTest::newRow("a line that is no setting") << QByteArray("[RotationAngle]\nangle=90\n{\"json\": 1}\n") << true;
        // Covers a byte order mark, both comment signs, an empty line and mixed line endings in
        // one file; the angle must still read as 90.
        QTest::newRow("comments, blank lines and a byte order mark")
            << QByteArray("\xEF\xBB\xBF; kept by hand\n\n[RotationAngle]\r\nangle=90\r\n# end\n") << false;
        // In the file, the 9 is followed by a backslash and a line break, then 0. Joined, the two
        // lines give 90, the value the test expects for every readable row.
        QTest::newRow("a value continued on the next line")
            << QByteArray("[RotationAngle]\nangle=9\\\n0\n[Other]\nkey=\"a b\"\n") << false;
    }

    void unreadableFileIsKeptAsideOnce()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, unreadable);
        // init() removed the folder, and QFile does not create missing folders when it opens a
        // file.
        QVERIFY(QDir().mkpath(Utilities::getVantorConfigPath()));
        QFile file(Utilities::getVantorConfigFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        // Has to be registered before the first call that touches the store. QTest also fails the
        // test if the announced message never comes, so this checks that the damage is reported.
        if (unreadable)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^The settings file .* cannot be read .* kept as"));
        Utilities::saveCurrentDevice(QStringLiteral("Velk-RV50"));
        QCOMPARE(Utilities::getCurrentDevice(), QStringLiteral("Velk-RV50"));
        // The pattern requires a dot and more after the settings file's full name, so the live
        // file itself is not counted.
        const QStringList aside
            = QDir(Utilities::getVantorConfigPath()).entryList({QStringLiteral("VantorConfig.plist.*")}, QDir::Files);
        // A save and a read have both used the store by now, and together they may leave only one
        // copy.
        QCOMPARE(aside.size(), unreadable ? 1 : 0);
        if (unreadable) {
            QFile kept(Utilities::getVantorConfigPath() + QLatin1Char('/') + aside.first());
            QVERIFY(kept.open(QIODevice::ReadOnly));
            // The copy must equal the damaged file byte for byte, so that its content can still be
            // recovered by hand.
            QCOMPARE(kept.readAll(), content);
            QCOMPARE(Utilities::getRotationAngle(), 0);
        } else {
            QCOMPARE(Utilities::getRotationAngle(), 90);
        }
    }

    // The causes are the system's own texts for a read-only file system and for a full one, which
    // the logged message has to include.
    void storageFailureIsSaidOncePerCause_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("cause");
        QTest::newRow("read-only home") << true << "Read-only file system";
        QTest::newRow("full disk") << false << "No space left on device";
    }

    void storageFailureIsSaidOncePerCause()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, cause);
        const QString config = Utilities::getVantorConfigPath();
        QVERIFY(QDir().mkpath(config));
        const QByteArray mountPoint = QFile::encodeName(config);
        // A small file system mounted over the configuration folder makes the failures real
        // without touching the disk below. Mounting needs privileges, so the test is skipped where
        // they are missing.
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            QSKIP("needs a file system of its own (mounting a tmpfs is not allowed here)");
        // Runs on every way out, including the early return of a failed check, so later tests do
        // not find the mount. MNT_DETACH lets the unmount succeed even while a file on it is still
        // open. The guard refers to mountPoint, which must therefore be declared before it.
        const auto unmount = qScopeGuard([&mountPoint] { ::umount2(mountPoint.constData(), MNT_DETACH); });
        if (readOnly) {
            // The mount must start out writable and is switched here; with MS_REMOUNT the source
            // and type are not needed.
            QCOMPARE(::mount(nullptr, mountPoint.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        } else {
            QFile filler(config + QStringLiteral("/.filler"));
            QVERIFY(filler.open(QIODevice::WriteOnly));
            // Fills the file system in steps of 1 KiB until one fails. Without flush(), write()
            // could report success from QFile's buffer although no space is left.
            while (filler.write(QByteArray(1024, 'f')) == 1024 && filler.flush()) { }
        }

        vt::test::LogCapture log;
        // Five storing calls and one reading call go through different functions but meet the same
        // cause. Together they may produce one warning or critical message, not one for each call.
        Utilities::saveLanguage(1);
        Utilities::saveCurrentDevice(QStringLiteral("Velk-RV50"));
        Utilities::alreadyCopyDefaultProfile();
        Utilities::saveDeviceConfig(QStringLiteral("Velk-RV50"), QStringLiteral("A.vtProfile"), QStringLiteral("/a"));
        Utilities::updateDisplayProfileList(QStringLiteral("Corvel"), QStringLiteral("Velk-RV50"), {"A.vtProfile"});
        Utilities::getDisplayProfileList(QStringLiteral("Corvel"), QStringLiteral("Velk-RV50"), {"A.vtProfile"});
        QStringList problems;
        for (const vt::test::LogCapture::Line& line : log.lines()) {
            // Debug and information lines are left out of the count, so ordinary logging may
            // change without breaking the test.
            if (line.type == QtWarningMsg || line.type == QtCriticalMsg)
                problems.append(line.text);
        }
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(cause), qPrintable(problems.first()));
    }

    void unwritableStoreLogsAndKeepsDefaults()
    {
        // A file where the configuration folder should be: nothing can be stored below it.
        QDir().mkpath(Utilities::getAppDataLocation());
        QFile blocker(Utilities::getVantorConfigPath());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot write the settings file")));
        Utilities::saveRotationAngle(90);
        // The 90 could not be written, so the getter must answer the default; a value kept only in
        // memory would show up here.
        QCOMPARE(Utilities::getRotationAngle(), 0);
        QCOMPARE(Utilities::getCurrentDevice(), QStringLiteral("UnknownDevice"));
        // init() clears a folder, not a plain file of that name, so the blocker has to be removed
        // here for later tests to create the folder.
        QVERIFY(QFile::remove(Utilities::getVantorConfigPath()));
    }
};

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
