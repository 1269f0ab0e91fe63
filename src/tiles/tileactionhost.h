#pragma once

#include "actions/knobdispatch.h"
#include "actions/multiactionworker.h"
#include "platform/device/knobactiontype.h"
#include "profiles/actiondata.h"
#include "tiles/hotkeyplayer.h"

#include <QJsonObject>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

class TileModel;
class VTActionCanvasLabel;
class VTDevice;

// Runs a key tile's action on device input: asks the dispatch tables (actions/actiondispatch.h,
// actions/knobdispatch.h) what a press or turn does, carries out the built-in actions' requests (held and repeated
// keys, the multi-action's runs, the knob group, the rotation picture) and hands the rest to the action's plugin.
// What the rest of the program must hear of it leaves as this object's signals, which the tile raises again as its
// own. A child of its tile, living as long as the tile.
class TileActionHost : public QObject, private vt::actions::KnobHost
{
    Q_OBJECT

public:
    using EntryObserver
        = std::function<void(VTActionCanvasLabel* tile, const QString& entry, const QVariantList& arguments)>;
    static void setEntryObserver(EntryObserver observer);

    TileActionHost(VTActionCanvasLabel& tile, TileModel& model);

    // ---- device input ----
    void performActionKeyDown();
    void performActionKeyUp();
    void performAction(bool isPressed, bool isReleased, int releaseDelayMs);
    void performActionKnob(KnobActionType type, bool isPressed);
    // The plugin's key, dial and inspector events for the current action.
    void keyDown();
    void keyUp();
    void dialDown();
    void dialUp();
    void dialRotate(int ticks, bool pressed);
    void propertyInspectorDidAppear();
    void propertyInspectorDidDisappear();
    void handleKnobOperatingGroupAction(KnobActionType type);
    void sendRotationImage(KnobActionType type);

    // ---- the multi-action's runs ----
    // Starts a run on the tile's worker thread; the caller clears the stop flags first (clearStopFlags) and starts
    // only while isMultiActionRunning() is false.
    void startPerformMultiAction();
    // Sets both stop flags, wakes the worker and waits for it at most 1000 ms. A worker that has not returned by
    // then keeps its thread object until it returns; the tile's destructor waits for it.
    void stopPerformMultiAction() { m_multiAction.stop(); }
    void clearStopFlags() { m_multiAction.clearStopFlags(); }
    // True from the start of a run until its worker, and every worker of an earlier run, has ended.
    bool isMultiActionRunning() const { return m_multiAction.isRunning(); }
    // True while a pass of the current run goes on.
    bool isMultiActionPerforming() const { return m_multiAction.isPerforming(); }
    // True while the current run's worker sleeps through a delay.
    bool isMultiActionWaiting() const { return m_multiAction.isWaiting(); }
    // Stop flag of cycle mode 0 or 1.
    bool isStopRequested(int cycleMode) const { return m_multiAction.isStopRequested(cycleMode); }
    // Stops the run and waits until every worker has returned: they call this object.
    void endRuns();

    // ---- held input ----
    // Lets go of every key the tile holds down in software or on the device's keyboard, and saves a knob group's
    // index still waiting; run whenever the tile loses its action, its device or its life.
    void endHeldInput();
    // A device that closes takes the keys its tile holds with it; called when the tile gets its device.
    void followDevice();

Q_SIGNALS:
    void returnFolderOpened(ActionData record);
    void childFolderOpened(ActionData record);
    void selectionHintWanted();
    void sceneWanted(QString deviceUUID, QString profileUUID);
    void nextSceneWanted(QString deviceUUID);
    void previousPageWanted();
    void nextPageWanted();
    void pageWanted(int page);
    void levelDisplayWanted(VTDevice* device);
    void knobPressedDisplayWanted(VTDevice* device);
    void brightnessDisplayWanted(VTDevice* device);
    void microphoneDisplayWanted(VTDevice* device);
    void soundWanted(int itemIndex);
    void soundStopWanted(QString actionID);
    void privatePluginPressed(QString actionUUID, QJsonObject settings, bool isInMultiactions);
    void youTubeChatMessageWanted(QString message);
    void youTubeViewersWanted();
    void hotkeySwitchTurned(int index);

private:
    using Press = vt::actions::Press;
    // False while the action's plugin is removed or the tile has no action.
    bool actionIsRunnable() const;
    void observeEntry(const char* entry, const QVariantList& arguments);

    // ---- ActionHost ----
    QString actionIdentifier() const override;
    QString actionInstanceID() const override;
    QJsonObject actionSettings() const override;
    QJsonObject ownActionSettings() const override;
    VTDevice* actionDevice() const override;
    QString actionModelKey() const override;
    void openParentFolder() override;
    void openChildFolder() override;
    void rotateScene() override;
    void showPreviousPage() override;
    void showNextPage() override;
    void showChosenPage() override;
    void showDeviceLevel() override;
    void showKnobPressed() override;
    void runHotkey(Press press) override;
    void runHotkeySwitch() override;
    void runHardwareHotkey(Press press) override;
    void runMultiAction(Press press) override;
    void pasteText(const QString& text, bool sendEnter, bool secret) override;
    void playSound(int itemIndex) override;
    void stopSound() override;
    void pressPrivatePluginAction(const QString& identifier, const QJsonObject& settings) override;
    void sendYouTubeChatMessage(const QString& message) override;
    void requestYouTubeViewers() override;
    void onDevice(std::function<void(VTDevice*)> command) override;
    bool isPluginRunningFor(const QString& identifier) const override;
    bool isSupportedInMultiActions(const QString& identifier) const override;
    QString giveItemActionID(const QJsonObject& item, int index) override;
    void postToPlugin(const QString& identifier, const QString& message) override;

    // ---- KnobHost ----
    void showDeviceBrightness() override;
    void showMicrophoneLevel() override;
    void showRotationPicture(KnobActionType type) override;
    void showNextScene() override;
    void runHardwareHotkeyRecord(int record) override;
    void runKnobGroup(KnobActionType type) override;
    void pressDial() override;
    void rotateDial(int ticks, bool pressed) override;

    // record: the hotkey record to press (0 on a key, by direction on a knob).
    void performHardwareHotkey(Press press, int record = 0);
    // Saves the group's "Index" once the knob has come to rest.
    void saveKnobGroupIndexLater();
    // Stores an item's new action identifier into the item it was made for, if the array still holds it.
    void storeMultiActionItemID(const QJsonObject& item, int index, const QString& actionID);

    VTActionCanvasLabel& m_tile;
    TileModel& m_model;
    QMetaObject::Connection m_deviceClosedConnection;
    HotkeyPlayer m_hotkeys;
    // The multi-action's runs; endRuns() waits for their threads, which call this object.
    MultiActionWorker m_multiAction {*this};
};
