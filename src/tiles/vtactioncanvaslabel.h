#pragma once

#include "actions/actionregistry.h"
#include "platform/device/imagestruct.h"
#include "platform/device/knobactiontype.h"
#include "profiles/actiondata.h"
#include "profiles/fileinformation.h"
#include "profiles/statesdata.h"
#include "tiles/keypicturecomposer.h"
#include "tiles/tileactionhost.h"
#include "tiles/tileanimation.h"
#include "tiles/tilecustomimages.h"
#include "tiles/tiledroprules.h"
#include "tiles/tilemodel.h"
#include "tiles/tilepicturecache.h"
#include "tiles/tilepicturerecipe.h"
#include "tiles/tilepicturesender.h"
#include "tiles/tilepluginevents.h"
#include "tiles/tilequerydialog.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QList>
#include <QMutex>
#include <QPainterPath>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class QDrag;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QMenu;
class QMimeData;
class QMouseEvent;
class QPaintDevice;
class QMovie;
class QTemporaryFile;
class QThread;
class QTimer;
class VTDevice;

// The on-screen double of one input cell of a device page (a key, a knob, an information screen or a hardware
// button). It holds the action placed on the cell; every change of its identifier or its multi-action items is saved
// at once through the profile store, into the page profile named by the current profile name and path (a "btn" tile
// saves into its device's button profile).
//
// The selected item index switches the item-aware operations between the tile's own action (-1) and one element of
// the record's "Actions" array (a multi-action or knob-group item).
class VTActionCanvasLabel : public QLabel, private TilePictureRecipe::Host, private TilePictureSender::Host
{
    Q_OBJECT

public:
    enum SendImageState
    {
        DoNotSend = 0,
        Send = 1
    };
    Q_ENUM(SendImageState)

    explicit VTActionCanvasLabel(VTDevice* device, QWidget* parent = nullptr);
    // Ends a running multi-action and waits until its worker has returned.
    ~VTActionCanvasLabel() override;

    // The tile's data and the reads of it that need no widget.
    const TileModel& model() const { return m_model; }

    // ---- identity, place and profile: plain stores and reads; none of them saves, re-renders or sends ----
    void setCurrentDevice(VTDevice* device);
    VTDevice* getCurrentDevice() const;
    // The model key the device reports; empty without a device.
    QString getCurrentDeviceUUID() const;
    // Also applies the not-clicked style sheet of the new controller.
    void setController(const QString& controller);
    QString getController() const { return m_controller; }
    void setLocation(int location)
    {
        m_location = location;
        m_sender.noteFilesChanged();
    }
    int getLocation() const { return m_location; }
    void setColumn(int column) { m_column = column; }
    void setRow(int row) { m_row = row; }
    int getColumn() const { return m_column; }
    int getRow() const { return m_row; }
    void setCurrentProfileName(const QString& name) { m_currentProfileName = name; }
    QString getCurrentProfileName() const { return m_currentProfileName; }
    void setCurrentProfilePath(const QString& path)
    {
        m_currentProfilePath = path;
        m_sender.noteFilesChanged();
    }
    QString getCurrentProfilePath() const { return m_currentProfilePath; }
    void setCurrentMainProfileName(const QString& name) { m_mainProfileName = name; }
    QString getCurrentMainProfileName() const { return m_mainProfileName; }
    void setCurrentMainProfilePath(const QString& path) { m_mainProfilePath = path; }
    QString getCurrentMainProfilePath() const { return m_mainProfilePath; }
    // 1-based page of the tile within its scene; -1 when its profile is no page of the scene (a folder's child).
    int getCurrentPags() const { return TilePictureRecipe::pageOf(m_model); }
    void setSendImageState(SendImageState state) { m_sendImageState = state; }
    SendImageState getSendImageState() const { return m_sendImageState; }
    void onKeyDown(bool held) { m_keyHeld = held; }
    bool isKeyDown() const { return m_keyHeld; }
    void setPluginFilePath(const QString& path)
    {
        m_pluginFilePath = path;
        m_sender.noteFilesChanged();
    }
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

