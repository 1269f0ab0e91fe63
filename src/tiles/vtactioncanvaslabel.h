#pragma once

#include "platform/device/imagestruct.h"
#include "platform/device/knobactiontype.h"
#include "profiles/actiondata.h"
#include "profiles/fileinformation.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QList>
#include <QMutex>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWaitCondition>

#include <atomic>

class QMimeData;
class QMovie;
class QTemporaryFile;
class QThread;
class VTDevice;

// The on-screen double of one input cell of a device page (a key, a knob, an information screen or a hardware
// button). It holds the action placed on the cell; every change of its identifier or its multi-action items is saved
// at once through the profile store, into the page profile named by the current profile name and path (a "btn" tile
// saves into its device's button profile).
//
// The selected item index switches the item-aware operations between the tile's own action (-1) and one element of
// the record's "Actions" array (a multi-action or knob-group item).
class VTActionCanvasLabel : public QLabel
{
    Q_OBJECT

public:
    enum SendImageState
    {
        DoNotSend = 0,
        Send = 1
    };
    Q_ENUM(SendImageState)

    // Location of the hidden tile that only renders pictures (the settings upload).
    static constexpr int RenderingTileLocation = -10086;

    explicit VTActionCanvasLabel(VTDevice* device, QWidget* parent = nullptr);
    // Ends a running multi-action and waits until its worker has returned.
    ~VTActionCanvasLabel() override;

    // ---- identity, place and profile: plain stores and reads; none of them saves, re-renders or sends ----
    void setCurrentDevice(VTDevice* device);
    VTDevice* getCurrentDevice() const { return m_device; }
    // The model key the device reports; empty without a device.
    QString getCurrentDeviceUUID() const;
    // Also applies the not-clicked style sheet of the new controller.
    void setController(const QString& controller);
    QString getController() const { return m_controller; }
    void setLocation(int location) { m_location = location; }
    int getLocation() const { return m_location; }
    void setColumn(int column) { m_column = column; }
    void setRow(int row) { m_row = row; }
    int getColumn() const { return m_column; }
    int getRow() const { return m_row; }
    void setCurrentProfileName(const QString& name) { m_currentProfileName = name; }
    QString getCurrentProfileName() const { return m_currentProfileName; }
    void setCurrentProfilePath(const QString& path) { m_currentProfilePath = path; }
    QString getCurrentProfilePath() const { return m_currentProfilePath; }
    void setCurrentMainProfileName(const QString& name) { m_mainProfileName = name; }
    QString getCurrentMainProfileName() const { return m_mainProfileName; }
    void setCurrentMainProfilePath(const QString& path) { m_mainProfilePath = path; }
    QString getCurrentMainProfilePath() const { return m_mainProfilePath; }
    // 1-based page of the tile within its scene; -1 when its profile is no page of the scene (a folder's child).
    int getCurrentPags() const;
    void setSendImageState(SendImageState state) { m_sendImageState = state; }
    SendImageState getSendImageState() const { return m_sendImageState; }
    void onKeyDown(bool held) { m_keyHeld = held; }
    bool isKeyDown() const { return m_keyHeld; }
    void setPluginFilePath(const QString& path) { m_pluginFilePath = path; }
    QString getPluginFilePath() const { return m_pluginFilePath; }
    void setPropertyInspectorContext(const QString& context) { m_propertyInspectorContext = context; }
    QString getPropertyInspectorContext() const { return m_propertyInspectorContext; }
    void setFileInformation(const FileInformation& information) { m_fileInformation = information; }
    FileInformation getFileInformation() const { return m_fileInformation; }
    void setTmpDisplayString(const QString& text) { m_tmpDisplayString = text; }
    QString getTmpDisplayString() const { return m_tmpDisplayString; }
    void setTmpDisplayImageData(const QByteArray& data) { m_tmpDisplayImageData = data; }
    QByteArray getTmpDisplayImageData() const { return m_tmpDisplayImageData; }

    // The property inspector and the multi-action editor write the selected item index directly.
    void setSelectedItemIndex(int index) { m_selectedItemIndex = index; }
    int getSelectedItemIndex() const { return m_selectedItemIndex; }

