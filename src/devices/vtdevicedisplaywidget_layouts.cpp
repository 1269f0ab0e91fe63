// The per-model layouts of VTDeviceDisplayWidget. Which layout a model has, and every tile's location and controller
// in creation order, come from the model catalogue; this file only arranges the tiles on screen.

#include "devices/vtdevicedisplaywidget.h"

#include "actions/actionregistry.h"
#include "appcore/languageutilities.h"
#include "devices/vtfunctionbutton.h"
#include "devices/vtgifdisplaylabel.h"
#include "devices/vtknobbackground.h"
#include "devices/vtpages.h"
#include "devices/vtscreensaverlabel.h"
#include "editions/modelcatalogue.h"
#include "profiles/vtprofilemanager.h"
#include "tiles/vtactioncanvaslabel.h"
#include "widgets/vtradiobutton.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// A cursor over the model's tiles, handed by reference through the builders. Since each taken tile
// advances it, the order of the createTile calls is the contract with the catalogue: swapping two
// calls gives tiles each other's location and controller, even if the screen looks the same.
struct VTDeviceDisplayWidget::TileFeed
{
    const ModelCatalogue::Model* model = nullptr;
    int next = 0;

    const ModelCatalogue::Tile* take()
    {
        // An unknown model and a used-up list both give null, and the cursor stays where it is.
        if (!model || next >= model->tiles.size())
            return nullptr;
        // The pointer leads into the catalogue's own list; createTile copies what it needs at once
        // and does not keep it.
        return &model->tiles.at(next++);
    }
};

namespace {

// The QWidget selector also matches child widgets, so the style reaches the tiles inside the
// panel. The 2px border takes 4 pixels from each dimension, which the panel sizes below allow for.
const char* const BorderedPanelStyle
    = "QWidget {    border-width: 2px; border-style: solid; border-color: rgb(71, 71, 71); border-radius: 12px;   "
      "padding: 0px;   background-color: rgb(20, 20, 20);}";
// The radius of 24 is just under half of the disc's 51 pixels, which makes the square look round.
const char* const DiscStyle = "QWidget { border: none; background-color: rgb(71, 71, 71); border-radius: 24px; }";
const char* const TransparentStyle = "QWidget { background-color: transparent;}";
// A push button matches both the QWidget and the QPushButton rule with equal weight, and Qt then
// lets the later one win. The QPushButton rule must therefore stay behind the QWidget rule, or the
// buttons turn transparent.
const char* const DirectionPanelStyle
    = "QWidget { background-color: transparent;}QPushButton {   color: rgb(255, 255, 255);   background-color: rgb(45, "
      "45, 45);   border: 1px solid rgb(71, 71, 71);   border-radius: 5px 5px 0px 0px;}QPushButton:hover { "
      "background-color: rgb(60, 60, 60); }QPushButton:focus { outline: none; }";
const char* const EditScreensaverStyle
    = "QWidget { background-color: transparent;}QPushButton {  color: rgb(255, 255, 255); background-color: rgb(50, "
      "50, "
      "50); border: 1px solid rgb(122, 122, 122); border-radius: 5px 5px 0px 0px; padding: 5px;}QPushButton:hover { "
      "background-color: rgb(60, 60, 60); }QPushButton:focus { outline: none; }";
const char* const EditGifStyle
    = "QPushButton {  color: rgb(255, 255, 255); background-color: rgb(50, 50, 50); border: 1px solid rgb(122, 122, "
      "122); border-radius: 5px 5px 0px 0px; padding: 5px;}QPushButton:hover { background-color: rgb(60, 60, 60); "
      "}QPushButton:focus { outline: none; }";
const char* const ModeViewStyle
    = "QWidget { background-color: rgb(45, 45, 45); }QPushButton {   color: rgb(255, 255, 255);   background-color: "
      "rgb(45, 45, 45);   border: 1px solid rgb(71, 71, 71);   border-radius: 5px 5px 0px 0px;}QPushButton:hover { "
      "background-color: rgb(60, 60, 60); }QPushButton:focus { outline: none; }";
const char* const KeyboardFrameStyle
    = "QWidget { background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, "
      "stop:0 #403F44, stop:1 #47464B); }";
const char* const KeyboardPanelStyle
    = "QWidget { background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, "
      "stop:0 #4F4E52, stop:1 #5B5B5E); }";

QString translated(const char* key, const QString& fallback)
{
    // The language key is plain Latin-1, while the fallback comes in as a ready QString because it
    // may hold Chinese text.
    return LanguageUtilities::instance()->getTranslation(QString::fromLatin1(key), fallback);
}

template<typename Box> Box* centredBox(Box* box, int spacing)
{
    // Qt gives layouts margins and spacing from the current style, so both are set explicitly to
    // keep the pixel sums of the panels valid. The box is returned to let callers configure it in
    // the expression that creates it.
    box->setAlignment(Qt::AlignCenter);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    return box;
}

QLabel* pictureLabel(const QString& path, const QSize& size)
{
    // The label starts without a parent; Qt gives it one when the layout it is added to is
    // installed on a widget.
    auto* label = new QLabel;
    label->setFixedSize(size);
    label->setScaledContents(true);
    // A path beginning with "./" is resolved against the working directory. An unreadable picture
    // gives a null pixmap, and the label then stays blank but keeps its fixed size, so the
    // arrangement does not shift.
    label->setPixmap(QPixmap(path));
    return label;
}

// A row of the keyboard model's decorative key pictures.
QHBoxLayout* decorativeRow()
{
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // Ten pictures of 48 pixels without spacing are 480 wide, the same as a line of ten tiles in
    // keyPanel, so the columns line up.
    for (int i = 0; i < 10; ++i)
        row->addWidget(pictureLabel(QStringLiteral("./CoreConfiguration/KeyboardKey.png"), QSize(48, 48)));
    return row;
}

// Translation keys and Chinese fallbacks of one upload panel (UTF-8).
struct UploadPanelTexts
{
    // The panels fill this struct by position, so the order of the fields matters: each key is
    // followed directly by its fallback.
    const char* buttonKey;
    const char* buttonFallback;
    const char* tipKey;
    const char* tipFallback;
    const char* notesKey;
    const char* notesFallback;
};

// An upload panel of the mode models: its edit button over the upload notes, which name the 320 x 240 resolution.
QPushButton* fillUploadPanel(QWidget* panel, QLabel* notes, const UploadPanelTexts& texts, const char* buttonStyle)
{
    // The caller creates the notes label because the screensaver and animation panels use
    // different label classes. The button is returned so that the caller can connect it to its own
    // signal.
    panel->setMaximumHeight(300);
    auto* button = new QPushButton(translated(texts.buttonKey, QString::fromUtf8(texts.buttonFallback)), panel);
    button->setToolTip(translated(texts.tipKey, QString::fromUtf8(texts.tipFallback)));
    button->setStyleSheet(QLatin1String(buttonStyle));
    notes->setFixedSize(360, 230);
    notes->setAlignment(Qt::AlignCenter);
    // Both placeholders are replaced in one pass, so "%1*%2" becomes "320*240". A translation has
    // to keep %1 and %2 to show the resolution.
    notes->setText(translated(texts.notesKey, QString::fromUtf8(texts.notesFallback))
                       .arg(QStringLiteral("320"), QStringLiteral("240")));
    auto* box = centredBox(new QVBoxLayout(panel), 4);
    box->addWidget(button, 0, Qt::AlignCenter);
    box->addWidget(notes, 0, Qt::AlignCenter);
    return button;
}

} // namespace