    // ---- what others ask the tile to announce; the tile raises its own signals ----
    // Asks for the tile's inspector (sigShowActionPropertyInspectorWidget).
    void announceInspectorWanted();
    // Asks for the action's deletion, with the confirmation (sigDeleteThisAction).
    void askToDeleteAction();
    // The empty-selection hint (sigShowSelectActionTipsWidget).
    void showSelectionHint();
    // The chosen tile's picture changed (tryToUpdateChoosingLabelPixmap).
    void announcePictureChanged();
    // Stops, or changes the volume of, the sound the tile's action plays.
    void stopOwnSound();
    void setOwnSoundVolume(double volume);
    // The built-in plugin's appear and disappear events for an action of the tile.
    void announcePrivatePluginWillAppear(const QString& actionUUID);
    void announcePrivatePluginWillDisappear(const QString& actionUUID);
    // Opens what the action holds, as a double click does: a folder's scene, a multi-action's or a knob group's
    // items. False for any other action.
    bool openContents();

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
    QString getActionID() const { return m_model.actionID(); }
    void setActionID(const QString& actionID);
    bool isSupportGetWebIcon() const;

    // ---- multi-action and knob-group items; an index outside the array reads an empty object ----
    QJsonArray getMultiActionData() const { return m_actionData.actions; }
    void setMultiActionData(const QJsonArray& actions);
    QJsonObject getMultiActionItemData(int index) const { return m_model.item(index); }
    // Replaces the item at index, or appends it when the index is outside the array; then saves.
    void setMultiActionItemData(const QJsonObject& item, int index);
    QJsonObject getMultiActionItemSettingsData(int index) const { return m_model.itemSettings(index); }
    void setMultiActionItemSettingsData(const QJsonObject& settings, int index);
    QJsonObject getMultiActionItemDelaysData(int index) const { return m_model.itemDelays(index); }
    void setMultiActionItemDelaysData(const QJsonObject& delays, int index);

    // ---- installing and clearing an action; neither saves ----
    void setActionData(const ActionData& actionData);
    // Leaves a "btn" tile alone; otherwise the blank record with one default state at the tile's own coordinates.
    void resetActionData();

    // ---- the multi-action worker ----
    // Starts a run on the tile's worker thread; the caller clears the stop flags first (clearStopFlags) and starts
    // only while isMultiActionRunning() is false.
    void startPerformMultiAction() { m_actions.startPerformMultiAction(); }
    // Sets both stop flags, wakes the worker and waits for it at most 1000 ms. A worker that has not returned by
    // then keeps its thread object until it returns; the tile's destructor waits for it.
    void stopPerformMultiAction() { m_actions.stopPerformMultiAction(); }
    void clearStopFlags() { m_actions.clearStopFlags(); }
    // True from the start of a run until its worker, and every worker of an earlier run, has ended.
    bool isMultiActionRunning() const { return m_actions.isMultiActionRunning(); }
    // True while a pass of the current run goes on.
    bool isMultiActionPerforming() const { return m_actions.isMultiActionPerforming(); }
    // True while the current run's worker sleeps through a delay.
    bool isMultiActionWaiting() const { return m_actions.isMultiActionWaiting(); }
    // Stop flag of cycle mode 0 or 1.
    bool isStopRequested(int cycleMode) const { return m_actions.isStopRequested(cycleMode); }
    // The tile's own "enablingCycle", "cycleNumber" and "cycleDelay"; 0 when absent or not whole.
    int getmultiactionCycleIndex() const { return m_model.multiactionCycleIndex(); }
    int getmultiactionCycleNumberIndex() const { return m_model.multiactionCycleNumberIndex(); }
    int getmultiactionCycleDelayIndex() const { return m_model.multiactionCycleDelayIndex(); }

