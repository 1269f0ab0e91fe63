/*
 * Checks by a table of names that PathComponent::isPlain accepts only a name that stays a single
 * entry inside its folder. Empty names, the two dot folders and names holding a slash, a backslash
 * or a NUL are refused.
 */
#include "platform/pathcomponent.h"

#include <QtTest>

class TestPathComponent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isPlain_data();
    void isPlain();
};

void TestPathComponent::isPlain_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");

    QTest::newRow("scene folder") << QStringLiteral("A1B2.vtProfile") << true;
    QTest::newRow("file with blanks and non-ASCII") << QStringLiteral("Bild 1 – groß.png") << true;
    // Two dots are refused only as the whole name; inside a longer name they do not lead to the
    // parent folder.
    QTest::newRow("dots inside a name") << QStringLiteral("a..b") << true;
    QTest::newRow("hidden file") << QStringLiteral(".cache") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("current folder") << QStringLiteral(".") << false;
    QTest::newRow("parent folder") << QStringLiteral("..") << false;
    QTest::newRow("slash") << QStringLiteral("profiles/x") << false;
    QTest::newRow("leading slash") << QStringLiteral("/etc") << false;
    QTest::newRow("parent then name") << QStringLiteral("../x") << false;
    QTest::newRow("backslash") << QStringLiteral("..\\x") << false;
    // File functions that take C strings stop at the NUL and would open a.png, a different name
    // from the one checked.
    QTest::newRow("NUL inside") << (QStringLiteral("a.png") + QChar(0) + QStringLiteral("x")) << false;
    // This string has length 1, so a test for emptiness alone would let it pass.
    QTest::newRow("lone NUL") << QString(QChar(0)) << false;
}

void TestPathComponent::isPlain()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(PathComponent::isPlain(name), plain);
}

QTEST_GUILESS_MAIN(TestPathComponent)
#include "tst_pathcomponent.moc"
