/*
 * Checks both ways a CustomMessageBox is answered: by the hook, which gets the request and returns
 * a button without a box being shown, and by a real modal box that the test operates itself. The
 * show functions block until they have an answer, so the real-box cases queue a zero timer first,
 * and its lambda runs inside the box's own event loop. The hook is shared by the whole process,
 * and cleanup() empties it after each case so that the next one gets real boxes.
 */
#include "platform/dialogs/custommessagebox.h"

#include <QApplication>
#include <QHash>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

using Kind = CustomMessageBox::Kind;

// The test table and QFETCH keep their values in QVariant, which needs Kind as a known metatype.
Q_DECLARE_METATYPE(Kind)

class TestCustomMessageBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The hook set below captures a local list by reference, so it must not outlive its case.
    void cleanup() { CustomMessageBox::setAnswerHook({}); }

    void hookSeesEveryBoxAndAnswers_data();
    void hookSeesEveryBoxAndAnswers();
    void realBoxReturnsThePressedButton_data();
    void realBoxReturnsThePressedButton();
    void boxWithoutParentOpensOverTheActiveWindow();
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
    // Default arguments do not carry over to a function pointer, so all six are spelled out here,
    // unlike in the direct showInformation() call further down.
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
    // The buttons travel as plain integers; NoButton in this column means that Escape is pressed
    // instead of a button.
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
    // Must be queued before showQuestion(), which does not return until the box closes. Capturing
    // locals by reference works because they outlive that nested event loop.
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
    // Fails if the lambda never ran or met a box that was not modal or had another title, even
    // when the answer happens to match.
    QVERIFY(seenModal);
    QCOMPARE(int(answer), expected);
}

// Most callers name no window: the box still opens over the window the user works in, away from the screen's middle,
// and belongs to it so that the window manager keeps it in front.
void TestCustomMessageBox::boxWithoutParentOpensOverTheActiveWindow()
{
    QWidget anchor;
    anchor.setWindowTitle(QStringLiteral("Anchor"));
    anchor.setGeometry(40, 60, 420, 320);
    anchor.show();
    anchor.activateWindow();
    // The box picks its owner from the active window, so the anchor has to be active before the
    // box opens.
    QVERIFY(QTest::qWaitForWindowActive(&anchor));
    QRect opened;
    const QWindow* owner = nullptr;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // Geometry and owner are read while the box is open, since the test has no box to ask once
        // the call returns.
        opened = box->frameGeometry();
        owner = box->windowHandle()->transientParent();
        box->button(QMessageBox::Ok)->click();
    });
    CustomMessageBox::showInformation(nullptr, nullptr, QStringLiteral("Tips"), QStringLiteral("Done."));
    QCOMPARE(owner, anchor.windowHandle());
    // The anchor spans roughly x 40 to 460 and y 60 to 380, so a box centred on a 1920 by 1080
    // screen, at about 960,540, would fall outside. Testing only the centre leaves room for window
    // frames and rounding.
    QVERIFY2(anchor.frameGeometry().contains(opened.center()),
        qPrintable(QStringLiteral("box at %1,%2").arg(opened.center().x()).arg(opened.center().y())));
}

QTEST_MAIN(TestCustomMessageBox)
#include "tst_custommessagebox.moc"