    // ---- execution on device input (each returns at once when the action's plugin is removed) ----
    void performActionKeyDown() { m_actions.performActionKeyDown(); }
    void performActionKeyUp() { m_actions.performActionKeyUp(); }
    void performAction(bool isPressed, bool isReleased, int releaseDelayMs)
    {
        m_actions.performAction(isPressed, isReleased, releaseDelayMs);
    }
    void performActionKnob(KnobActionType type, bool isPressed) { m_actions.performActionKnob(type, isPressed); }
    // Tests see which entry a device event reached, with the tile's location and the entry's arguments; nothing
    // watches in the application.
    using EntryObserver = TileActionHost::EntryObserver;
    static void setEntryObserver(EntryObserver observer) { TileActionHost::setEntryObserver(std::move(observer)); }
    // The plugin's key events for the current action.
    void keyDown() { m_actions.keyDown(); }
    void keyUp() { m_actions.keyUp(); }
    // The plugin's knob events for the current action.
    void dialDown() { m_actions.dialDown(); }
    void dialUp() { m_actions.dialUp(); }
    void dialRotate(int ticks, bool pressed) { m_actions.dialRotate(ticks, pressed); }
    void handleKnobOperatingGroupAction(KnobActionType type) { m_actions.handleKnobOperatingGroupAction(type); }
    // Shows the press or direction picture over the knob's image; the plain image comes back 400 ms later.
    void sendRotationImage(KnobActionType type) { m_actions.sendRotationImage(type); }
    void propertyInspectorDidAppear() { m_actions.propertyInspectorDidAppear(); }
    void propertyInspectorDidDisappear() { m_actions.propertyInspectorDidDisappear(); }
    void sendToPlugin(const QString& message);
    void sendToPropertyInspector(const QString& message);
    void sendToDevice(const QString& command);
    void sendToDevice(const QList<unsigned char>& command);

    // ---- action settings: the current Settings (own: the tile's own); absent or mistyped values give the default ----
    QString getOpenActionUrl() const { return m_model.openActionUrl(); }
    QString getOpenActionArguments() const { return m_model.openActionArguments(); }
    QString getTextActionText() const { return m_model.textActionText(); }
    bool getTextActionIsSendingEnter() const { return m_model.textActionIsSendingEnter(); }
    bool getTextActionUseCopyAndPaste() const { return m_model.textActionUseCopyAndPaste(); }
    int getKnobOperatingGroupActionIndex() const { return m_model.knobOperatingGroupActionIndex(); }
    int getmultiactionCycleModeIndex() const { return m_model.multiactionCycleModeIndex(); }
    int getMouseEventActionEventIndex() const { return m_model.mouseEventActionEventIndex(); }
    int getMouseEventActionButtonIndex() const { return m_model.mouseEventActionButtonIndex(); }
    int getMouseRadioButtonIndex() const { return m_model.mouseRadioButtonIndex(); }
    int getMouseEventActionXCoordinate() const { return m_model.mouseEventActionXCoordinate(); }
    int getMouseEventActionYCoordinate() const { return m_model.mouseEventActionYCoordinate(); }
    int getMouseEventActionAmountOfWheelMovement() const { return m_model.mouseEventActionAmountOfWheelMovement(); }
    int getSoundboardActionType() const { return m_model.soundboardActionType(); }
    QString getSoundboardActionOutputType() const { return m_model.soundboardActionOutputType(); }
    QString getSoundboardActionFileUrl() const { return m_model.soundboardActionFileUrl(); }
    int getSoundboardActionVolume() const { return m_model.soundboardActionVolume(); }
    int getvMixShortcutActionIndex() const { return m_model.vMixShortcutActionIndex(); }
    QString getYouTubeChatMessage() const { return m_model.youTubeChatMessage(); }
    QString getNetworkIPAddress() const { return m_model.networkIPAddress(); }
    QString getNetworkPort() const { return m_model.networkPort(); }
    QString getNetworkPacket() const { return m_model.networkPacket(); }
    QString getActionProfileUUID() const { return m_model.actionProfileUUID(); }