    // ---- styles ----
    // Applies the sheet of the controller (and the model's override) for the look; leaves the clicked-style flag.
    void changeStyles(bool clicked);
    void changeToClickStyles();
    void changeToReleaseStyles();
    bool isOnClickStyles() const { return m_clickedStyle; }

    // ---- the action record and its identifiers ----
    ActionData getActionData() const { return m_actionData; }
    bool haveAction() const { return !m_actionData.uuid.isEmpty(); }
    QString getThisActionUUID() const { return m_actionData.uuid; }
    // The own identifier, or the selected item's "ActionID" (empty outside the array or when missing).
    QString getActionID() const;
    void setActionID(const QString& actionID);
    bool isSupportGetWebIcon() const;

    // ---- multi-action and knob-group items; an index outside the array reads an empty object ----
    QJsonArray getMultiActionData() const { return m_actionData.actions; }
    void setMultiActionData(const QJsonArray& actions);
    QJsonObject getMultiActionItemData(int index) const;
    // Replaces the item at index, or appends it when the index is outside the array; then saves.
    void setMultiActionItemData(const QJsonObject& item, int index);
    QJsonObject getMultiActionItemSettingsData(int index) const;
    void setMultiActionItemSettingsData(const QJsonObject& settings, int index);
    QJsonObject getMultiActionItemDelaysData(int index) const;
    void setMultiActionItemDelaysData(const QJsonObject& delays, int index);

    // ---- installing and clearing an action; neither saves ----
    void setActionData(const ActionData& actionData);
    // Leaves a "btn" tile alone; otherwise the blank record with one default state at the tile's own coordinates.
    void resetActionData();

    // ---- the multi-action worker ----
    // Starts a run on the tile's worker thread; the caller clears the stop flags first (clearStopFlags) and starts
    // only while isMultiActionRunning() is false.
    void startPerformMultiAction();
    // Sets both stop flags, wakes the worker and waits for it at most 1000 ms. A worker that has not returned by
    // then keeps its thread object until it returns; the tile's destructor waits for it.
    void stopPerformMultiAction();
    void clearStopFlags();
    bool isMultiActionRunning() const { return m_running.load(); }
    bool isMultiActionPerforming() const { return m_performing.load(); }
    // Stop flag of cycle mode 0 or 1.
    bool isStopRequested(int cycleMode) const;

    // ---- execution on device input (each returns at once when the action's plugin is removed) ----
    void performActionKeyDown();
    void performActionKeyUp();
    void performAction(bool isPressed, bool isReleased, int releaseDelayMs);
    void performActionKnob(KnobActionType type, bool isPressed);
    void propertyInspectorDidAppear();
    void propertyInspectorDidDisappear();
    void sendToPlugin(const QString& message);
    void sendToPropertyInspector(const QString& message);
    void sendToDevice(const QString& command);
    void sendToDevice(const QList<unsigned char>& command);

    // ---- editing ----
    // The modal confirmation before an action is deleted; true when the user confirms.
    bool showQueryDeleteActionDialog();

    // ---- the device picture ----
    // Until the picture composition is in place: a plain black picture of the model's key size for a tile with an
    // action, a null picture for a tile without one and for a hardware button.
    QImage getThisImage(bool forDevice) const;
    // The JPEG record of the device picture (or of the given one); empty bytes for a null picture.
    ImageStruct getThisImageDataStruct();
    ImageStruct getThisImageDataStruct(QImage& image);

