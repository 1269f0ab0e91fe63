#pragma once

#include "actions/actionregistry.h"

#include <QObject>
#include <QPointer>
#include <QString>

class CustomSelectButton;
class EditedKey;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class VTActionCanvasLabel;
class VTBaseSelectButton;

// The pages of the actions that move between scenes, pages and items, and of the few with one choice: the
// multi-action cycle area, the count row of a folder or group, the scene, page and brightness choosers, the
// microphone's rows, the Touch Bar shortcut and a multi-action item's delay. Filled from the edited action's
// Settings; every choice written back at once.
class NavigationActionPages : public QObject
{
    Q_OBJECT

public:
    struct Widgets
    {
        QWidget* cycleArea = nullptr;
        QLabel* cycleEnablingCaption = nullptr;
        CustomSelectButton* cycleEnabling = nullptr;
        QWidget* cycleDetails = nullptr;
        QLineEdit* cycleNumber = nullptr;
        QLineEdit* cycleDelay = nullptr;
        QRadioButton* cycleMode1 = nullptr;
        QRadioButton* cycleMode2 = nullptr;
        QWidget* countRow = nullptr;
        QLabel* countLabel = nullptr;
        QPushButton* dirButton = nullptr;
        QWidget* scene = nullptr;
        VTBaseSelectButton* sceneChooser = nullptr;
        QWidget* pageGoto = nullptr;
        VTBaseSelectButton* pageChooser = nullptr;
        QWidget* brightness = nullptr;
        VTBaseSelectButton* brightnessChooser = nullptr;
        QWidget* microphone = nullptr;
        QWidget* microphoneRotateRow = nullptr;
        QWidget* touchBar = nullptr;
        // The line under the title of a touch-bar action that does nothing on this desktop.
        QLabel* touchBarNothingHere = nullptr;
        QLabel* touchBarShortcut = nullptr;
        QLabel* touchBarPermissionTip = nullptr;
        QPushButton* keyboardButton = nullptr;
        QWidget* delay = nullptr;
        QLineEdit* delayField = nullptr;
    };

    // Builds the pages, hidden, under the parent.
    NavigationActionPages(EditedKey& key, QWidget* parent);

    const Widgets& widgets() const { return m_pages; }
    // The scene panel (a SceneListSource) whose scenes the scene chooser lists; not owned.
    void setSceneList(QWidget* sceneWidget) { m_sceneWidget = sceneWidget; }
    void hideAll();

    // Fills the cycle controls from the key's own Settings, repairing stored values below 0.
    void fillCycleArea(VTActionCanvasLabel* tile);
    void fillSceneChooser(VTActionCanvasLabel* tile);
    void showCount(int count);
    // The count of the actions on the folder's page, its back key left out.
    void showFolderCount(VTActionCanvasLabel* tile);
    void showPageChooser(VTActionCanvasLabel* tile, const QString& uuid);
    // A key shows the page on a keypad only; an item follows the holding key and shows it unless on a knob.
    void showBrightnessChooser(VTActionCanvasLabel* tile, const QString& uuid, bool isItem);
    void showMicrophone(VTActionCanvasLabel* tile);
    // The Touch Bar shortcut shown for the UUID; false for the Touch Bar actions without a page.
    bool showTouchBarShortcut(const QString& shortUuid);
    // Says so under the title when the touch-bar action of the kind does nothing on this desktop.
    void showWhetherTouchBarActionWorks(vt::actions::ActionKind kind);
    void showDelayItem(VTActionCanvasLabel* tile, int index);

    void onPageIndexChanged(int newPageIndex);
    void onSwitchProfileItemChanged(int newItemIndex);
    void onDeviceBrightnessActionChanged(int newActionIndex);
    void showDirWidget();
    void onMultiActionsDelayValueChanged(const QString& delayValue);

private:
    void buildCycleArea(QWidget* parent);
    void buildChoicePages(QWidget* parent);
    void buildTouchBarAndDelayPages(QWidget* parent);
    // Opens the desktop's keyboard settings of the Touch Bar page, when this system has them.
    static void openKeyboardSettings();

    EditedKey& m_key;
    QPointer<QWidget> m_sceneWidget;
    Widgets m_pages;
};