    // ---- hotkey records (actions/hotkeyrecords.h) of the current Settings, or of an item's ----
    bool getHotkeyActionModifierKey(const QString& field, int n) const;
    int getHotkeyActionCode(const QString& field, int n) const;
    static bool getMultiactionItemHotkeyActionModifierKey(const QJsonObject& settings, const QString& field, int n);
    static int getMultiactionItemHotkeyActionCode(const QJsonObject& settings, const QString& field, int n);
    // Blanks record n before a new key is captured (on a knob or a hotkey switch only that record) and saves.
    void resetHotkeyActionSettings(int n);
    QStringList getHotkeyActionDisplayString(int n) const;
    // The keys of record n; the tile's own action UUID decides the field names.
    QList<unsigned short> getHotkeyActionValues(int n) const;
    static QList<unsigned short> getHotkeyActionValues(const QString& uuid, const QJsonObject& settings, int n);

    // ---- editing: the clipboard, the confirmations, dropped files ----
    // Puts the tile's action on the clipboard as the "vtCopyAction" record.
    void myCopy();
    // Whether the clipboard holds an action this tile can take.
    bool havePasteData();
    void myPaste();
    // The modal confirmations before an action is deleted or replaced; true when the user confirms. A checked "don't
    // ask again" is kept only when confirmed.
    static bool showQueryDeleteActionDialog() { return TileQueryDialog::confirmDelete(); }
    static bool showQueryReplaceActionDialog() { return TileQueryDialog::confirmReplace(); }
    // The local path a drag from the desktop carries (a URI list, or a "file:///" text); *isFileDrop tells whether
    // the drag is a file drag at all.
    static QString droppedFilePath(const QMimeData* data, bool* isFileDrop)
    {
        return TileDropRules::droppedFilePath(data, isFileDrop);
    }
    // Seams for tests, which cannot run a modal menu or a drag: called with the menu or drag in place of running it.
    using MenuRunner = std::function<void(QMenu*)>;
    using DragRunner = std::function<void(QDrag*)>;
    static void setMenuRunner(MenuRunner runner);
    static void setDragRunner(DragRunner runner);

    // ---- settings and states; every setter saves the whole record, none re-renders or sends ----
    void setSettings(const QJsonObject& settings);
    void setThisSettings(const QJsonObject& settings);
    QJsonObject getThisSettings() const { return m_actionData.settings; }
    QJsonObject getSettings() const { return m_model.settings(); }
    bool isInMultiAction() const { return !m_actionData.actions.isEmpty(); }
    void setState(int state);
    int getState() const { return m_model.state(); }
    void setStates(const QJsonArray& states);
    QJsonArray getStates() const { return m_model.states(); }
    void setTarget(int target) { m_target = target; }
    int getTarget() const { return m_target; }
    // Deletes the custom picture of the own current state; only a plain file name inside the page's "Images" folder
    // that no other state still names is deleted.
    void tryToRemoveOldImage();
    bool canResetImage();
    static QList<StatesData> StatesJsonArrayToStatesData(const QJsonArray& states)
    {
        return TileModel::statesData(states);
    }

    // ---- run-time display data, never saved ----
    void setTmpBackgroundImage(const QImage& image);
    QByteArray getTmpBackgroundImage() const { return m_tmpBackgroundImage; }
    void setTmpTopPictureImage(const QImage& image);
    QByteArray getTmpTopPictureImage() const { return m_tmpTopPictureImage; }
    void setTmpMotionGraphImage(const QImage& image) { m_tmpMotionGraphImage = image; }
    QImage getTmpMotionGraphImage() const { return m_tmpMotionGraphImage; }
    void setTmpBackgroundImageRect(const QRect& rect) { m_tmpBackgroundImageRect = rect; }
    QRect getTmpBackgroundImageRect() const { return m_tmpBackgroundImageRect; }
    int getPageIndex() const { return m_model.pageIndex(); }
    void setPageIndex(int pageIndex);
    void setActionProfileUUID(const QString& profileUUID);
    QString getWebActionUrl() const { return m_model.webActionUrl(); }
    bool getWebActionIsOpenInBrowser() const { return m_model.webActionIsOpenInBrowser(); }
    bool disableCaching() const { return m_actionData.disableCaching; }
    // "actionIdx" of the selected item's settings, or of the own action's; 0 when missing.
    int getMultimediaActionIndex() const { return m_model.multimediaActionIndex(); }