    // Later parts of the tile (settings and states, plugin events, titles, picture composition, sending, animation)
    // are added below this line.

Q_SIGNALS:
    void sigDeleteThisAction();
    void sigInsertAction(ActionData actionData);
    void sigRemoveAction(int column, int row);
    void sigStartAudioPlay(VTActionCanvasLabel* actionCanvasLabel, int index = -1);
    void sigAdjustAudioPlayVolume(VTActionCanvasLabel* actionCanvasLabel, QString actionID, double volume);
    void sigStopAudioPlay(QString actionID = QString());
    void sigSendYouTubeChatMessage(QString message);
    void sigGetYouTubeViewersCounts();
    void sigShowSelectActionTipsWidget();
    void sigShowAddActionTipsWidget();
    void sigShowActionPropertyInspectorWidget(VTActionCanvasLabel* sigSender = nullptr);
    void sigControllerChanged(QString controller);
    void updateSourceIconImage(QPixmap pixmap);
    void doubleClickedFolderAction(ActionData tmpActionData);
    void doubleClickedReturnAction(ActionData tmpActionData);
    void sigSwitchProfile(QString deviceUUID, QString ProfileUUID);
    void sigSwitchToDefaultProfile(QString deviceUUID);
    void sigSwitchToPreviousProfile(QString deviceUUID);
    void sigSwitchToNextProfile(QString deviceUUID);
    void sigPreviousPage();
    void sigNextPage();
    void sigGotoPage(int page);
    void doubleClickedMultiAction(VTActionCanvasLabel* sigSender);
    void doubleClickedKnobOperatingGroupAction(VTActionCanvasLabel* sigSender);
    void openVantorIconLibrary();
    void tryToUpdateChoosingLabelPixmap(VTActionCanvasLabel* sigSender);
    void updateSinglePixmap();
    void sigUpdateDeviceBrightnessDisplay(VTDevice* tmpDevice);
    void sigUpdateActionProgressDisplay(VTDevice* tmpDevice);
    void sigUpdateActionMicrophoneDisplay(VTDevice* tmpDevice);
    void sigUpdateKnobPressedDisplay(VTDevice* tmpDevice);
    void sigPrintLog(QString logText);
    void sigWillAppearForPrivatePluginAction(QString actionUUID, QString context, QJsonObject settings);
    void sigWillDisappearForPrivatePluginAction(QString actionUUID, QString context);
    void sigKeyDownForPrivatePluginAction(QString actionUUID, QJsonObject settings, bool isInMultiactions);
    void sigKeyUpForPrivatePluginAction(QString actionUUID, QJsonObject settings, bool isInMultiactions);
    void sigUpdatePropertyInspectorPixmap(VTActionCanvasLabel* vtActionCanvasLabel, QPixmap pixmap);
    void sigHotkeySwitchRadio(VTActionCanvasLabel* vtActionCanvasLabel, int index);
    void sigSendImageData(QString actionID, int actionLocation, int column, int row, QByteArray base64ImageData);

public Q_SLOTS:
    void showMenu();
    void copyAction();
    void pasteAction();
    void requestDeleteAction();
    void deleteAction();
    void onCopyPasteTextData(QString text, bool sendEnterKey);
    void onSendString(QString text, bool sendEnterKey);

private:
    void saveActionData();
    void runMultiAction(const QJsonArray& items);
    void waitMultiActionMs(int milliseconds);

    QThread* m_workerThread = nullptr;
    std::atomic<bool> m_performing {false};
    std::atomic<bool> m_running {false};
    QMutex m_mutex;
    QWaitCondition m_waitCondition;
    int m_selectedItemIndex = -1;
    QTemporaryFile* m_animationFile = nullptr;
    bool m_toggle = false;
    std::atomic<bool> m_stopCycleMode0 {false};
    std::atomic<bool> m_stopCycleMode1 {false};
    VTDevice* m_device = nullptr;
    QString m_currentProfileName;
    QString m_currentProfilePath;
    QString m_mainProfileName;
    QString m_mainProfilePath;
    QString m_controller = QStringLiteral("Keypad");
    SendImageState m_sendImageState = Send;
    QString m_propertyInspectorContext;
    QString m_pluginFilePath;
    int m_location = -1;
    int m_column = -1;
    int m_row = -1;
    ActionData m_actionData;
    QMimeData* m_dragData = nullptr;
    bool m_droppedFile = false;
    QPoint m_pressPosition;
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    bool m_doubleClicked = false;
    bool m_clickedStyle = false;
    bool m_keyHeld = false;
    FileInformation m_fileInformation;
    QString m_tmpDisplayString;
    QRect m_tmpBackgroundImageRect;
    QByteArray m_tmpBackgroundImage;
    QByteArray m_tmpTopPictureImage;
    QByteArray m_tmpDisplayImageData;
    QImage m_tmpMotionGraphImage;
    int m_target = 0;
    QMovie* m_animation = nullptr;
    bool m_runAsCommand = false;

    // Workers that did not return within the stop's wait; each deletes its thread object when it returns, and the
    // destructor waits for those still running.
    QList<QPointer<QThread>> m_finishingThreads;
};