VTActionCanvasLabel* VTDeviceDisplayWidget::createTile(TileFeed& feed, QWidget* parent, const QSize& size)
{
    // One catalogue tile is taken per call, before anything is created, so a call made for a
    // missing tile leaves no half-built label behind.
    const ModelCatalogue::Tile* tile = feed.take();
    if (!tile) {
        qWarning().noquote() << "the model catalogue lists fewer tiles than the layout of" << m_modelKey << "places";
        // Callers test for null and leave the place empty, so a catalogue that is too short costs
        // tiles but does not stop the layout.
        return nullptr;
    }
    // The parent decides what the tile is hidden with: tiles in a panel follow the panel, those
    // without one belong to the view.
    auto* label = new VTActionCanvasLabel(m_device, parent ? parent : this);
    label->setLocation(tile->location);
    label->setFixedSize(size);
    label->setController(tile->controller);
    // This routes the tile's mouse and drop events through the view's eventFilter, which clears
    // the previous selection.
    label->installEventFilter(this);
    // The list keeps creation order, which is the catalogue's order and also the order in which
    // refreshDisplay queues pictures. initWidget connects only tiles found in this list.
    m_labels.append(label);
    return label;
}

QWidget* VTDeviceDisplayWidget::createBorderedPanel(const QSize& size)
{
    auto* panel = new QWidget(this);
    // The sizes are content plus border: three 64-pixel tiles with two gaps of 16 make 224, and 2
    // pixels of border on either side give the 228 used by the information panels. Across, 64 plus
    // 4 gives 68.
    panel->setFixedSize(size);
    panel->setStyleSheet(QLatin1String(BorderedPanelStyle));
    return panel;
}

QWidget* VTDeviceDisplayWidget::createKnobBackdrop(int size)
{
    auto* backdrop = new VTKnobBackground(m_knobBackgroundColor, this);
    backdrop->setFixedSize(size, size);
    return backdrop;
}