    // ---- title parameters: "Title" follows the selected item, the others are always the own action's ----
    QString getTitle(int state) const { return m_model.title(state); }
    void setTitle(const QString& title);
    bool getShowTitleState(int state) const { return m_model.showTitle(state); }
    void setShowTitleState(Qt::CheckState hideTitle);
    QColor getTitleColor(int state) const { return m_model.titleColor(state); }
    void setTitleColor(const QColor& color);
    QString getTitleAlignment(int state) const { return m_model.titleAlignment(state); }
    void setTitleAlignment(int alignment);
    QString getTitleFontFramily(int state) const { return m_model.titleFontFamily(state); }
    void setTitleFontFramily(const QString& family);
    bool getTitleBoldState(int state) const { return m_model.titleBold(state); }
    void setTitleBoldState(bool bold);
    bool getTitleItalicState(int state) const { return m_model.titleItalic(state); }
    void setTitleItalicState(bool italic);
    int getTitleFontSize(int state) const;
    void setTitleFontSize(int size);
    bool getTitleUnderlineState(int state) const { return m_model.titleUnderline(state); }
    void setTitleUnderlineState(bool underline);
    bool userTitleEnabled() const { return m_actionData.userTitleEnabled; }

    // ---- plugin events ----
    QString getActionUUID() const { return m_model.actionUUID(); }
    // The action identifier without hyphens; an action without identifier gets one here, saved.
    QString getContext();
    void willAppear();
    void willDisappear();
    void titleParametersDidChange();
    // An empty list stands for every item; a non-empty one applies to multi-actions and knob groups only.
    void willAppearMultiActionItems(const QList<QString>& actionUUIDs);
    void willDisappearMultiActionItems(const QList<QString>& actionUUIDs);
    void titleParametersDidChangeMultiActionItems(const QList<QString>& actionUUIDs);
    void thePluginHaveBeenRemoved(bool removed, bool notify);

    // ---- state pictures and custom picture files ----
    QString getImage(int state) const { return m_model.image(state); }
    // Neither re-renders nor sends.
    void setImage(const QString& image);
    // Back to the catalogue's pictures; re-renders and sends.
    void resetImage();
    QString getMultimediaActionImage(int actionIndex) const
    {
        return TilePictureRecipe::multimediaImage(m_model, getCurrentDeviceUUID(), actionIndex);
    }
    QString getDeviceBrightnessActionImage(int actionIndex) const
    {
        return TilePictureRecipe::brightnessImage(m_model, getCurrentDeviceUUID(), actionIndex);
    }
    QString getDevicePageChangeActionImage() const
    {
        return TilePictureRecipe::pageChangeImage(m_model, getCurrentDeviceUUID());
    }
    int getDeviceBrightnessActionIndex() const { return m_model.deviceBrightnessActionIndex(); }
    QString getCustomImagesAbsolutePath(const QString& image);
    // The same path for reading a picture: nothing is created, so showing a key touches no folder. The old-layout
    // "state0.png" is still moved into place first.
    QString customImagePathToRead(const QString& image);
    QString getOldCustomImagesAbsolutePath(const QString& image) const
    {
        return TileCustomImages::oldLayoutPath(m_currentProfilePath, m_column, m_row, image);
    }
    void removeCustomImages();
    static FileInformation getFileInformation(const QString& path) { return TileCustomImages::fileInformation(path); }

    // ---- the picture ----
    // What the tile's picture is made of (KeyPictureComposer::compose makes it); a null source when nothing gives
    // a picture. Reads the tile, the catalogue and the picture cache: application thread only.
    KeyPictureRecipe getPictureRecipe(bool forDevice);
    // Null when no source gives a picture.
    QImage getThisImage(bool forDevice);
    void updateThisPixmap();
    QPixmap getThisPixmap();
    QImage getTmpDisplayImage(const QByteArray& data);
    QImage getTmpDisplayImage(const QImage& image);
    QPixmap getTmpDisplayPixmap(const QByteArray& data);
    QPixmap getPluginRemovedPixmap() const;
    QImage getPluginRemovedImage() const;
    QPixmap getMultiActionItemPixmap(int index);
    QImage getMultiActionItemImage(int index);
    // The item's picture at the device's key size (a knob group shows its current item).
    QImage getMultiActionSendItemImage(int index);

