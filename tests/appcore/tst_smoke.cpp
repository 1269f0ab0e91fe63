/*
 * Checks that prepareTestEnvironment() moves Qt's application data folder below the home it
 * returns, which tests that store files rely on.
 */
#include "support/testenvironment.h"

#include <QStandardPaths>
#include <QTest>

class tst_Smoke : public QObject
{
    Q_OBJECT

private slots:
    void dataFolderIsPrivateToTheTest()
    {
        const QString home = vt::test::prepareTestEnvironment();
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).startsWith(home));
    }
};

QTEST_GUILESS_MAIN(tst_Smoke)
#include "tst_smoke.moc"