QWidget* VTDeviceDisplayWidget::createBackdropWithDisc()
{
    // The 51-pixel disc is centred on the 64-pixel backdrop, leaving a ring of about 6 pixels. No
    // tile is taken, so this is pure decoration.
    QWidget* backdrop = createKnobBackdrop(64);
    auto* disc = new QWidget(backdrop);
    disc->setFixedSize(51, 51);
    disc->setStyleSheet(QLatin1String(DiscStyle));
    auto* box = centredBox(new QVBoxLayout(backdrop), 0);
    box->addWidget(disc, 0, Qt::AlignCenter);
    return backdrop;
}

QGridLayout* VTDeviceDisplayWidget::buildKeyGrid(
    TileFeed& feed, int rows, int columns, int spacing, int keySize, QWidget* parent)
{
    // The grid has no parent yet; the caller must add it to another layout or install it on a
    // widget.
    auto* grid = new QGridLayout;
    grid->setSpacing(spacing);
    // Tiles are taken row by row: with five columns, row 1 and column 2 receive the eighth tile,
    // index 1 * 5 + 2 = 7. A missing tile leaves its cell empty and does not move the others.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            if (VTActionCanvasLabel* label = createTile(feed, parent, QSize(keySize, keySize)))
                grid->addWidget(label, row, column, Qt::AlignCenter);
        }
    }
    return grid;
}

void VTDeviceDisplayWidget::initWidget(const QString& modelKey, DisplayDirection direction)
{
    // The feed lives only for this call. The builders use it by reference while they run and must
    // not keep it for later.
    TileFeed feed;
    feed.model = ModelCatalogue::instance().model(modelKey);

    auto* mainRow = centredBox(new QHBoxLayout, 0);
    mainRow->addStretch();
    if (feed.model) {
        // An unknown layout name gives null and leaves the row with its stretches only, while the
        // page bar is still added below.
        if (QLayout* layout = buildLayout(feed.model->layout, feed, direction))
            mainRow->addLayout(layout);
    }
    mainRow->addStretch();

    // The connections are made after the layout has filled m_labels. They are not unique
    // connections, so running this twice would make one double click open a folder twice.
    for (VTActionCanvasLabel* label : qAsConst(m_labels)) {
        connect(
            label, &VTActionCanvasLabel::doubleClickedFolderAction, this, &VTDeviceDisplayWidget::displayChildWidget);
        connect(
            label, &VTActionCanvasLabel::doubleClickedReturnAction, this, &VTDeviceDisplayWidget::displayParentWidget);
        connect(label, &VTActionCanvasLabel::sigPreviousPage, this, &VTDeviceDisplayWidget::gotoPreviousPage);
        connect(label, &VTActionCanvasLabel::sigNextPage, this, &VTDeviceDisplayWidget::gotoNextPage);
        connect(label, &VTActionCanvasLabel::sigGotoPage, this, &VTDeviceDisplayWidget::gotoPage);
        // A tile that sends its own picture passes it to the network keypad through this
        // connection.
        connect(label, &VTActionCanvasLabel::sigSendImageData, this, &VTDeviceDisplayWidget::onSetImage);
    }

    auto* viewLayout = new QVBoxLayout(this);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    viewLayout->addStretch();
    viewLayout->addLayout(mainRow);
    viewLayout->addStretch();

    // The page widget must exist before the next line, since m_pages starts as null.
    createPageWidget();
    viewLayout->addWidget(m_pages);
}

// The names are compared exactly, and the numbers passed on are rows, columns, spacing and key
// size. The direction is stored only for layouts 2, 3, 4, 7 and 8; with the others
// m_displayDirection keeps its default, DisplayDirection2.
QLayout* VTDeviceDisplayWidget::buildLayout(const QString& layout, TileFeed& feed, DisplayDirection direction)
{
    if (layout == QLatin1String("Layout1"))
        return buildKeyGrid(feed, 3, 5, 16, 76, this);
    if (layout == QLatin1String("Layout2")) {
        m_displayDirection = direction;
        return buildInformationLayout(feed, false);
    }
    if (layout == QLatin1String("Layout3")) {
        m_displayDirection = direction;
        return buildInformationLayout(feed, true);
    }
    if (layout == QLatin1String("Layout4")) {
        m_displayDirection = direction;
        return buildTopInformationLayout(feed);
    }
    if (layout == QLatin1String("Layout5"))
        return buildSceneKnobLayout(feed);
    if (layout == QLatin1String("Layout6"))
        return buildKeyGrid(feed, 3, 2, 20, 76, this);
    if (layout == QLatin1String("Layout7")) {
        m_displayDirection = direction;
        // Four knobs of 100 pixels with three gaps of 4 need 412, which fits the 416 left inside
        // the borders of a 420-pixel panel.
        return buildKnobStripLayout(feed, 420, 4, QSize(100, 64));
    }
    if (layout == QLatin1String("Layout8")) {
        m_displayDirection = direction;
        // The square knobs need only 4 * 64 + 3 * 16 = 304 pixels and sit centred in the wider
        // panel.
        return buildKnobStripLayout(feed, 388, 16, QSize(64, 64));
    }
    if (layout == QLatin1String("Layout9"))
        return buildSixKnobLayout(feed);
    if (layout == QLatin1String("Layout10"))
        return buildKeyGrid(feed, 5, 3, 16, 64, this);
    if (layout == QLatin1String("Layout11"))
        return buildOneKnobLayout(feed);
    if (layout == QLatin1String("Layout12"))
        return buildModeLayout(feed);
    if (layout == QLatin1String("Layout13"))
        return buildKeyboardLayout(feed);
    return nullptr;
}

