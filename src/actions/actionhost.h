#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class VTDevice;

namespace vt::actions {

// How a key reached its action: pressed, let go, or both at once (a keypad that reports no release).
enum class Press
{
    Down,
    Up,
    Whole
};

// The place a built-in action runs on (a key tile): what the action reads there, and the effects that only the place
// and its owner carry out (signals of the tile, keys it holds, its worker). The dispatch table and the multi-action
// worker call it; the worker calls only the methods marked "any thread", from its own thread.
class ActionHost
{
public:
    virtual ~ActionHost() = default;

    // ---- what the action reads ----
    virtual QString actionIdentifier() const = 0;
    // The "ActionID" of this one action (what its keychain entry is kept under).
    virtual QString actionInstanceID() const = 0;
    // The settings the action runs with: the selected item's while one is selected, else the action's own.
    virtual QJsonObject actionSettings() const = 0;
    // Always the action's own settings.
    virtual QJsonObject ownActionSettings() const = 0;
    virtual VTDevice* actionDevice() const = 0;
    virtual QString actionModelKey() const = 0;

    // ---- navigation ----
    virtual void openParentFolder() = 0;
    virtual void openChildFolder() = 0;
    virtual void rotateScene() = 0;
    virtual void showPreviousPage() = 0;
    virtual void showNextPage() = 0;
    virtual void showChosenPage() = 0;

    // ---- what the device shows ----
    virtual void showDeviceLevel() = 0;
    virtual void showKnobPressed() = 0;

    // ---- actions whose state the host keeps (held keys, the hotkey switch's phase, the multi-action's runs) ----
    virtual void runHotkey(Press press) = 0;
    virtual void runHotkeySwitch() = 0;
    virtual void runHardwareHotkey(Press press) = 0;
    virtual void runMultiAction(Press press) = 0;

    // ---- effects the host's owner carries out; any thread ----
    // Pastes through the clipboard on the application thread; a secret text is marked so that clipboard managers
    // keep no copy.
    virtual void pasteText(const QString& text, bool sendEnter, bool secret) = 0;
    // itemIndex: the multi-action item that plays, -1 for the action itself.
    virtual void playSound(int itemIndex) = 0;
    virtual void stopSound() = 0;
    virtual void pressPrivatePluginAction(const QString& identifier, const QJsonObject& settings) = 0;
    virtual void sendYouTubeChatMessage(const QString& message) = 0;
    virtual void requestYouTubeViewers() = 0;
    // Runs a command on the host's device on the application thread, if the device is open then.
    virtual void onDevice(std::function<void(VTDevice*)> command) = 0;

    // ---- plugins' actions in a multi-action; any thread ----
    virtual bool isPluginRunningFor(const QString& identifier) const = 0;
    virtual bool isSupportedInMultiActions(const QString& identifier) const = 0;
    // A new action identifier for the item at index, stored into the item on the application thread.
    virtual QString giveItemActionID(const QJsonObject& item, int index) = 0;
    // Sends a text message to the plugin of the action, looked up again on the application thread.
    virtual void postToPlugin(const QString& identifier, const QString& message) = 0;
};

} // namespace vt::actions