    // ---- title, corners and level bar ----
    void drawTextToImage(QImage& image, bool outlined = true);
    void drawTextToPixmap(QPixmap& pixmap, bool outlined = true);
    QPainterPath addPathText(const QRect& rect, const QFont& font, const QString& text, const QString& alignment) const;
    static void addRoundedCorners(QPixmap& pixmap, double radiusX, double radiusY);
    void progressBar(QImage& image);
    // Where the level bar reads the system volumes; a reader gives 0 to 100, or a negative value when the volume
    // cannot be read. Without one both read as unreadable.
    using VolumeReader = TilePictureRecipe::VolumeReader;
    static void setVolumeReader(VolumeReader reader);

    // ---- sending ----
    // The JPEG record of the device picture (or of the given one); empty bytes for a null picture.
    ImageStruct getThisImageDataStruct() { return m_sender.record(); }
    ImageStruct getThisImageDataStruct(QImage& image) { return m_sender.record(image); }
    // The records of several tiles, in their order: the pictures that changed are composed and encoded across the
    // cores, the others reuse their last bytes. A "btn" tile's record has empty bytes.
    static QList<ImageStruct> getImageDataStructs(const QList<VTActionCanvasLabel*>& tiles);
    // The device picture at 80 % on black, for a held key.
    ImageStruct getThisScaledImageDataStruct() { return m_sender.scaledRecord(); }
    void sendThisPixmap() { m_sender.send(); }
    void sendThisPixmap(QImage& image) { m_sender.send(image); }
    // Queues the pictures of several tiles of one device in their order, followed by one finish command (none for
    // "SecondaryScreen" tiles), and mirrors each; tiles with nothing to show are left out.
    static void sendPixmaps(const QList<VTActionCanvasLabel*>& tiles);
    void clearThisPixmap() { m_sender.clear(); }
    static void exchangeTmpDisplayData(VTActionCanvasLabel* first, VTActionCanvasLabel* second);