// Layouts 2 and 3: the key grid with a column of three information screens beside it, right or left.
QLayout* VTDeviceDisplayWidget::buildInformationLayout(TileFeed& feed, bool columnFirst)
{
    // The grid takes the first 15 tiles and the column the next three, whichever side the column
    // is shown on.
    QGridLayout* grid = buildKeyGrid(feed, 3, 5, 16, 64, this);
    QWidget* column = createBorderedPanel(QSize(68, 228));
    auto* columnBox = centredBox(new QVBoxLayout(column), 16);
    for (int i = 0; i < 3; ++i) {
        if (VTActionCanvasLabel* label = createTile(feed, column, QSize(64, 64)))
            columnBox->addWidget(label, 0, Qt::AlignCenter);
    }
    auto* row = centredBox(new QHBoxLayout, 16);
    row->addStretch();
    // Only the on-screen order depends on the flag. Creating the column first instead would hand
    // it the tiles of the first three keys.
    if (columnFirst) {
        row->addWidget(column);
        row->addLayout(grid);
    } else {
        row->addLayout(grid);
        row->addWidget(column);
    }
    row->addStretch();
    return row;
}

// Layout 4: a row of three information screens above a grid of five rows.
QLayout* VTDeviceDisplayWidget::buildTopInformationLayout(TileFeed& feed)
{
    // The grid is built first although it is shown below the panel, because the catalogue order
    // puts its 15 keys before the three screens.
    QGridLayout* grid = buildKeyGrid(feed, 5, 3, 16, 64, this);
    QWidget* panel = createBorderedPanel(QSize(228, 68));
    auto* panelBox = centredBox(new QHBoxLayout(panel), 16);
    for (int i = 0; i < 3; ++i) {
        if (VTActionCanvasLabel* label = createTile(feed, panel, QSize(64, 64)))
            panelBox->addWidget(label, 0, Qt::AlignCenter);
    }
    auto* column = centredBox(new QVBoxLayout, 8);
    column->addStretch();
    column->addWidget(panel, 0, Qt::AlignCenter);
    column->addLayout(grid);
    column->addStretch();
    return column;
}

// Layout 5: six keys over the three scene buttons, beside one large and two small knobs.
QLayout* VTDeviceDisplayWidget::buildSceneKnobLayout(TileFeed& feed)
{
    // Tiles go to the six keys first, then to the large knob and last to the two small ones, nine
    // in all. The scene buttons between them take none.
    QGridLayout* grid = buildKeyGrid(feed, 2, 3, 20, 76, this);

    auto* sceneRow = new QHBoxLayout;
    sceneRow->setSpacing(20);
    // With sceneKeyPictures the scene keys are plain labels that only show an image; otherwise
    // they are VTFunctionButton objects. Both are 76 pixels wide like the keys above, so the
    // columns match.
    if (ModelCatalogue::instance().modelOrBlank(m_modelKey).sceneKeyPictures) {
        const char* const styles[] = {
            "border-radius: 38px;  border-image:  url(:/images/previousScene.jpg)",
            "border-radius: 38px;   border-image:  url( :/images/defaultScene.jpg)",
            "border-radius: 38px;  background-image: url(:/images/nextScene.jpg)",
        };
        for (const char* style : styles) {
            auto* label = new QLabel(this);
            label->setFixedSize(76, 76);
            label->setStyleSheet(QLatin1String(style));
            sceneRow->addWidget(label);
        }
    } else {
        for (const char* path : {":/images/previousScene.jpg", ":/images/defaultScene.jpg", ":/images/nextScene.jpg"}) {
            auto* button = new VTFunctionButton(QLatin1String(path), this);
            button->setFixedSize(76, 76);
            sceneRow->addWidget(button);
        }
    }

    auto* leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(20);
    leftColumn->addLayout(grid);
    leftColumn->addLayout(sceneRow);

    QWidget* largeBackdrop = createKnobBackdrop(140);
    auto* largeBox = centredBox(new QVBoxLayout(largeBackdrop), 0);
    // The 112-pixel knob leaves a ring of 14 pixels on its 140-pixel backdrop; the small ones
    // below leave 8, from 60 on 76.
    if (VTActionCanvasLabel* knob = createTile(feed, largeBackdrop, QSize(112, 112)))
        largeBox->addWidget(knob, 0, Qt::AlignCenter);
    auto* largeRow = new QHBoxLayout;
    largeRow->addStretch();
    largeRow->addWidget(largeBackdrop);
    largeRow->addStretch();

    auto* smallRow = new QHBoxLayout;
    smallRow->addStretch();
    for (int i = 0; i < 2; ++i) {
        QWidget* backdrop = createKnobBackdrop(76);
        auto* box = centredBox(new QVBoxLayout(backdrop), 0);
        if (VTActionCanvasLabel* knob = createTile(feed, backdrop, QSize(60, 60)))
            box->addWidget(knob, 0, Qt::AlignCenter);
        // The backdrop is added even if its tile is missing, so the right column keeps its shape.
        smallRow->addWidget(backdrop);
    }
    smallRow->addStretch();

    auto* rightColumn = new QVBoxLayout;
    rightColumn->setAlignment(Qt::AlignCenter);
    rightColumn->addLayout(largeRow);
    rightColumn->addLayout(smallRow);

    auto* row = new QHBoxLayout;
    row->setSpacing(32);
    row->addLayout(leftColumn);
    row->addLayout(rightColumn);
    return row;
}

