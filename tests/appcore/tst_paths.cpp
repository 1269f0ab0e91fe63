/*
 * Checks the folder getters of Utilities against a home that initTestCase() sets up before the
 * other tests run. The base folder is compared with Qt's own answer and with that home, then a
 * table of getters is called through std::function and each result is compared with the base
 * folder plus a relative path. The tests only ask for paths, since the folders must still be
 * absent afterwards.
 */
#include "profiles/utilities.h"
#include "support/testenvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <functional>

using PathOf = std::function<QString()>;
// Needed so that a std::function can travel through QVariant, which is how QTest stores table
// columns.
Q_DECLARE_METATYPE(PathOf)

class tst_Paths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_home = vt::test::prepareTestEnvironment(); }

    void appDataLocationIsTheTestsOwn()
    {
        const QString appData = Utilities::getAppDataLocation();
        QCOMPARE(appData, QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
        // Any other prefix would mean that tests writing below this folder touch the user's real
        // data.
        QVERIFY2(appData.startsWith(m_home), qPrintable(appData));
        QVERIFY(!appData.endsWith(QDir::separator()));
    }

    void foldersUnderAppData_data()
    {
        QTest::addColumn<PathOf>("path");
        QTest::addColumn<QString>("relative");

        QTest::newRow("config") << PathOf(&Utilities::getVantorConfigPath) << QStringLiteral("config");
        QTest::newRow("settings file") << PathOf(&Utilities::getVantorConfigFilePath)
                                       << QStringLiteral("config/VantorConfig.plist");
        QTest::newRow("profiles") << PathOf(&Utilities::getVantorProfilePath) << QStringLiteral("profiles");
        QTest::newRow("plugins") << PathOf(&Utilities::getVantorPluginsPath) << QStringLiteral("plugins");
        QTest::newRow("store cache") << PathOf(&Utilities::getVantorStoreCachePath) << QStringLiteral("storecache");
        QTest::newRow("icons") << PathOf(&Utilities::getVantorIconsPath) << QStringLiteral("icons");
        QTest::newRow("audio") << PathOf(&Utilities::getVantorAudioPath) << QStringLiteral("audio");
        QTest::newRow("update") << PathOf(&Utilities::getVantorUpdatePath) << QStringLiteral("update");
    }

    void foldersUnderAppData()
    {
        QFETCH(PathOf, path);
        QFETCH(QString, relative);

        const QString result = path();
        QCOMPARE(result, QDir::toNativeSeparators(Utilities::getAppDataLocation() + QLatin1Char('/') + relative));
        // Callers join "/" and a name themselves, and create the folders where they need them.
        QVERIFY(!result.endsWith(QDir::separator()));
        // Asking for a path must not create it, neither the folder nor the settings file.
        QVERIFY2(!QFileInfo::exists(result), qPrintable(result));
    }

private:
    QString m_home;
};

QTEST_GUILESS_MAIN(tst_Paths)
#include "tst_paths.moc"