    // ---- animation ----
    void tryToStartMotionGraphMovie() { m_animation.start(); }
    void tryToStartMotionGraphMovie(const QString& image) { m_animation.start(image); }
    void tryToStopMotionGraphMovie() { m_animation.stop(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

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
    // The JPEG just queued for the key (empty when the key was cleared). A mirror that needs it as text makes the text
    // itself: most refreshes have no mirror that reads it.
    void sigSendImageData(QString actionID, int actionLocation, int column, int row, QByteArray jpegBytes);

public Q_SLOTS:
    void showMenu();
    void copyAction();
    void pasteAction();
    void requestDeleteAction();
    void deleteAction();
    void onCopyPasteTextData(QString text, bool sendEnterKey);
    void onSendString(QString text, bool sendEnterKey);
    void setYouTubeViewersCounts(const QString& count);

private:
    // The tile's data; the members below that name parts of it are those parts.
    TileModel m_model;
    ActionData& m_actionData = m_model.record;
    int& m_selectedItemIndex = m_model.selectedItemIndex;
    QString& m_controller = m_model.controller;
    int& m_location = m_model.location;
    int& m_column = m_model.column;
    int& m_row = m_model.row;
    QString& m_currentProfileName = m_model.profileName;
    QString& m_currentProfilePath = m_model.profilePath;
    QString& m_mainProfileName = m_model.mainProfileName;
    QString& m_mainProfilePath = m_model.mainProfilePath;
    QString& m_pluginFilePath = m_model.pluginFilePath;
    QString& m_tmpDisplayString = m_model.display.text;
    QByteArray& m_tmpDisplayImageData = m_model.display.imageData;
    QByteArray& m_tmpBackgroundImage = m_model.display.backgroundImage;
    QByteArray& m_tmpTopPictureImage = m_model.display.topPictureImage;
    QRect& m_tmpBackgroundImageRect = m_model.display.backgroundImageRect;
    QImage& m_tmpMotionGraphImage = m_model.display.motionGraphImage;
    int& m_target = m_model.display.target;

    struct ImageSource;
    // The action host's signals, raised again as the tile's own.
    void raiseActionSignals();

    // ---- editing ----
    void selectTile();
    // Selects the tile and asks for its inspector, or for the hint of an empty key.
    void announceSelection();
    void startTileDrag();
    QMenu* buildMenu();
    // Folder actions refused here: the model keeps folders on the first page of a scene.
    bool foldersRefusedHere() const;
    // Whether an action of this UUID on this tile stands on every page of the scene.
    bool isPageChangeKnob(const QString& uuid) const;
    // The disappear events of the action and all its items.
    void announceCurrentActionGone();
    // Stops the action's run, drops what plugins showed on the key, and announces the action gone.
    void retireCurrentAction();
    // Before a drop replaces the key's action: the confirmation, then the old action's retirement. False (the drop
    // ends) when the user declines.
    bool replaceCurrentAction(QDropEvent* event, bool removeImages);
    void catalogueDrop(QDropEvent* event);
    void fileDrop(QDropEvent* event);
    void tileDrop(QDropEvent* event, VTActionCanvasLabel* source);
    void finishDrop(QDropEvent* event);
    void exchangeOnEveryPage(VTActionCanvasLabel* source);
    // Both pictures of an exchange as one batch, nothing of another key between them.
    void sendExchangedPictures(VTActionCanvasLabel* source);
    void removeCustomImagesExcept(const QString& keep);

    void saveActionData();
    // Writes key = value into every own state, raises titleParametersDidChange and saves.
    void setOwnStatesValue(const QString& key, const QJsonValue& value);
    TilePluginEvents pluginEvents() const;
    int cornerRadius() const;
    QSize keySize() const;
    // The recipe of the tile's picture, over its model; the tile hosts its repairs and animation.
    TilePictureRecipe pictureRecipe();
    void saveRepairedRecord() override;
    void stopOwnAnimation() override;
    QString picturePathToRead(const QString& name) override;
    // ---- the tile as the host of its picture's sending (tiles/tilepicturesender.h) ----
    VTDevice* sendingDevice() const override;
    bool sendsPictures() const override { return m_sendImageState == Send; }
    bool isKeyHeld() const override { return m_keyHeld; }
    QSize deviceKeySize() const override { return keySize(); }
    KeyPictureRecipe devicePictureRecipe() override { return getPictureRecipe(true); }
    TilePictureCache::Request devicePictureFiles() override;
    QImage devicePicture() override { return getThisImage(true); }
    void logSending(const QSize& size) override;
    void pictureQueued(const QString& actionID, int location, int column, int row, const QByteArray& jpeg) override;
    static QList<TilePictureSender*> sendersOf(const QList<VTActionCanvasLabel*>& tiles);

    // The action's runs on device input; the destructor waits for the multi-action's threads, which call the tile.
    TileActionHost m_actions {*this, m_model};
    // The device picture's JPEG, its encode cache and the batches of several tiles.
    TilePictureSender m_sender {*this, m_model};
    TileAnimation m_animation {*this, m_model, m_sender};
    bool m_toggle = false;
    // The keypad the tile draws for. The view deletes it among its children, possibly before the tiles, whose
    // destructor still releases held keys: it must then read as gone.
    QPointer<VTDevice> m_device;
    SendImageState m_sendImageState = Send;
    QString m_propertyInspectorContext;
    QPointer<QMimeData> m_dragData;
    bool m_droppedFile = false;
    bool m_droppedLink = false;
    QPoint m_pressPosition;
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    bool m_doubleClicked = false;
    bool m_clickedStyle = false;
    bool m_keyHeld = false;
    FileInformation m_fileInformation;
    bool m_runAsCommand = false;
};