// Layouts 7 and 8: two rows of keys over a panel of four knobs, with the knobs' backdrops below.
QLayout* VTDeviceDisplayWidget::buildKnobStripLayout(
    TileFeed& feed, int panelWidth, int knobSpacing, const QSize& knobSize)
{
    // Ten keys come first in the catalogue order, followed by the four knobs of the panel.
    QGridLayout* grid = buildKeyGrid(feed, 2, 5, 16, 64, this);
    QWidget* panel = createBorderedPanel(QSize(panelWidth, 68));
    auto* panelBox = centredBox(new QHBoxLayout(panel), knobSpacing);
    for (int i = 0; i < 4; ++i) {
        if (VTActionCanvasLabel* knob = createTile(feed, panel, knobSize))
            panelBox->addWidget(knob, 0, Qt::AlignCenter);
    }
    auto* backdropRow = centredBox(new QHBoxLayout, 32);
    // These backdrops stand for the physical knobs and hold no tiles; the knobs' actions live on
    // the panel's tiles above.
    for (int i = 0; i < 4; ++i)
        backdropRow->addWidget(createBackdropWithDisc());

    auto* column = centredBox(new QVBoxLayout, 16);
    column->addStretch();
    column->addLayout(grid);
    column->addWidget(panel, 0, Qt::AlignCenter);
    column->addStretch();
    column->addLayout(backdropRow);
    return column;
}

// Layout 9: three rows of a knob, four keys and a knob, with the row of hardware buttons below.
QLayout* VTDeviceDisplayWidget::buildSixKnobLayout(TileFeed& feed)
{
    QWidget* leftPanel = createBorderedPanel(QSize(68, 228));
    QWidget* rightPanel = createBorderedPanel(QSize(68, 228));
    auto* leftBox = centredBox(new QVBoxLayout(leftPanel), 16);
    auto* rightBox = centredBox(new QVBoxLayout(rightPanel), 16);
    auto* grid = new QGridLayout;
    grid->setSpacing(16);
    const QSize size(64, 64);
    // Tiles are taken across each row, so the left panel gets indices 0, 6 and 12, the right panel
    // 5, 11 and 17, and the grid the four between. Filling one panel completely before the grid
    // would mix up knobs and keys.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 6; ++column) {
            if (column == 0) {
                if (VTActionCanvasLabel* knob = createTile(feed, leftPanel, size))
                    leftBox->addWidget(knob, 0, Qt::AlignCenter);
            } else if (column == 5) {
                if (VTActionCanvasLabel* knob = createTile(feed, rightPanel, size))
                    rightBox->addWidget(knob, 0, Qt::AlignCenter);
            } else if (VTActionCanvasLabel* key = createTile(feed, this, size)) {
                // Columns 1 to 4 of the row are the grid's columns 0 to 3, because the left knob
                // is outside the grid.
                grid->addWidget(key, row, column - 1, Qt::AlignCenter);
            }
        }
    }

    // The two columns are built without a parent and get one when they are added to the row at the
    // end.
    QVBoxLayout* backdropColumns[2];
    for (QVBoxLayout*& backdropColumn : backdropColumns) {
        backdropColumn = centredBox(new QVBoxLayout, 16);
        for (int i = 0; i < 3; ++i) {
            backdropColumn->addWidget(createBackdropWithDisc());
            backdropColumn->addStretch();
        }
        backdropColumn->addStretch();
    }

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(32);
    // The buttons must be created after the loop above: they take the seven tiles from index 18
    // on.
    createButtonRow(feed, buttonRow);

    auto* keyRow = new QHBoxLayout;
    keyRow->setSpacing(16);
    keyRow->addWidget(leftPanel);
    keyRow->addLayout(grid);
    keyRow->addWidget(rightPanel);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(64);
    middle->addLayout(keyRow);
    middle->addLayout(buttonRow);
    auto* row = new QHBoxLayout;
    row->setSpacing(32);
    row->addLayout(backdropColumns[0]);
    row->addLayout(middle);
    row->addLayout(backdropColumns[1]);
    return row;
}

