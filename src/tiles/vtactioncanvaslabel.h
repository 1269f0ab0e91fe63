#pragma once

#include "actions/actionregistry.h"
#include "actions/hotkeyrecords.h"
#include "platform/device/imagestruct.h"
#include "platform/device/knobactiontype.h"
#include "profiles/actiondata.h"
#include "profiles/actionuuids.h"
#include "profiles/fileinformation.h"
#include "profiles/statesdata.h"
#include "tiles/keypicturecomposer.h"
#include "tiles/tileactionhost.h"
#include "tiles/tileanimation.h"
#include "tiles/tilecustomimages.h"
#include "tiles/tiledroprules.h"
#include "tiles/tileediting.h"
#include "tiles/tilemodel.h"
#include "tiles/tilepicturecache.h"
#include "tiles/tilepicturerecipe.h"
#include "tiles/tilepicturesender.h"
#include "tiles/tilepluginevents.h"
#include "tiles/tilequerydialog.h"
#include "tiles/tilerecordwriter.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QList>
#include <QPainterPath>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class QDrag;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QMenu;
class QMimeData;
class QMouseEvent;
class VTDevice;

// The on-screen double of one input cell of a device page (a key, a knob, an information screen or a hardware
// button). It holds the action placed on the cell; every change of its identifier or its multi-action items is saved
// at once through the profile store, into the page profile named by the current profile name and path (a "btn" tile
// saves into its device's button profile).
//
// The selected item index switches the item-aware operations between the tile's own action (-1) and one element of
// the record's "Actions" array (a multi-action or knob-group item).
//
// The tile is a view: its data lives in TileModel, the saved writes in TileRecordWriter, copy, paste, drops and
// deletion in TileEditing, the action's runs in TileActionHost, the picture in TilePictureRecipe, its sending in
// TilePictureSender; the tile forwards to them under its own names and hosts what needs the widget.
class VTActionCanvasLabel : public QLabel,
                            private TilePictureRecipe::Host,
                            private TilePictureSender::Host,
                            private TileRecordWriter::Host,
                            private TileEditing::Host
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
        m_model.location = location;
        m_sender.noteFilesChanged();
    }
    int getLocation() const { return m_model.location; }
    void setColumn(int column) { m_model.column = column; }
    void setRow(int row) { m_model.row = row; }
    int getColumn() const { return m_model.column; }
    int getRow() const { return m_model.row; }
    void setCurrentProfileName(const QString& name) { m_model.profileName = name; }
    QString getCurrentProfileName() const { return m_model.profileName; }
    void setCurrentProfilePath(const QString& path)
    {
        m_model.profilePath = path;
        m_sender.noteFilesChanged();
    }
    QString getCurrentProfilePath() const { return m_model.profilePath; }
    void setCurrentMainProfileName(const QString& name) { m_model.mainProfileName = name; }
    QString getCurrentMainProfileName() const { return m_model.mainProfileName; }
    void setCurrentMainProfilePath(const QString& path) { m_model.mainProfilePath = path; }
    QString getCurrentMainProfilePath() const { return m_model.mainProfilePath; }
    // 1-based page of the tile within its scene; -1 when its profile is no page of the scene (a folder's child).
    int getCurrentPags() const { return TilePictureRecipe::pageOf(m_model); }
    void setSendImageState(SendImageState state) { m_sendImageState = state; }
    SendImageState getSendImageState() const { return m_sendImageState; }
    void onKeyDown(bool held) { m_keyHeld = held; }
    bool isKeyDown() const { return m_keyHeld; }
    void setPluginFilePath(const QString& path)
    {
        m_model.pluginFilePath = path;
        m_sender.noteFilesChanged();
    }
    QString getPluginFilePath() const { return m_model.pluginFilePath; }
    void setPropertyInspectorContext(const QString& context) { m_propertyInspectorContext = context; }
    QString getPropertyInspectorContext() const { return m_propertyInspectorContext; }
    void setFileInformation(const FileInformation& information) { m_editing.file = information; }
    FileInformation getFileInformation() const { return m_editing.file; }
    void setTmpDisplayString(const QString& text) { m_model.display.text = text; }
    QString getTmpDisplayString() const { return m_model.display.text; }
    void setTmpDisplayImageData(const QByteArray& data) { m_model.display.imageData = data; }
    QByteArray getTmpDisplayImageData() const { return m_model.display.imageData; }

    // The property inspector and the multi-action editor write the selected item index directly.
    void setSelectedItemIndex(int index) { m_model.selectedItemIndex = index; }
    int getSelectedItemIndex() const { return m_model.selectedItemIndex; }

    // ---- what others ask the tile to announce; the tile raises its own signals ----
    // Asks for the tile's inspector (sigShowActionPropertyInspectorWidget).
    void announceInspectorWanted() override;
    // Asks for the action's deletion, with the confirmation (sigDeleteThisAction).
    void askToDeleteAction();
    // The empty-selection hint (sigShowSelectActionTipsWidget).
    void showSelectionHint() override;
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
    void setActionID(const QString& actionID) { m_writer.setActionID(actionID); }
    bool isSupportGetWebIcon() const { return haveAction() && !vt::actions::isGroupKind(m_actionData.uuid); }

    // ---- multi-action and knob-group items; an index outside the array reads an empty object ----
    QJsonArray getMultiActionData() const { return m_actionData.actions; }
    void setMultiActionData(const QJsonArray& actions) { m_writer.setItems(actions); }
    QJsonObject getMultiActionItemData(int index) const { return m_model.item(index); }
    // Replaces the item at index, or appends it when the index is outside the array; then saves.
    void setMultiActionItemData(const QJsonObject& item, int index) { m_writer.setItem(item, index); }
    QJsonObject getMultiActionItemSettingsData(int index) const { return m_model.itemSettings(index); }
    void setMultiActionItemSettingsData(const QJsonObject& settings, int index)
    {
        m_writer.setItemSettings(settings, index);
    }
    QJsonObject getMultiActionItemDelaysData(int index) const { return m_model.itemDelays(index); }
    void setMultiActionItemDelaysData(const QJsonObject& delays, int index) { m_writer.setItemDelays(delays, index); }

    // ---- installing and clearing an action; neither saves ----
    void setActionData(const ActionData& actionData);
    // Leaves a "btn" tile alone; otherwise the blank record with one default state at the tile's own coordinates.
    void resetActionData();

    // ---- the multi-action worker (tiles/tileactionhost.h) ----
    void startPerformMultiAction() { m_actions.startPerformMultiAction(); }
    void stopPerformMultiAction() { m_actions.stopPerformMultiAction(); }
    void clearStopFlags() { m_actions.clearStopFlags(); }
    bool isMultiActionRunning() const { return m_actions.isMultiActionRunning(); }
    bool isMultiActionPerforming() const { return m_actions.isMultiActionPerforming(); }
    bool isMultiActionWaiting() const { return m_actions.isMultiActionWaiting(); }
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
    using HotkeyRecords = vt::actions::HotkeyRecords;
    bool getHotkeyActionModifierKey(const QString& field, int n) const
    {
        return HotkeyRecords::modifierFlag(getSettings(), field, n);
    }
    int getHotkeyActionCode(const QString& field, int n) const { return HotkeyRecords::code(getSettings(), field, n); }
    static bool getMultiactionItemHotkeyActionModifierKey(const QJsonObject& settings, const QString& field, int n)
    {
        return HotkeyRecords::modifierFlag(settings, field, n);
    }
    static int getMultiactionItemHotkeyActionCode(const QJsonObject& settings, const QString& field, int n)
    {
        return HotkeyRecords::code(settings, field, n);
    }
    // Blanks record n before a new key is captured (on a knob or a hotkey switch only that record) and saves.
    void resetHotkeyActionSettings(int n) { m_writer.resetHotkeyRecord(n); }
    QStringList getHotkeyActionDisplayString(int n) const
    {
        return HotkeyRecords::displayParts(m_actionData.uuid, getSettings(), n);
    }
    // The keys of record n; the tile's own action UUID decides the field names.
    QList<unsigned short> getHotkeyActionValues(int n) const
    {
        return getHotkeyActionValues(m_actionData.uuid, getSettings(), n);
    }
    static QList<unsigned short> getHotkeyActionValues(const QString& uuid, const QJsonObject& settings, int n)
    {
        return HotkeyRecords::keyList(uuid, settings, n);
    }

    // ---- editing: the clipboard, the confirmations, dropped files ----
    // Puts the tile's action on the clipboard as the "vtCopyAction" record.
    void myCopy() { m_editing.copy(); }
    // Whether the clipboard holds an action this tile can take.
    bool havePasteData() const { return m_editing.canPaste(); }
    void myPaste() { m_editing.paste(); }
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
    void setSettings(const QJsonObject& settings) { m_writer.setSettings(settings); }
    void setThisSettings(const QJsonObject& settings) { m_writer.setOwnSettings(settings); }
    QJsonObject getThisSettings() const { return m_actionData.settings; }
    QJsonObject getSettings() const { return m_model.settings(); }
    bool isInMultiAction() const { return !m_actionData.actions.isEmpty(); }
    void setState(int state) { m_writer.setState(state); }
    int getState() const { return m_model.state(); }
    void setStates(const QJsonArray& states) { m_writer.setStates(states); }
    QJsonArray getStates() const { return m_model.states(); }
    void setTarget(int target) { m_model.display.target = target; }
    int getTarget() const { return m_model.display.target; }
    // Deletes the custom picture of the own current state; only a plain file name inside the page's "Images" folder
    // that no other state still names is deleted.
    void tryToRemoveOldImage() { m_writer.removeOldImage(); }
    bool canResetImage() const { return m_writer.canResetImage(); }
    static QList<StatesData> StatesJsonArrayToStatesData(const QJsonArray& states)
    {
        return TileModel::statesData(states);
    }

    // ---- run-time display data, never saved ----
    void setTmpBackgroundImage(const QImage& image)
    {
        m_model.display.backgroundImage = TileRecordWriter::pngBytes(image);
    }
    QByteArray getTmpBackgroundImage() const { return m_model.display.backgroundImage; }
    void setTmpTopPictureImage(const QImage& image)
    {
        m_model.display.topPictureImage = TileRecordWriter::pngBytes(image);
    }
    QByteArray getTmpTopPictureImage() const { return m_model.display.topPictureImage; }
    void setTmpMotionGraphImage(const QImage& image) { m_model.display.motionGraphImage = image; }
    QImage getTmpMotionGraphImage() const { return m_model.display.motionGraphImage; }
    void setTmpBackgroundImageRect(const QRect& rect) { m_model.display.backgroundImageRect = rect; }
    QRect getTmpBackgroundImageRect() const { return m_model.display.backgroundImageRect; }
    int getPageIndex() const { return m_model.pageIndex(); }
    void setPageIndex(int pageIndex) { m_writer.setPageIndex(pageIndex); }
    void setActionProfileUUID(const QString& profileUUID) { m_writer.setActionProfileUUID(profileUUID); }
    QString getWebActionUrl() const { return m_model.webActionUrl(); }
    bool getWebActionIsOpenInBrowser() const { return m_model.webActionIsOpenInBrowser(); }
    bool disableCaching() const { return m_actionData.disableCaching; }
    // "actionIdx" of the selected item's settings, or of the own action's; 0 when missing.
    int getMultimediaActionIndex() const { return m_model.multimediaActionIndex(); }

    // ---- title parameters: "Title" follows the selected item, the others are always the own action's ----
    QString getTitle(int state) const { return m_model.title(state); }
    void setTitle(const QString& title) { m_writer.setTitle(title); }
    bool getShowTitleState(int state) const { return m_model.showTitle(state); }
    void setShowTitleState(Qt::CheckState hideTitle) { m_writer.setShowTitle(hideTitle); }
    QColor getTitleColor(int state) const { return m_model.titleColor(state); }
    void setTitleColor(const QColor& color) { m_writer.setTitleColor(color); }
    QString getTitleAlignment(int state) const { return m_model.titleAlignment(state); }
    void setTitleAlignment(int alignment) { m_writer.setTitleAlignment(alignment); }
    QString getTitleFontFramily(int state) const { return m_model.titleFontFamily(state); }
    void setTitleFontFramily(const QString& family) { m_writer.setTitleFontFamily(family); }
    bool getTitleBoldState(int state) const { return m_model.titleBold(state); }
    void setTitleBoldState(bool bold) { m_writer.setTitleBold(bold); }
    bool getTitleItalicState(int state) const { return m_model.titleItalic(state); }
    void setTitleItalicState(bool italic) { m_writer.setTitleItalic(italic); }
    int getTitleFontSize(int state) const { return m_writer.titleFontSize(state); }
    void setTitleFontSize(int size) { m_writer.setTitleFontSize(size); }
    bool getTitleUnderlineState(int state) const { return m_model.titleUnderline(state); }
    void setTitleUnderlineState(bool underline) { m_writer.setTitleUnderline(underline); }
    bool userTitleEnabled() const { return m_actionData.userTitleEnabled; }

    // ---- plugin events ----
    QString getActionUUID() const { return m_model.actionUUID(); }
    // The action identifier without hyphens; an action without identifier gets one here, saved.
    QString getContext() { return m_writer.context(); }
    void willAppear();
    void willDisappear();
    void titleParametersDidChange() { m_writer.titleParametersDidChange(); }
    // An empty list stands for every item; a non-empty one applies to multi-actions and knob groups only.
    void willAppearMultiActionItems(const QList<QString>& actionUUIDs);
    void willDisappearMultiActionItems(const QList<QString>& actionUUIDs);
    void titleParametersDidChangeMultiActionItems(const QList<QString>& actionUUIDs);
    void thePluginHaveBeenRemoved(bool removed, bool notify);

    // ---- state pictures and custom picture files ----
    QString getImage(int state) const { return m_model.image(state); }
    // Neither re-renders nor sends.
    void setImage(const QString& image) { m_writer.setImage(image); }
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
    QString getCustomImagesAbsolutePath(const QString& image) { return m_writer.customImagePath(image); }
    // The same path for reading a picture: nothing is created, so showing a key touches no folder. The old-layout
    // "state0.png" is still moved into place first.
    QString customImagePathToRead(const QString& image) { return m_writer.customImagePathToRead(image); }
    QString getOldCustomImagesAbsolutePath(const QString& image) const
    {
        return TileCustomImages::oldLayoutPath(m_model.profilePath, m_model.column, m_model.row, image);
    }
    void removeCustomImages() { m_writer.removeCustomImagesExcept(QString()); }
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

    // ---- sending (tiles/tilepicturesender.h) ----
    ImageStruct getThisImageDataStruct() { return m_sender.record(); }
    ImageStruct getThisImageDataStruct(QImage& image) { return m_sender.record(image); }
    // The pictures that changed are composed and encoded across the cores, the others reuse their last bytes.
    static QList<ImageStruct> getImageDataStructs(const QList<VTActionCanvasLabel*>& tiles)
    {
        return TilePictureSender::records(sendersOf(tiles));
    }
    ImageStruct getThisScaledImageDataStruct() { return m_sender.scaledRecord(); }
    void sendThisPixmap() { m_sender.send(); }
    void sendThisPixmap(QImage& image) { m_sender.send(image); }
    static void sendPixmaps(const QList<VTActionCanvasLabel*>& tiles) { TilePictureSender::send(sendersOf(tiles)); }
    void clearThisPixmap() { m_sender.clear(); }
    static void exchangeTmpDisplayData(VTActionCanvasLabel* first, VTActionCanvasLabel* second)
    {
        if (first && second)
            TileEditing::exchangeDisplays(first->m_model, second->m_model);
    }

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
    void deleteAction() { m_editing.deleteAction(); }
    void onCopyPasteTextData(QString text, bool sendEnterKey);
    void onSendString(QString text, bool sendEnterKey);
    void setYouTubeViewersCounts(const QString& count);

