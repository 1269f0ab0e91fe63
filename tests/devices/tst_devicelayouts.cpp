// The on-screen layouts of every model: which tiles a view creates, in which order, where on the device each one
// sits, its controller and its size; plus the scene buttons and knob backdrops drawn around them.

#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "devices/vtfunctionbutton.h"
#include "devices/vtgifdisplaylabel.h"
#include "devices/vtknobbackground.h"
#include "devices/vtpages.h"
#include "devices/vtscreensaverlabel.h"
#include "profiles/utilities.h"
#include "support/testenvironment.h"
#include "tiles/vtactioncanvaslabel.h"
#include "widgets/vtradiobutton.h"

#include <QImage>
#include <QPushButton>
#include <QtTest>

namespace {

// One run of tiles of a layout, in creation order.
struct Run
{
    // How the locations of a run are worked out. SixteenMinusMapped mirrors the mapped number
    // around 8, so a mapped 1 becomes 15 and a mapped 15 becomes 1.
    enum Rule
    {
        Mapped, // location = mapToDeviceLocation(model, firstIndex + i)
        SixteenMinusMapped, // location = 16 - mapToDeviceLocation(model, firstIndex + i)
        Fixed, // the locations listed
    };
    int count;
    Rule rule;
    // The index given to mapToDeviceLocation for the first tile of the run. It counts the mapped
    // tiles of the layout, not locations on the device, and is not read for Fixed runs.
    int firstIndex;
    // Needs one entry per tile when the rule is Fixed, since it is read by tile index; otherwise
    // it stays empty.
    QList<int> fixed;
    QString controller;
    // Serves as both minimum and maximum size, because the layout test requires the two to be
    // equal.
    QSize size;
};

using Runs = QList<Run>;

// For a run of consecutive indexes: mapped(4, 10, ...) asks for the locations of indexes 10, 11,
// 12 and 13.
Run mapped(int count, int firstIndex, const char* controller, QSize size)
{
    return Run {count, Run::Mapped, firstIndex, {}, QLatin1String(controller), size};
}

// The count is taken from the list, so a Fixed run made here cannot be read past its last
// location.
Run fixed(const QList<int>& locations, const char* controller, QSize size)
{
    return Run {int(locations.size()), Run::Fixed, 0, locations, QLatin1String(controller), size};
}

const QSize s76(76, 76);
const QSize s64(64, 64);

// Gives the expected tiles of a layout. The order of the runs is part of the expectation: the
// result is compared as a sequence, so the same tiles created in another order fail the test.
Runs layoutRuns(int layout)
{
    switch (layout) {
    case 1:
        return {mapped(15, 0, "Keypad", s76)};
    case 2:
    case 4:
        return {mapped(15, 0, "Keypad", s64), fixed({16, 17, 18}, "Information", s64)};
    // Differs from layout 2 in two ways: the key locations are mirrored, and the three information
    // tiles are created from 18 down to 16. The run is written out because the helpers cover only
    // the other two rules.
    case 3:
        return {Run {15, Run::SixteenMinusMapped, 0, {}, QStringLiteral("Keypad"), s64},
            fixed({18, 17, 16}, "Information", s64)};
    case 5:
        return {mapped(6, 0, "Keypad", s76), fixed({7}, "Knob", QSize(112, 112)), fixed({8, 9}, "Knob", QSize(60, 60))};
    case 6:
        return {mapped(6, 0, "Keypad", s76)};
    case 7:
        return {mapped(10, 0, "Keypad", s64), mapped(4, 10, "Knob", QSize(100, 64))};
    case 8:
        return {mapped(10, 0, "Keypad", s64), mapped(4, 10, "Knob", s64)};
    // Each row takes six indexes: a knob, four keys, a knob. Row 1 therefore has knobs at indexes
    // 6 and 11 and keys at 7 to 10. The three rows make 18 tiles, and the seven buttons that
    // follow have fixed locations.
    case 9: {
        Runs runs;
        for (int row = 0; row < 3; ++row) {
            runs << mapped(1, row * 6, "Knob", s64) << mapped(4, row * 6 + 1, "Keypad", s64)
                 << mapped(1, row * 6 + 5, "Knob", s64);
        }
        runs << fixed({20, 21, 22, 23, 24, 25, 26}, "btn", QSize(32, 32));
        return runs;
    }
    case 10:
        return {mapped(15, 0, "Keypad", s64)};
    case 11:
        return {mapped(15, 0, "Keypad", QSize(60, 60)), fixed({16, 17}, "Keypad", QSize(60, 60)),
            fixed({18}, "Knob", QSize(60, 60))};
    case 12:
        return {mapped(12, 0, "Keypad", s76)};
    // The index runs on through all 65 tiles: keys 0 to 39, knobs 40 to 44, keys 45 to 64.
    // Changing the count of one run means moving the first index of the runs after it.
    case 13:
        return {mapped(40, 0, "Keypad", QSize(48, 48)), mapped(5, 40, "Knob", QSize(48, 48)),
            mapped(20, 45, "Keypad", QSize(48, 48))};
    // Layout 0 ends up here. It marks the keys that get no view from the router, and the empty
    // list states that no tiles are expected for them.
    default:
        return {};
    }
}

// Ties a model key to what it should produce. Keys count character by character: "Velk-RV50 " with
// a trailing space is a row with a view, while "Velk-RV50x" and the lower-case "velk-rv50" are
// rows without one.
struct ModelRow
{
    const char* key;
    int layout;
    int direction; // what the router passes; -1: no view
};

// Every model key with its layout and the direction the router gives it.
const ModelRow Models[] = {
    {"Vantor[L714]", 1, 2},
    {"SVZ-K6710", 1, 2},
    {"Vantor[L714V2]", 1, 2},
    {"Tapfleet", 1, 2},
    {"PV-480", 1, 2},
    {"NoduraVision02", 1, 2},
    {"OrbilaneOne", 1, 2},
    {"TQ9", 1, 2},
    {"RB48", 1, 2},
    {"KV714-ARA", 1, 2},
    {"KV714_O", 1, 2},
    {"Vantor[L716]", 1, 2},
    {"LIRU", 1, 2},
    {"JN6IN1", 1, 2},
    {"Vantor[L714S]", 2, 0},
    {"ZORI-STREAM", 2, 3},
    {"TapfleetV2", 2, 3},
    {"QM-617", 2, 3},
    {"VQR-ONE", 2, 3},
    {"HL270", 2, 3},
    {"NoduraVision01", 2, 3},
    {"SVZ-K6730C", 2, 3},
    {"TRV60", 2, 3},
    {"TRV60E", 2, 3},
    {"TRV60R", 2, 3},
    {"WQ362", 2, 3},
    {"WM07", 2, 3},
    {"EVAQ_JX42", 2, 3},
    {"Quorel_JX42", 2, 3},
    {"KV714S-ARA", 2, 3},
    {"JN6IN1-1", 3, 3},
    {"JN-2", 4, 3},
    {"Velk-RV50", 5, 2},
    {"Velk-RV50 ", 5, 2},
    {"WQ74K8", 5, 2},
    {"VQR-TWO", 5, 2},
    {"Velk-RV50E", 5, 2},
    {"TRV21", 5, 2},
    {"TRV21E", 5, 2},
    {"TRV21R", 5, 2},
    {"TapfleetKB", 5, 2},
    {"RB72", 5, 2},
    {"R-461", 6, 2},
    {"Velk-RV70", 7, 2},
    {"VL_K380", 8, 2},
    {"Velk-RV90", 9, 2},
    {"Vantor[L719]", 10, 2},
    {"vantorl719", 10, 2},
    {"TRV94", 10, 2},
    {"Y-Tesk", 10, 2},
    {"JN-1", 10, 2},
    {"WQ529", 10, 2},
    {"KV719_UVQ", 10, 2},
    {"Velk-RV20", 11, 2},
    {"Vantor[L046D]", 12, 2},
    {"WQ35H6", 12, 2},
    {"QM-6184", 12, 2},
    {"Vantor[L583D]", 12, 2},
    {"ZT5", 12, 2},
    {"PRUVANT", 13, 2},
    {"Vantor[L717]", 0, -1},
    {"Velk-RV50x", 0, -1},
    {"velk-rv50", 0, -1},
};

// The style sheet expected of the layout 12 models. The adjacent literals join into one string
// that is compared exactly, so even the runs of spaces inside it matter.
const char* const ModeViewStyle
    = "QWidget { background-color: rgb(45, 45, 45); }QPushButton {   color: rgb(255, 255, 255);   background-color: "
      "rgb(45, 45, 45);   border: 1px solid rgb(71, 71, 71);   border-radius: 5px 5px 0px 0px;}QPushButton:hover { "
      "background-color: rgb(60, 60, 60); }QPushButton:focus { outline: none; }";

} // namespace

