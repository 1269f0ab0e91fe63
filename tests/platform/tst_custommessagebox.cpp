#include "platform/dialogs/custommessagebox.h"

#include <QApplication>
#include <QHash>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using Kind = CustomMessageBox::Kind;

Q_DECLARE_METATYPE(Kind)

class TestCustomMessageBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { CustomMessageBox::setAnswerHook({}); }

    void hookSeesEveryBoxAndAnswers_data();
    void hookSeesEveryBoxAndAnswers();
    void realBoxReturnsThePressedButton_data();
    void realBoxReturnsThePressedButton();
};

using Show = QMessageBox::StandardButton (*)(LanguageUtilities*, QWidget*, const QString&, const QString&,
    QMessageBox::StandardButtons, QMessageBox::StandardButton);

void TestCustomMessageBox::hookSeesEveryBoxAndAnswers_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("information") << Kind::Information;
    QTest::newRow("warning") << Kind::Warning;
    QTest::newRow("error") << Kind::Error;
    QTest::newRow("critical") << Kind::Critical;
    QTest::newRow("question") << Kind::Question;
}

void TestCustomMessageBox::hookSeesEveryBoxAndAnswers()
{
    QFETCH(Kind, kind);
    const QHash<Kind, Show> shows {{Kind::Information, &CustomMessageBox::showInformation},
        {Kind::Warning, &CustomMessageBox::showWarning}, {Kind::Error, &CustomMessageBox::showError},
        {Kind::Critical, &CustomMessageBox::showCritical}, {Kind::Question, &CustomMessageBox::showQuestion}};
    QList<CustomMessageBox::Request> asked;
    CustomMessageBox::setAnswerHook([&asked](const CustomMessageBox::Request& request) {
        asked.append(request);
        return QMessageBox::Cancel;
    });
    const auto answer = shows.value(kind)(nullptr, nullptr, QStringLiteral("Title"), QStringLiteral("Text"),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    QCOMPARE(answer, QMessageBox::Cancel);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).kind, kind);
    QCOMPARE(asked.at(0).title, QStringLiteral("Title"));
    QCOMPARE(asked.at(0).text, QStringLiteral("Text"));
    QCOMPARE(asked.at(0).buttons, QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(asked.at(0).defaultButton, QMessageBox::Cancel);
}

void TestCustomMessageBox::realBoxReturnsThePressedButton_data()
{
    QTest::addColumn<int>("pressed");
    QTest::addColumn<int>("expected");
    QTest::newRow("ok") << int(QMessageBox::Ok) << int(QMessageBox::Ok);
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << int(QMessageBox::Cancel);
    // Escaping the box is no consent.
    QTest::newRow("escaped") << int(QMessageBox::NoButton) << int(QMessageBox::Cancel);
}

void TestCustomMessageBox::realBoxReturnsThePressedButton()
{
    QFETCH(int, pressed);
    QFETCH(int, expected);
    bool seenModal = false;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seenModal = box->isModal() && box->windowTitle() == QStringLiteral("Question");
        if (pressed == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(QMessageBox::StandardButton(pressed))->click();
    });
    const auto answer = CustomMessageBox::showQuestion(nullptr, nullptr, QStringLiteral("Question"),
        QStringLiteral("Go on?"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
    QVERIFY(seenModal);
    QCOMPARE(int(answer), expected);
}

QTEST_MAIN(TestCustomMessageBox)
#include "tst_custommessagebox.moc"
