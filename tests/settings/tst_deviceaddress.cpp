// The network keypad's address page: what typing lets through, the check icons, and the exact bytes of the file the
// device view sends to the device.

#include "profiles/utilities.h"
#include "settings/vtdeviceaddress.h"
#include "support/testenvironment.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace {

// A missing file gives a marker text instead of an empty array, so a comparison can tell "no file"
// from "a file with nothing in it".
QByteArray fileBytes()
{
    QFile file(VTDeviceAddress::filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

// The field's state is read from what the user sees: both icons and the field's first action are
// rendered at the same size and compared pixel by pixel. The field must have at least one action.
bool showsOk(QLineEdit* edit)
{
    const QImage ok = QIcon(QStringLiteral(":/images/check_ok_icon.png")).pixmap(16).toImage();
    const QImage error = QIcon(QStringLiteral(":/images/check_error_icon.png")).pixmap(16).toImage();
    const QImage shown = edit->actions().constFirst()->icon().pixmap(16).toImage();
    // Only these two pictures are expected. In a build with assertions, a third one stops the test
    // instead of passing as "not ok".
    Q_ASSERT(shown == ok || shown == error);
    return shown == ok;
}

} // namespace

// Each test builds its own page on the stack. What passes from one test to the next is the address
// file, which init() removes first.
class TestDeviceAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { vt::test::prepareTestEnvironment(); }
    // With no file there the call just fails, and the result is ignored because the state wanted
    // is the same.
    void init() { QFile::remove(VTDeviceAddress::filePath()); }

    void typing_data();
    void typing();
    void macIsSavedAfterEveryKeystroke();
    void allFourFieldsGiveTheExactBytes();
    void onlyEditedKeysAreWritten_data();
    void onlyEditedKeysAreWritten();
    void storedValuesAreShownWithTheirChecks();
};

void TestDeviceAddress::typing_data()
{
    // "kept" is the text left after refused characters have been dropped, and "complete" is
    // whether the check icon shows ok. The two are separate: unfinished text may stay in the field
    // with the error icon.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("complete");

    QTest::newRow("MAC with colons") << "MacEdit"
                                     << "00:1A:2B:3C:4D:5E"
                                     << "00:1A:2B:3C:4D:5E" << true;
    QTest::newRow("MAC with hyphens") << "MacEdit"
                                      << "00-1A-2B-3C-4D-5E"
                                      << "00-1A-2B-3C-4D-5E" << true;
    // Each key is judged alone, so a refused one does not stop those after it: "a" is dropped and
    // leaves "00-1", then "-" and "2" are taken, and "b" is dropped.
    QTest::newRow("MAC lower case refused") << "MacEdit"
                                            << "00-1a-2b"
                                            << "00-1-2" << false;
    // A group of one digit may be typed, since a second could still follow, but it does not count
    // as a complete address.
    QTest::newRow("MAC one-digit group") << "MacEdit"
                                         << "0:1A:2B:3C:4D:5E"
                                         << "0:1A:2B:3C:4D:5E" << false;
    // The first separator settles the kind. After "00:1A" the hyphen is refused, and so are "2"
    // and "B", which would make the group longer than two digits.
    QTest::newRow("MAC mixed separators") << "MacEdit"
                                          << "00:1A-2B"
                                          << "00:1A" << false;
    QTest::newRow("IP") << "IpEdit"
                        << "192.168.1.20"
                        << "192.168.1.20" << true;
    // "25" is taken, "6" would make 256 and is refused, and the rest is typed on, which leaves a
    // different but complete address.
    QTest::newRow("IP group 256 refused") << "IpEdit"
                                          << "256.1.1.1"
                                          << "25.1.1.1" << true;
    QTest::newRow("IP unfinished") << "IpEdit"
                                   << "192.168."
                                   << "192.168." << false;
    // Only the letter is dropped; the "0" after it still begins the second group.
    QTest::newRow("IP letters refused") << "IpEdit"
                                        << "10.a0.0.1"
                                        << "10.0.0.1" << true;
    QTest::newRow("mask") << "MaskEdit"
                          << "255.255.255.0"
                          << "255.255.255.0" << true;
    QTest::newRow("gateway") << "GatewayEdit"
                             << "10.0.0.1"
                             << "10.0.0.1" << true;
}

void TestDeviceAddress::typing()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(bool, complete);
    VTDeviceAddress page;
    // The fields are found by object name, so renaming one in the page makes the lookup return
    // null.
    auto* edit = page.findChild<QLineEdit*>(field);
    QVERIFY(edit);
    // Sends one key event per character, which puts the field's input check before every single
    // one, as in real typing. Setting the text in one go would not.
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), kept);
    QCOMPARE(showsOk(edit), complete);
}