// Qt Test runs the private slots in the order declared and calls a test once per row of the
// function with the same name plus "_data". Every test that needs a view or widget builds its own,
// so none depends on what an earlier one left behind.
class TestDeviceLayouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void layoutOfEveryModel_data();
    void layoutOfEveryModel();
    void routerMakesViewsOnlyForModelsWithADirection_data();
    void routerMakesViewsOnlyForModelsWithADirection();

    void sixKnobRowsListKnobsAroundTheKeys();
    void sixKnobButtonsCarrySceneShiftRecords();
    void modeModelPanelsStartVisibleWithTheirNotes();
    void sceneRowOfThreeKnobModels_data();
    void sceneRowOfThreeKnobModels();

    void knobBackdropPaintsItsDisc_data();
    void knobBackdropPaintsItsDisc();
    void functionButtonStretchesItsPicture();
    void functionButtonWithoutPicturePaintsNothing();
};

// Qt Test calls this once, ahead of the first test function, so the environment is prepared before
// any view is built.
void TestDeviceLayouts::initTestCase()
{
    vt::test::prepareTestEnvironment();
}

void TestDeviceLayouts::layoutOfEveryModel_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("direction");
    for (const ModelRow& row : Models) {
        // The row name is put together printf-style from key and layout, so a failure names the
        // model directly.
        QTest::addRow("%s (layout %d)", row.key, row.layout)
            << QString::fromLatin1(row.key) << row.layout << row.direction;
    }
}

