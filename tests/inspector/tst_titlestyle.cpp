/*
 * Checks the title style popup in both directions: a stored state fills its controls, and clicks
 * on its controls reach the stored state and the picture on the keypad. For the second direction a
 * virtual keypad is started first, then the device is opened with that model's IDs, and the test
 * waits for the write thread before editing. From there each edit is followed through the keypad's
 * finish count. The colour hook is static and is removed after each test.
 */
#include "editions/modelcatalogue.h"
#include "inspector/fontstylewidget.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "inspectorfixture.h"
#include "virtualkeypad.h"
#include "widgets/vtspinbox.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using vt::test::builtIn;

namespace {

const QString kModel = QStringLiteral("Vantor[L714V2]");

QJsonObject firstState(const vt::test::InspectorFixture& fixture)
{
    return fixture.storedAction().value("States").toArray().at(0).toObject();
}

} // namespace

class TstTitleStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void popupShowsTheKeysStyle();
    void styleEditsReachTheKeypadPicture();

private:
    // Shared by the environment variable and keypad.start, which have to name the same folder.
    QTemporaryDir m_folder;
};

void TstTitleStyle::initTestCase()
{
    vt::test::prepareTestEnvironment();
    qputenv("VANTOR_VIRTUAL_DEVICES", m_folder.path().toLocal8Bit());
}

void TstTitleStyle::cleanup()
{
    FontStyleWidget::setColorHook({});
}

void TstTitleStyle::popupShowsTheKeysStyle()
{
    vt::test::InspectorFixture fixture(kModel);
    const QJsonArray states {QJsonObject {{"Title", "T"}, {"ShowTitle", false}, {"TitleAlignment", "top"},
        {"FontSize", "50"}, {"FontStyle", "Bold"}, {"TitleColor", "#ff0000"}}};
    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.text"), {}, "Keypad", states);
    VTPropertyInspectorWidget panel;
    panel.show();
    panel.showActionPropertyInspectorWidget(tile);

    panel.showTitleStyleDialog();
    FontStyleWidget* popup = panel.titleStylePopup();
    QVERIFY(popup->isVisible());
    // The popup does not simply mirror the state: ShowTitle is stored as false and FontSize as the
    // string "50", while a checked box and the value 42 are expected.
    QCOMPARE(popup->showTitleBox()->checkState(), Qt::Checked);
    QCOMPARE(popup->sizeBox()->value(), 42);
    QCOMPARE(popup->color(), QColor("#ff0000"));
    // A chosen button is recognised by the highlight colour in its style sheet. The italic button
    // is the counter-check, as the stored style is bold alone.
    QVERIFY(popup->positionButton(36)->styleSheet().contains("0, 120, 255"));
    QVERIFY(popup->boldButton()->styleSheet().contains("0, 120, 255"));
    QVERIFY(!popup->italicButton()->styleSheet().contains("0, 120, 255"));
}

void TstTitleStyle::styleEditsReachTheKeypadPicture()
{
    VirtualKeypad keypad(kModel, QStringLiteral("S1"));
    QVERIFY(keypad.start(m_folder.path()));
    vt::test::InspectorFixture fixture(kModel);
    VTDevice* device = fixture.device();
    QSignalSpy started(device, &VTDevice::sigWriteThreadHasStarted);
    const ModelCatalogue::Model* model = keypad.model();
    device->openHidDevice(model->vendorId, model->productId, QString(), model->usagePage, model->usage);
    QVERIFY(device->isHidDeviceOpen());
    // Edits made before the write thread runs could not be counted on to reach the keypad.
    QVERIFY(started.wait(5000));

    VTActionCanvasLabel* tile = fixture.tile(builtIn("system.text"), {}, "Keypad",
        QJsonArray {QJsonObject {{"Title", "Hello"}, {"ShowTitle", true}, {"FontSize", 16}}});
    VTPropertyInspectorWidget panel;
    panel.show();
    panel.showActionPropertyInspectorWidget(tile);
    FontStyleWidget* popup = panel.titleStylePopup();
    const int location = tile->getLocation();

    // Read before the click and compared with one more afterwards, so an edit that sent nothing,
    // or sent twice by then, does not match.
    int finishes = keypad.finishCount();
    QTest::mouseClick(popup->boldButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(keypad.finishCount(), finishes + 1, 5000);
    QCOMPARE(firstState(fixture).value("FontStyle").toString(), QStringLiteral("Bold"));
    const QByteArray bold = keypad.keyImage(location);
    // These two bytes open a JPEG, so a picture did arrive and not an empty buffer.
    QVERIFY(bold.startsWith("\xff\xd8"));

    // Answers with red in place of a colour dialog, which would block the test; it has to be set
    // before the click.
    FontStyleWidget::setColorHook([](const QColor&) { return QColor(Qt::red); });
    finishes = keypad.finishCount();
    QTest::mouseClick(popup->colorButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(keypad.finishCount(), finishes + 1, 5000);
    QCOMPARE(firstState(fixture).value("TitleColor").toString(), QStringLiteral("#ff0000"));
    // The stored colour alone would not prove a redraw, so the picture must also differ from the
    // bold one.
    QVERIFY(keypad.keyImage(location) != bold);

    finishes = keypad.finishCount();
    // Clicks near the left edge, because a check box reacts on its indicator and label and the
    // middle of a wide box may miss both.
    QTest::mouseClick(popup->showTitleBox(), Qt::LeftButton, {}, QPoint(4, popup->showTitleBox()->height() / 2));
    QTRY_COMPARE_WITH_TIMEOUT(keypad.finishCount(), finishes + 1, 5000);
    QCOMPARE(firstState(fixture).value("ShowTitle").toBool(), false);
}

QTEST_MAIN(TstTitleStyle)
#include "tst_titlestyle.moc"