void TestDeviceAddress::macIsSavedAfterEveryKeystroke()
{
    VTDeviceAddress page;
    auto* edit = page.findChild<QLineEdit*>("MacEdit");
    const QString mac = QStringLiteral("00:1A:2B:3C:4D:5E");
    for (int i = 0; i < mac.size(); ++i) {
        QTest::keyClick(edit, mac.at(i).toLatin1());
        // After the first key the file holds {"MAC":"0"}, after the second {"MAC":"00"}.
        // Unfinished addresses are saved as well, in compact JSON without spaces.
        QCOMPARE(fileBytes(), QByteArray("{\"MAC\":\"") + mac.left(i + 1).toLatin1() + "\"}");
        // The address has 17 characters, so the icon turns to ok at index 16 and not before.
        QCOMPARE(showsOk(edit), i == mac.size() - 1);
    }
    // Clearing the field saves the empty text.
    edit->selectAll();
    // With everything selected, one key takes the field from complete to empty. The key "MAC"
    // stays in the file with an empty text instead of disappearing.
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(fileBytes(), QByteArray("{\"MAC\":\"\"}"));
    QVERIFY(!showsOk(edit));
}

void TestDeviceAddress::allFourFieldsGiveTheExactBytes()
{
    VTDeviceAddress page;
    // The fields are typed in another order than the file lists them. A JSON object in Qt keeps
    // its keys sorted, and upper case sorts before lower case, so "MAC" comes ahead of "Mask".
    QTest::keyClicks(page.findChild<QLineEdit*>("MaskEdit"), "255.0.0.0");
    QTest::keyClicks(page.findChild<QLineEdit*>("MacEdit"), "02:00:00:00:00:01");
    QTest::keyClicks(page.findChild<QLineEdit*>("GatewayEdit"), "10.0.0.1");
    QTest::keyClicks(page.findChild<QLineEdit*>("IpEdit"), "10.0.0.2");
    QCOMPARE(fileBytes(),
        QByteArray(R"({"Gateway":"10.0.0.1","IP Address":"10.0.0.2","MAC":"02:00:00:00:00:01","Mask":"255.0.0.0"})"));
    QCOMPARE(VTDeviceAddress::getDeviceAddress().object().value("IP Address").toString(), QStringLiteral("10.0.0.2"));
}

void TestDeviceAddress::onlyEditedKeysAreWritten_data()
{
    // An empty "before" means that no file is written at all, not that an empty one is.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("no file") << QByteArray() << QByteArray(R"({"Gateway":"1.2.3.4"})");
    // Content that cannot be parsed counts as no stored values: the next save replaces it.
    QTest::newRow("not JSON") << QByteArray("{oops") << QByteArray(R"({"Gateway":"1.2.3.4"})");
    // A key another writer put there after the page was opened stays.
    QTest::newRow("written meanwhile") << QByteArray(R"({"Mask": "255.0.0.0"})")
                                       << QByteArray(R"({"Gateway":"1.2.3.4","Mask":"255.0.0.0"})");
}

void TestDeviceAddress::onlyEditedKeysAreWritten()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // The page is built before the file is written, so it cannot have loaded the Mask of the last
    // row. That key survives only if saving reads the file again and changes just the edited one.
    VTDeviceAddress page;
    if (!before.isEmpty()) {
        QVERIFY(QDir().mkpath(Utilities::getVantorConfigPath()));
        // The file object ends with this block, which closes it and puts the bytes on disk before
        // the first key makes the page read it.
        QFile file(VTDeviceAddress::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    QTest::keyClicks(page.findChild<QLineEdit*>("GatewayEdit"), "1.2.3.4");
    QCOMPARE(fileBytes(), after);
}

void TestDeviceAddress::storedValuesAreShownWithTheirChecks()
{
    QVERIFY(QDir().mkpath(Utilities::getVantorConfigPath()));
    QFile file(VTDeviceAddress::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One value of each kind: an unfinished address, a complete one, a number where a text
    // belongs, and no gateway at all.
    file.write(R"({"MAC":"0:1A","IP Address":"10.0.0.2","Mask":7})");
    // Closed by hand because the object lives until the end of the test, and the page must find
    // the bytes on disk when it is built.
    file.close();
    VTDeviceAddress page;
    QCOMPARE(page.findChild<QLineEdit*>("MacEdit")->text(), QStringLiteral("0:1A"));
    QVERIFY(!showsOk(page.findChild<QLineEdit*>("MacEdit")));
    QVERIFY(showsOk(page.findChild<QLineEdit*>("IpEdit")));
    // A value that is not a string shows as empty.
    QCOMPARE(page.findChild<QLineEdit*>("MaskEdit")->text(), QString());
    // A key missing from the file leaves its field with the error icon, like an unfinished value.
    QVERIFY(!showsOk(page.findChild<QLineEdit*>("GatewayEdit")));
    // Showing the stored values writes nothing.
    QCOMPARE(fileBytes(), QByteArray(R"({"MAC":"0:1A","IP Address":"10.0.0.2","Mask":7})"));
}

QTEST_MAIN(TestDeviceAddress)
#include "tst_deviceaddress.moc"