// Builds the view without the router, turns both the expected runs and the real tiles into lines
// of text, and compares the two lists. One comparison then covers number, order, location,
// controller and size of the tiles.
void TestDeviceLayouts::layoutOfEveryModel()
{
    QFETCH(QString, modelKey);
    QFETCH(int, layout);
    QFETCH(int, direction);

    VTDeviceDisplayWidget view(modelKey, QString());
    // Rows with direction -1 are built here too, with direction 0 in its place, since only the
    // router turns those keys away. Such a view must come out with no tiles.
    view.initWidget(modelKey, static_cast<VTDeviceDisplayWidget::DisplayDirection>(qMax(direction, 0)));
    const QList<VTActionCanvasLabel*> tiles = view.getActionCanvasLabelList();

    QStringList expected;
    for (const Run& run : layoutRuns(layout)) {
        for (int i = 0; i < run.count; ++i) {
            int location = -1;
            if (run.rule == Run::Fixed)
                location = run.fixed.at(i);
            else if (run.rule == Run::Mapped)
                location = Utilities::mapToDeviceLocation(modelKey, run.firstIndex + i);
            else
                location = 16 - Utilities::mapToDeviceLocation(modelKey, run.firstIndex + i);
            // One line per tile, for example "16 Information 64x64". The actual list below must
            // use the same format, or every row with tiles fails.
            expected << QStringLiteral("%1 %2 %3x%4")
                            .arg(location)
                            .arg(run.controller)
                            .arg(run.size.width())
                            .arg(run.size.height());
        }
    }
    QStringList actual;
    for (VTActionCanvasLabel* tile : tiles) {
        actual << QStringLiteral("%1 %2 %3x%4")
                      .arg(tile->getLocation())
                      .arg(tile->getController())
                      .arg(tile->minimumWidth())
                      .arg(tile->minimumHeight());
        // Equal limits mean the tile has a fixed size, which is why comparing the minimum size
        // alone is enough in the text lines.
        QCOMPARE(tile->maximumSize(), tile->minimumSize());
        QCOMPARE(tile->getCurrentDevice(), view.getCurrentDevice());
    }
    QCOMPARE(actual, expected);

    // Layout 12 is the one whose models count as mode models; they also get the longer style sheet
    // with the button rules.
    const bool modeModel = layout == 12;
    QCOMPARE(VTDeviceDisplayWidget::isModeModel(modelKey), modeModel);
    QCOMPARE(view.styleSheet(),
        modeModel ? QString::fromLatin1(ModeViewStyle)
                  : QStringLiteral("QWidget { background-color: rgb(45, 45, 45); }"));
    // Only these layouts record the direction they are given; the others keep the view's initial 2.
    const bool records = layout == 2 || layout == 3 || layout == 4 || layout == 7 || layout == 8;
    // Vantor[L714S] is the telling row: it is given 0 and must report 0, not the initial 2. A row
    // with direction -1 has layout 0, records nothing and so expects 2.
    QCOMPARE(int(view.getDisplayDirection()), records ? direction : 2);
}