// The hardware buttons beside the keys keep their actions in the device's button profile, apart from the scenes.
void VTDeviceDisplayWidget::createButtonRow(TileFeed& feed, QLayout* row)
{
    VTProfileManager* store = VTProfileManager::instance();
    // The pair is used as profile name first and profile path second, both for the buttons and for
    // the load after the loop.
    const QPair<QString, QString> buttonProfile = store->createBtnProfile(m_modelKey, m_serialNumber);
    for (int i = 0; i < 7; ++i) {
        VTActionCanvasLabel* button = createTile(feed, this, QSize(32, 32));
        if (!button)
            continue;
        // Dropping is turned off, so an action dragged from elsewhere cannot replace a button's
        // action this way.
        button->setAcceptDrops(false);
        ActionData record;
        // The record is built inside the loop so that each button gets an action ID of its own.
        record.actionID = store->getTheUniqueActionID();
        record.icon = QStringLiteral("btn_Velk-RV90");
        record.name = QStringLiteral("Scene Shift");
        // Both identifiers start out empty, so the default action names no particular device or
        // scene.
        record.settings = QJsonObject {{"DeviceUUID", QString()}, {"ProfileUUID", QString()}};
        record.state = 0;
        record.states = QJsonArray {QJsonObject {{"Image", QStringLiteral("Images/btn_switchProfile")}}};
        record.controller = vt::actions::controllerName(vt::actions::Controller::Button);
        record.supportedInMultiActions = false;
        record.tooltip = QStringLiteral("Switch to another preconfigured scenario");
        record.uuid = vt::actions::identifierOf(vt::actions::ActionKind::ProfileRotate);
        button->setActionData(record);
        // The button's profile is set here and kept apart from the scene: updateProfileInfo leaves
        // the hardware buttons out.
        button->setCurrentProfileName(buttonProfile.first);
        button->setCurrentProfilePath(buttonProfile.second);
        row->addWidget(button);
    }
    // The load comes after the loop, when all the buttons exist and carry their default action, so
    // stored actions are installed over the defaults and not the other way round.
    updateActionData(store->getProfileData(buttonProfile.first, buttonProfile.second), true);
}

// Layout 11: the scene buttons and an empty knob backdrop, a panel of two keys and a knob, and the key grid.
QLayout* VTDeviceDisplayWidget::buildOneKnobLayout(TileFeed& feed)
{
    // The 15 keys are taken before the three tiles of the panel, although the panel is shown above
    // the grid.
    QGridLayout* grid = buildKeyGrid(feed, 5, 3, 16, 60, this);

    auto* topRow = new QHBoxLayout;
    topRow->setSpacing(16);
    for (const char* path : {":/images/previousScene.jpg", ":/images/nextScene.jpg"}) {
        auto* button = new VTFunctionButton(QLatin1String(path), this);
        button->setFixedSize(60, 60);
        topRow->addWidget(button);
    }
    // This backdrop stays empty: the knob's tile is one of the three in the panel below.
    topRow->addWidget(createKnobBackdrop(70));

    QWidget* panel = createBorderedPanel(QSize(232, 64));
    // Three tiles of 60 with two gaps of 22 need 224 pixels, which fits the 228 inside the panel's
    // borders.
    auto* panelBox = centredBox(new QHBoxLayout(panel), 22);
    for (int i = 0; i < 3; ++i) {
        if (VTActionCanvasLabel* label = createTile(feed, panel, QSize(60, 60)))
            panelBox->addWidget(label, 0, Qt::AlignCenter);
    }

    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addStretch();
    column->addLayout(topRow);
    column->addWidget(panel, 0, Qt::AlignCenter);
    column->addLayout(grid);
    column->addStretch();
    return column;
}