private:
    // The tile's data; the members below that name parts of it are those parts.
    TileModel m_model;
    ActionData& m_actionData = m_model.record;
    QString& m_controller = m_model.controller;

    // The action host's signals, raised again as the tile's own.
    void raiseActionSignals();
    // The appear events of the action and all its items, the built-in plugin's among them.
    void announceActionAppeared();
    // Re-renders, sends and announces the picture after what it shows changed.
    void refreshPicture();

    // ---- input ----
    // Selects the tile and asks for its inspector, or for the hint of an empty key.
    void announceSelection();
    void startTileDrag();
    QMenu* buildMenu();

    // ---- the tile as the host of its writes and editing (tiles/tilerecordwriter.h, tiles/tileediting.h) ----
    QString modelKey() const override { return getCurrentDeviceUUID(); }
    void startOwnAnimation() override { tryToStartMotionGraphMovie(); }
    void installAction(const ActionData& action) override { setActionData(action); }
    void clearAction() override { resetActionData(); }
    void stopRun() override { stopPerformMultiAction(); }
    void announceActionGone() override;
    void closeInspector() override;
    void selectTile() override;
    void showAddActionHint() override;

    // ---- the tile as the host of its picture (tiles/tilepicturerecipe.h) and its sending (tilepicturesender.h) ----
    int cornerRadius() const;
    QSize keySize() const;
    TilePictureRecipe pictureRecipe();
    void saveRepairedRecord() override { m_writer.save(); }
    void stopOwnAnimation() override { tryToStopMotionGraphMovie(); }
    QString picturePathToRead(const QString& name) override { return customImagePathToRead(name); }
    VTDevice* sendingDevice() const override { return getCurrentDevice(); }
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
    TileRecordWriter m_writer {*this, m_model, m_sender};
    TileEditing m_editing {*this, m_model, m_writer, m_sender};
    TileAnimation m_animation {*this, m_model, m_sender};
    // The keypad the tile draws for. The view deletes it among its children, possibly before the tiles, whose
    // destructor still releases held keys: it must then read as gone.
    QPointer<VTDevice> m_device;
    SendImageState m_sendImageState = Send;
    QString m_propertyInspectorContext;
    QPointer<QMimeData> m_dragData;
    QPoint m_pressPosition;
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    bool m_doubleClicked = false;
    bool m_clickedStyle = false;
    bool m_keyHeld = false;
};