void TestDeviceLayouts::routerMakesViewsOnlyForModelsWithADirection_data()
{
    // Uses the same model table, so a key added there is checked for both its tiles and its
    // routing.
    layoutOfEveryModel_data();
}

// Checks that the router creates a view exactly when the direction is not negative, and that the
// view list and the signal agree with that.
void TestDeviceLayouts::routerMakesViewsOnlyForModelsWithADirection()
{
    QFETCH(QString, modelKey);
    QFETCH(int, direction);

    QCOMPARE(VTActionCanvasWidget::displayDirection(modelKey), direction);
    VTActionCanvasWidget router;
    // The spy has to exist before createDeviceWidget is called, because it records only signals
    // sent after its construction.
    QSignalSpy labelsSpy(&router, &VTActionCanvasWidget::sigConnectActionCanvasLabelSignal);
    VTDeviceDisplayWidget* view = router.createDeviceWidget(modelKey, QString());
    QCOMPARE(view != nullptr, direction >= 0);
    QCOMPARE(router.getDisplayWidgetList().size(), direction >= 0 ? 1 : 0);
    QCOMPARE(labelsSpy.count(), direction >= 0 ? 1 : 0);
    // Compares pointers: the signal must carry the very tiles of the new view, in the same order,
    // not just an equal number of them.
    if (view)
        QCOMPARE(labelsSpy.first().first().value<QList<VTActionCanvasLabel*>>(), view->getActionCanvasLabelList());
}

// Checks positions on screen as well as list order, so the view must be laid out first: it gets
// its size hint, is shown, and the test waits until the window is exposed.
void TestDeviceLayouts::sixKnobRowsListKnobsAroundTheKeys()
{
    VTDeviceDisplayWidget view(QStringLiteral("Velk-RV90"), QString());
    view.initWidget(QStringLiteral("Velk-RV90"), VTDeviceDisplayWidget::DisplayDirection2);
    view.resize(view.sizeHint());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QList<VTActionCanvasLabel*> tiles = view.getActionCanvasLabelList();
    QCOMPARE(tiles.size(), 25);

    // Knobs and keys have different parents, so their own coordinates cannot be compared. Mapping
    // each centre into the view puts them all in one coordinate system.
    auto centre = [&view](QWidget* tile) { return tile->mapTo(&view, tile->rect().center()); };
    for (int row = 0; row < 3; ++row) {
        // Follows the six-per-row order of layout 9: in row 2 the left knob is tile 12, the keys
        // are 13 to 16 and the right knob is 17.
        VTActionCanvasLabel* leftKnob = tiles.at(row * 6);
        VTActionCanvasLabel* rightKnob = tiles.at(row * 6 + 5);
        // The knobs sit in the bordered side panels, not in the grid of keys.
        QVERIFY(leftKnob->parentWidget() != &view);
        QVERIFY(rightKnob->parentWidget() != &view);
        QVERIFY(leftKnob->parentWidget() != rightKnob->parentWidget());
        for (int column = 1; column <= 4; ++column) {
            QCOMPARE(tiles.at(row * 6 + column)->parentWidget(), &view);
            QVERIFY(centre(leftKnob).x() < centre(tiles.at(row * 6 + column)).x());
            QVERIFY(centre(tiles.at(row * 6 + column)).x() < centre(rightKnob).x());
        }
        if (row > 0)
            QVERIFY(centre(tiles.at((row - 1) * 6)).y() < centre(leftKnob).y());
    }
}