// Layout 12: the mode models. The key grid shares its place with the screensaver and animation upload panels.
QLayout* VTDeviceDisplayWidget::buildModeLayout(TileFeed& feed)
{
    // The members set in this function stay null for other layouts, and the mode code elsewhere
    // tests them for null to tell whether the view has modes.
    m_switchLeftRightWidget = new QWidget(this);
    m_switchLeftRightWidget->setStyleSheet(QLatin1String(DirectionPanelStyle));
    auto* switchBox = new QHBoxLayout(m_switchLeftRightWidget);
    switchBox->setAlignment(Qt::AlignCenter);
    auto* left = new QPushButton(translated("Left", QStringLiteral("左边")), m_switchLeftRightWidget);
    left->setToolTip(translated("LeftToolTips", QStringLiteral("将设备显示方向切换到左边")));
    left->setFixedSize(60, 32);
    auto* right = new QPushButton(translated("Right", QStringLiteral("右边")), m_switchLeftRightWidget);
    right->setToolTip(translated("RightToolTips", QStringLiteral("将设备显示方向切换到右边")));
    right->setFixedSize(60, 32);
    switchBox->addWidget(left);
    switchBox->addWidget(right);
    // Left sends 1 and right sends 0. onDirectionClicked passes the value on only while the USB
    // device is open, so otherwise a click has no effect.
    connect(left, &QPushButton::clicked, this, [this] { onDirectionClicked(1); });
    connect(right, &QPushButton::clicked, this, [this] { onDirectionClicked(0); });

    m_keyGridWidget = new QWidget(this);
    m_keyGridWidget->setStyleSheet(QLatin1String(TransparentStyle));
    // The twelve tiles are children of m_keyGridWidget and not of the view, so enterMode can hide
    // and show them all with one call.
    QGridLayout* grid = buildKeyGrid(feed, 3, 4, 16, 76, m_keyGridWidget);
    m_keyGridWidget->setLayout(grid);

    m_screensaverWidget = new QWidget(this);
    m_screensaverWidget->setStyleSheet(QLatin1String(TransparentStyle));
    m_screensaverLabel = new VTScreensaverLabel(m_screensaverWidget, false);
    QPushButton* editScreensaver = fillUploadPanel(m_screensaverWidget, m_screensaverLabel,
        UploadPanelTexts {"EditScreensaver", "编辑屏保", "EditScreensaverToolTips", "点击更换屏保",
            "ScreensaverToolTips",
            "屏保上传注意事项：\r\n1.支持的图片分辨率：%1*%2；\r\n2.支持的图片格式：jpg、jpeg、png；\r\n3."
            "请等待上传进度至100%后再使用；"},
        EditScreensaverStyle);
    // The device is passed along so that the receiver knows which keypad the upload is for.
    // Nothing is opened here.
    connect(editScreensaver, &QPushButton::clicked, this, [this] { Q_EMIT sigShowScreensaverUpdateWindow(m_device); });

    m_gifWidget = new QWidget(this);
    m_gifLabel = new VTGifDisplayLabel(m_gifWidget);
    QPushButton* editGif = fillUploadPanel(m_gifWidget, m_gifLabel,
        UploadPanelTexts {"EditGif", "编辑动图", "EditGifToolTips", "点击更换动图", "GifToolTips",
            "动图上传注意事项：\r\n1.支持的动图分辨率：%1*%2；\r\n2.支持的动图格式：gif；\r\n3."
            "请等待上传进度至100%后再使用；"},
        EditGifStyle);
    connect(editGif, &QPushButton::clicked, this, [this] { Q_EMIT sigShowGifDisplayUpdateWindow(m_device); });

    m_modeWidget = new QWidget(this);
    m_modeWidget->setStyleSheet(QLatin1String(TransparentStyle));
    m_modeWidget->setMinimumWidth(100);
    m_modeWidget->setMaximumHeight(300);
    auto* modeBox = new QVBoxLayout(m_modeWidget);
    modeBox->setAlignment(Qt::AlignCenter);
    // The three buttons share m_modeWidget as their parent, which Qt's automatic exclusivity needs
    // to treat them as one group. With different parents, checking one would not uncheck the
    // others, and onModeChanged would read the wrong mode.
    auto makeModeButton = [this, modeBox](const char* key, const QString& fallback) {
        auto* button = new VTRadioButton(m_modeWidget);
        button->setText(translated(key, fallback));
        button->setMinimumSize(100, 36);
        button->setMaximumHeight(72);
        modeBox->addWidget(button);
        return button;
    };
    m_screensaverModeButton = makeModeButton("ScreensaverMode", QStringLiteral("屏保模式"));
    m_keystrokeModeButton = makeModeButton("KeystrokeMode", QStringLiteral("按键模式"));
    m_gifModeButton = makeModeButton("GifDisplayMode", QStringLiteral("动图模式"));
    // The button is checked before the connections are made, so building the view starts no mode
    // change. m_currentMode stays None, and the first refreshDisplay then announces keystroke mode
    // to the device.
    m_keystrokeModeButton->setChecked(true);
    for (VTRadioButton* button : {m_screensaverModeButton, m_keystrokeModeButton, m_gifModeButton})
        connect(button, &VTRadioButton::toggled, this, &VTDeviceDisplayWidget::onModeChanged);

    // The grid and the two upload panels are stacked in one column. Qt layouts reserve no room for
    // hidden widgets, so hiding two of them lets the third take the place.
    auto* column = centredBox(new QVBoxLayout, 0);
    column->addWidget(m_switchLeftRightWidget);
    column->addWidget(m_keyGridWidget);
    column->addWidget(m_screensaverWidget);
    column->addWidget(m_gifWidget);
    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignCenter);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(column);
    row->addWidget(m_modeWidget);

    // This replaces the style sheet from the constructor rather than adding to it, so the
    // background rule is repeated in it along with the button rules.
    setStyleSheet(QLatin1String(ModeViewStyle));
    return row;
}

