/*
 * Carries a mouse action's settings between the edited tile and the editor widget. fill repairs
 * the stored indices, loads the editor and enables the mouse hook; after that the editor's signals
 * reach the handlers here, which save the changed keys through m_key. The tile given to fill is
 * not kept, so an edit goes to the tile m_key names at that moment.
 */
#include "inspector/mouseactionpage.h"

#include "inspector/actionsettingsschema.h"
#include "inspector/editedkey.h"
#include "inspector/mouseeventpluginwidget.h"
#include "platform/input/hook.h"
#include "tiles/vtactioncanvaslabel.h"

// key is held by reference and must outlive this page. The page and its editor are both children
// of parent, so Qt deletes them with it.
MouseActionPage::MouseActionPage(EditedKey& key, QWidget* parent)
    : QObject(parent)
    , m_key(key)
    , m_editor(new MouseEventPluginWidget(parent))
{
    connect(m_editor, &MouseEventPluginWidget::sigEventChanged, this, &MouseActionPage::mouseEventEventChanged);
    connect(m_editor, &MouseEventPluginWidget::sigButtonClicked, this, &MouseActionPage::mouseButtonClicked);
    connect(m_editor, &MouseEventPluginWidget::sigButtonChanged, this, &MouseActionPage::mouseEventButtonChanged);
    connect(
        m_editor, &MouseEventPluginWidget::sigCoordinateChanged, this, &MouseActionPage::mouseEventCoordinateChanged);
    connect(m_editor, &MouseEventPluginWidget::sigAmountOfWheelMovementChanged, this,
        &MouseActionPage::amountOfWheelMovementChanged);
    // The connection is made only here, so the hook must exist before the page for the position
    // line to be updated.
    if (Hook* hook = Hook::instance())
        connect(hook, &Hook::sendCurrentMouseCoordinate, this, &MouseActionPage::getCurrentMouseCoordinate);
}

// An unknown event leaves the rows as they are. The move event has no button row and ignores
// button.
void MouseActionPage::showEventRows(int event, int button)
{
    switch (event) {
    case 0:
        m_editor->showMouseClickWidget(button);
        break;
    case 1:
        m_editor->showMouseDoubleClickWidget(button);
        break;
    case 2:
        m_editor->showMouseMoveWidget();
        break;
    case 3:
        m_editor->showMouseWheelRollWidget(button);
        break;
    default:
        break;
    }
}

void MouseActionPage::fill(VTActionCanvasLabel* tile)
{
    const QString uuid = tile->model().actionUUID();
    QJsonObject settings = tile->model().settings();
    bool repaired = false;
    // repair stands left of the || so that it runs for each key; the other way round, the first
    // repaired key would skip the rest.
    for (const char* key : {"mouseEventIndex", "mouseButtonIndex", "mouseRadioButtonIndex"})
        repaired = ActionSettingsSchema::repair(uuid, settings, QString::fromLatin1(key)) || repaired;
    if (repaired)
        tile->setSettings(settings);
    const auto value = [&](const char* key) {
        return ActionSettingsSchema::value(uuid, settings, QString::fromLatin1(key)).toInt();
    };
    const int event = value("mouseEventIndex");
    const int button = value("mouseButtonIndex");
    m_editor->setDefaultMouseEvent(event);
    // showEventRows below sets the button once more, after it has put the event's own list into
    // the chooser.
    m_editor->setDefaultMouseButton(button);
    m_editor->setDefaultMouseRadioButton(value("mouseRadioButtonIndex"));
    m_editor->clearLineEdit();
    // The -1 stored for an emptied field is not shown; the field stays empty with its placeholder.
    if (value("xCoordinate") > 0)
        m_editor->setXCoordinate(value("xCoordinate"));
    if (value("yCoordinate") > 0)
        m_editor->setYCoordinate(value("yCoordinate"));
    if (value("amountOfWheelMovement") != 0)
        m_editor->setAmountOfWheelMovement(value("amountOfWheelMovement"));
    showEventRows(event, button);
    m_editor->show();
    if (Hook* hook = Hook::instance())
        hook->enableMouseHook();
}

void MouseActionPage::mouseEventEventChanged(int eventIndex)
{
    VTActionCanvasLabel* tile = m_key.tile();
    if (!tile)
        return;
    QJsonObject settings = tile->model().settings();
    if (ActionSettingsSchema::value(tile->model().actionUUID(), settings, QStringLiteral("mouseEventIndex")).toInt()
        != eventIndex) {
        // A new event starts again from the first button.
        settings.insert(QStringLiteral("mouseEventIndex"), eventIndex);
        // The button lists differ in length: index 5 is a side button for a click but has no entry
        // among the two wheel axes.
        settings.insert(QStringLiteral("mouseButtonIndex"), 0);
        m_key.saveSettings(tile, settings);
    }
    showEventRows(eventIndex, 0);
}

void MouseActionPage::mouseButtonClicked(int radioButtonId)
{
    VTActionCanvasLabel* tile = m_key.tile();
    if (!tile)
        return;
    QJsonObject settings = tile->model().settings();
    settings.insert(QStringLiteral("mouseRadioButtonIndex"), radioButtonId);
    m_key.saveSettings(tile, settings);
}

void MouseActionPage::mouseEventButtonChanged(int buttonIndex)
{
    m_key.writeSetting(QStringLiteral("mouseButtonIndex"), buttonIndex);
}

void MouseActionPage::mouseEventCoordinateChanged(int xCoordinate, int yCoordinate)
{
    VTActionCanvasLabel* tile = m_key.tile();
    if (!tile)
        return;
    const QString uuid = tile->model().actionUUID();
    QJsonObject settings = tile->model().settings();
    // Both fields come with every signal, so they are compared and saved as a pair, in one write.
    if (ActionSettingsSchema::value(uuid, settings, QStringLiteral("xCoordinate")).toInt() == xCoordinate
        && ActionSettingsSchema::value(uuid, settings, QStringLiteral("yCoordinate")).toInt() == yCoordinate)
        return;
    settings.insert(QStringLiteral("xCoordinate"), xCoordinate);
    settings.insert(QStringLiteral("yCoordinate"), yCoordinate);
    m_key.saveSettings(tile, settings);
}

void MouseActionPage::amountOfWheelMovementChanged(int amountOfWheelMovement)
{
    m_key.writeSetting(QStringLiteral("amountOfWheelMovement"), amountOfWheelMovement);
}

void MouseActionPage::getCurrentMouseCoordinate(int x, int y)
{
    // The hook may report moves while another page is shown; a hidden editor is left alone.
    if (m_editor->isVisible())
        m_editor->updateCurrentCoordinateDisplay(x, y);
}