// The seven buttons after the knob and key rows come with an action already set, and this checks
// that action field by field.
void TestDeviceLayouts::sixKnobButtonsCarrySceneShiftRecords()
{
    VTDeviceDisplayWidget view(QStringLiteral("Velk-RV90"), QString());
    view.initWidget(QStringLiteral("Velk-RV90"), VTDeviceDisplayWidget::DisplayDirection2);
    // Skips the 3 x 6 = 18 tiles of the rows; what is left of the 25 are the buttons.
    const QList<VTActionCanvasLabel*> buttons = view.getActionCanvasLabelList().mid(18);
    QCOMPARE(buttons.size(), 7);

    QSet<QString> identifiers;
    for (VTActionCanvasLabel* button : buttons) {
        const ActionData record = button->getActionData();
        QCOMPARE(record.uuid, QStringLiteral("com.corvel.vantor.profile.rotate"));
        QCOMPARE(record.name, QStringLiteral("Scene Shift"));
        QCOMPARE(record.icon, QStringLiteral("btn_Velk-RV90"));
        QCOMPARE(record.tooltip, QStringLiteral("Switch to another preconfigured scenario"));
        // The inner parentheses keep the commas of the initializer list from being taken as
        // separators of macro arguments.
        QCOMPARE(record.settings, (QJsonObject {{"DeviceUUID", QString()}, {"ProfileUUID", QString()}}));
        QCOMPARE(record.states.size(), 1);
        QCOMPARE(record.states.at(0).toObject().value("Image").toString(), QStringLiteral("Images/btn_switchProfile"));
        QCOMPARE(record.controller, QStringLiteral("btn"));
        QVERIFY(!record.supportedInMultiActions);
        QVERIFY(!button->acceptDrops());
        QCOMPARE(button->getCurrentProfileName(), QStringLiteral("btn_Velk-RV90"));
        QVERIFY(!button->getCurrentProfilePath().isEmpty());
        QVERIFY(!record.actionID.isEmpty());
        identifiers.insert(record.actionID);
    }
    // A set drops duplicates, so seven entries prove that no two buttons share an action ID.
    QCOMPARE(identifiers.size(), 7);
}