// Layout 13: the keyboard-like network device, 65 tiles between decorative key pictures.
QLayout* VTDeviceDisplayWidget::buildKeyboardLayout(TileFeed& feed)
{
    // Each call takes 20 tiles, two lines of ten. Three panels and five knobs make up the 65
    // tiles. The feed is captured by reference, so each panel continues where the last one
    // stopped.
    auto keyPanel = [this, &feed](QWidget* frame) {
        auto* panel = new QWidget(frame);
        panel->setMinimumSize(98, 98);
        panel->setStyleSheet(QLatin1String(KeyboardPanelStyle));
        auto* box = new QVBoxLayout(panel);
        box->setContentsMargins(1, 1, 1, 1);
        box->setSpacing(1);
        for (int line = 0; line < 2; ++line) {
            auto* keys = new QHBoxLayout;
            keys->setSpacing(0);
            for (int i = 0; i < 10; ++i) {
                // A missing tile leaves no gap here: the row simply gets shorter, unlike a cell in
                // buildKeyGrid.
                if (VTActionCanvasLabel* label = createTile(feed, panel, QSize(48, 48)))
                    keys->addWidget(label);
            }
            box->addLayout(keys);
        }
        return panel;
    };

    auto* frame = new QWidget(this);
    frame->setStyleSheet(QLatin1String(KeyboardFrameStyle));
    auto* frameBox = new QHBoxLayout(frame);
    frameBox->setSpacing(20);
    auto* leftColumn = new QVBoxLayout;
    auto* middleColumn = new QVBoxLayout;
    auto* rightColumn = new QVBoxLayout;
    for (QVBoxLayout* column : {leftColumn, middleColumn, rightColumn})
        column->setSpacing(16);

    leftColumn->addStretch();
    auto* brandRow = new QHBoxLayout;
    brandRow->addWidget(pictureLabel(QStringLiteral("./CoreConfiguration/PRUVANT.png"), QSize(200, 50)), 0,
        Qt::AlignLeft | Qt::AlignVCenter);
    brandRow->addStretch();
    leftColumn->addLayout(brandRow);
    leftColumn->addLayout(decorativeRow());
    // The left column's two panels take tiles 0 to 19 and 20 to 39. The decorative rows around
    // them take none, so they can be moved freely.
    leftColumn->addWidget(keyPanel(frame));
    leftColumn->addLayout(decorativeRow());
    leftColumn->addLayout(decorativeRow());
    leftColumn->addWidget(keyPanel(frame));
    leftColumn->addLayout(decorativeRow());
    leftColumn->addLayout(decorativeRow());

    auto* screen = new QLabel(frame);
    // The picture is stretched to the label's fixed width of 430, whatever its own size.
    screen->setScaledContents(true);
    screen->setFixedWidth(430);
    screen->setPixmap(QPixmap(QStringLiteral("./CoreConfiguration/KnobScreen.png")));
    middleColumn->addStretch(1);
    middleColumn->addWidget(screen, 0, Qt::AlignCenter);
    middleColumn->addStretch(1);
    auto* knobRow = centredBox(new QHBoxLayout, 24);
    // The knobs take tiles 40 to 44 and have to be created before the panel below them, which
    // takes 45 to 64.
    for (int i = 0; i < 5; ++i) {
        if (VTActionCanvasLabel* knob = createTile(feed, frame, QSize(48, 48)))
            knobRow->addWidget(knob);
    }
    middleColumn->addLayout(knobRow);
    middleColumn->addLayout(decorativeRow());
    middleColumn->addWidget(keyPanel(frame));
    middleColumn->addLayout(decorativeRow());
    middleColumn->addLayout(decorativeRow());

    frameBox->addLayout(leftColumn);
    frameBox->addLayout(middleColumn);
    frameBox->addLayout(rightColumn);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The frame carries its own layout already; this outer row only wraps it, since buildLayout
    // must return a layout and not a widget.
    row->addWidget(frame);
    return row;
}
