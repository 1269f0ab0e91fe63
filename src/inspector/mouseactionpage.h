#pragma once

#include <QObject>

class EditedKey;
class MouseEventPluginWidget;
class QWidget;
class VTActionCanvasLabel;

// The mouse event action's page: the editor of the event, its button and its coordinates, filled from the edited
// action's Settings (stored values out of range repaired first) and every edit written back at once.
class MouseActionPage : public QObject
{
    Q_OBJECT

public:
    MouseActionPage(EditedKey& key, QWidget* parent);

    MouseEventPluginWidget* editor() const { return m_editor; }
    // Fills and shows the page and starts watching the pointer, whose place the page shows.
    void fill(VTActionCanvasLabel* tile);

    void mouseEventEventChanged(int eventIndex);
    void mouseButtonClicked(int radioButtonId);
    void mouseEventButtonChanged(int buttonIndex);
    void mouseEventCoordinateChanged(int xCoordinate, int yCoordinate);
    void amountOfWheelMovementChanged(int amountOfWheelMovement);
    void getCurrentMouseCoordinate(int x, int y);

private:
    // The rows of one event (0 click, 1 double click, 2 move, 3 wheel) with the button chosen.
    void showEventRows(int event, int button);

    EditedKey& m_key;
    MouseEventPluginWidget* m_editor = nullptr;
};