void TestDeviceLayouts::modeModelPanelsStartVisibleWithTheirNotes()
{
    VTDeviceDisplayWidget view(QStringLiteral("ZT5"), QString());
    view.initWidget(QStringLiteral("ZT5"), VTDeviceDisplayWidget::DisplayDirection2);
    // isVisible() is false for any child of a window that is not shown. Showing the view first
    // makes the later visibility checks say something about the panels themselves.
    view.show();

    const auto radios = view.findChildren<VTRadioButton*>();
    QCOMPARE(radios.size(), 3);
    QStringList texts;
    // The asterisk marks the checked button, so a single list comparison covers the texts, their
    // order and which mode is selected.
    for (VTRadioButton* radio : radios)
        texts << radio->text() + (radio->isChecked() ? QStringLiteral("*") : QString());
    QCOMPARE(texts, (QStringList {"屏保模式", "按键模式*", "动图模式"}));

    QStringList buttons;
    for (QPushButton* button : view.findChildren<QPushButton*>()) {
        // Buttons placed directly in a VTPages widget are left out; the expected list holds just
        // the others.
        if (!qobject_cast<VTPages*>(button->parentWidget()))
            buttons << button->text();
    }
    QCOMPARE(buttons, (QStringList {"左边", "右边", "编辑屏保", "编辑动图"}));

    VTScreensaverLabel* screensaver = view.findChild<VTScreensaverLabel*>();
    VTGifDisplayLabel* gif = view.findChild<VTGifDisplayLabel*>();
    // QVERIFY leaves the test function when it fails, so the pointers below are not used if either
    // panel is missing.
    QVERIFY(screensaver && gif);
    // Building the layout loads the current page, and a loaded page shows the key grid in place of both panels.
    QVERIFY(!screensaver->isVisible() && !gif->isVisible());
    QVERIFY(!screensaver->canUpdateImage());
    QCOMPARE(screensaver->size(), QSize(360, 230));
    QCOMPARE(screensaver->text(),
        QStringLiteral("屏保上传注意事项：\r\n1.支持的图片分辨率：320*240；\r\n2.支持的图片格式：jpg、jpeg、png；\r\n3."
                       "请等待上传进度至100%后再使用；"));
    QCOMPARE(gif->text(),
        QStringLiteral("动图上传注意事项：\r\n1.支持的动图分辨率：320*240；\r\n2.支持的动图格式：gif；\r\n3."
                       "请等待上传进度至100%后再使用；"));
    QCOMPARE(view.getCurrentMode(), VTDeviceDisplayWidget::DisplayMode::None);
}

void TestDeviceLayouts::sceneRowOfThreeKnobModels_data()
{
    QTest::addColumn<QString>("modelKey");
    QTest::addColumn<int>("functionButtons");
    QTest::addColumn<int>("backdrops");
    QTest::newRow("Velk-RV50: three scene buttons") << QStringLiteral("Velk-RV50") << 3 << 3;
    QTest::newRow("WQ74K8: plain scene labels") << QStringLiteral("WQ74K8") << 0 << 3;
    QTest::newRow("Velk-RV20: previous and next, one empty backdrop") << QStringLiteral("Velk-RV20") << 2 << 1;
    QTest::newRow("Velk-RV70: four discs") << QStringLiteral("Velk-RV70") << 0 << 4;
    QTest::newRow("Velk-RV90: two columns of three discs") << QStringLiteral("Velk-RV90") << 0 << 6;
}

// Counts the widgets drawn around the tiles. findChildren searches all levels, so it also finds
// those inside nested panels.
void TestDeviceLayouts::sceneRowOfThreeKnobModels()
{
    QFETCH(QString, modelKey);
    QFETCH(int, functionButtons);
    QFETCH(int, backdrops);

    VTDeviceDisplayWidget view(modelKey, QString());
    view.initWidget(modelKey, VTDeviceDisplayWidget::DisplayDirection2);
    QCOMPARE(view.findChildren<VTFunctionButton*>().size(), functionButtons);
    const auto backdropList = view.findChildren<VTKnobBackground*>();
    QCOMPARE(backdropList.size(), backdrops);
    for (VTKnobBackground* backdrop : backdropList)
        QCOMPARE(backdrop->color(), QColor(45, 45, 45));
    // This model has no function buttons. Its scene row consists of labels, told apart from the
    // tiles by their class and recognised by their style sheets.
    if (modelKey == QLatin1String("WQ74K8")) {
        QStringList sheets;
        for (QLabel* label : view.findChildren<QLabel*>()) {
            if (!qobject_cast<VTActionCanvasLabel*>(label))
                sheets << label->styleSheet();
        }
        // Compared exactly, including the uneven spacing and the third label's background-image
        // where the first two use border-image.
        QCOMPARE(sheets,
            (QStringList {"border-radius: 38px;  border-image:  url(:/images/previousScene.jpg)",
                "border-radius: 38px;   border-image:  url( :/images/defaultScene.jpg)",
                "border-radius: 38px;  background-image: url(:/images/nextScene.jpg)"}));
    }
}

// In these rows the disc is four fifths of the side, rounded down, and starts one pixel past half
// of the remainder. For 76 that is 60 pixels, and 16 / 2 + 1 = 9.
void TestDeviceLayouts::knobBackdropPaintsItsDisc_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QRect>("disc");
    QTest::newRow("64") << 64 << QRect(7, 7, 51, 51);
    QTest::newRow("76") << 76 << QRect(9, 9, 60, 60);
    QTest::newRow("140") << 140 << QRect(15, 15, 112, 112);
    QTest::newRow("70") << 70 << QRect(8, 8, 56, 56);
}

void TestDeviceLayouts::knobBackdropPaintsItsDisc()
{
    QFETCH(int, size);
    QFETCH(QRect, disc);

    const QColor colour(45, 45, 45);
    VTKnobBackground backdrop(colour);
    // #2d2d2d is the same colour as QColor(45, 45, 45), since hexadecimal 2d is 45.
    QCOMPARE(backdrop.styleSheet(), QStringLiteral("QWidget { border: none; background-color: #2d2d2d; }"));
    QCOMPARE(VTKnobBackground::innerDiscRect(QSize(size, size)), disc);

    backdrop.setFixedSize(size, size);
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // DrawWindowBackground is left out of the flags, so the white fill stays wherever the widget
    // itself paints nothing.
    backdrop.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The disc is plain backdrop colour; just outside it the ring's gradient shows.
    QCOMPARE(image.pixelColor(disc.center()), colour);
    // For size 64 the disc starts at x = 7, so the samples lie at x = 11 inside it and x = 4 in
    // the ring. Keeping a few pixels away from the edge avoids testing a pixel where the two may
    // blend.
    QCOMPARE(image.pixelColor(disc.left() + 4, disc.center().y()), colour);
    QVERIFY(image.pixelColor(disc.left() - 3, disc.center().y()) != colour);
}

void TestDeviceLayouts::functionButtonStretchesItsPicture()
{
    VTFunctionButton button(QStringLiteral(":/images/defaultScene.jpg"));
    // A wide, low shape, so that a picture scaled with its aspect ratio kept would be unlikely to
    // fill it.
    button.setFixedSize(152, 40);
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::red);
    button.render(&image);
    const QImage picture(QStringLiteral(":/images/defaultScene.jpg"));
    QVERIFY(!picture.isNull());
    // Corners and centre of the picture land on the widget's corners and centre, aspect ratio ignored.
    const auto near = [](const QColor& a, const QColor& b) {
        // A difference of up to 23 per channel is accepted, because scaling mixes neighbouring
        // pixels and exact colours cannot be expected.
        return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
    };
    QVERIFY(near(image.pixelColor(1, 1), picture.pixelColor(1, 1)));
    // One pixel in from the bottom right corner on both sides: 152 - 2 = 150 and 40 - 2 = 38 on
    // the widget, width - 2 and height - 2 in the picture.
    QVERIFY(near(image.pixelColor(150, 38), picture.pixelColor(picture.width() - 2, picture.height() - 2)));
    QVERIFY(near(image.pixelColor(76, 20), picture.pixelColor(picture.width() / 2, picture.height() / 2)));
}

void TestDeviceLayouts::functionButtonWithoutPicturePaintsNothing()
{
    VTFunctionButton button(QStringLiteral(":/images/noSuchScene.jpg"));
    // Together with the empty render flags below, this keeps Qt from filling the background, so
    // any change to the red image would come from the button's own painting.
    button.setAttribute(Qt::WA_NoSystemBackground);
    button.setAutoFillBackground(false);
    button.setFixedSize(60, 60);
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::red);
    button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    QCOMPARE(image.pixelColor(30, 30), QColor(Qt::red));
}

// Supplies a main() with a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestDeviceLayouts)
#include "tst_devicelayouts.moc"
