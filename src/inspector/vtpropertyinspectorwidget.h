#pragma once

#include <QColor>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class CustomSelectButton;
class AudioOutputDeviceSelectButton;
class AudioPlayTypeSelectButton;
class QAudioDevice;
class QCheckBox;
class QSlider;
class QRadioButton;
class VTBaseSelectButton;
class QLineEdit;
class QTextEdit;
class QWebEngineView;
class VTActionCanvasLabel;
class FileInformation;
class FontStyleWidget;
class HotkeySelectButton;
class ListenHotKeyInputButton;
class MouseEventPluginWidget;
class VTActionPropertyInspectorLabel;
class VTMultiActionDelaysConfigWidget;
class OBSPropertyInspector;
class YouTubePluginWidget;

// The panel below the on-screen device that edits the selected key: its picture, its title and the settings of its
// action. It shows one of three views: a tip asking for a key, a tip asking for an action on an empty key, or the
// inspector area with the page of the selected key's action. The panel reaches the rest of the program only through
// the edited tile (held by the image well) and through its signals, which the main window connects.
class VTPropertyInspectorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VTPropertyInspectorWidget(QWidget* parent = nullptr);
    ~VTPropertyInspectorWidget() override;

    // The scene panel whose scene list the scene chooser offers; not owned.
    // The scene panel (a SceneListSource) whose scenes the scene chooser lists.
    void setVTDeviceProfileManageWidget(QWidget* sceneWidget) { m_sceneWidget = sceneWidget; }
    VTActionPropertyInspectorLabel* getActionPropertyInspectorLabel() const { return m_imageWell; }
    // The main window calls it when it closes its sub-windows; the panel opens none of its own.
    void closePluginInstallerWindows() { }
    // Hides every page and both tips and shows the empty inspector area.
    void initAllActionsConfigWidgetDisplay();

    // Opens a plugin's settings page (a "file:///" URL of its HTML file) on the plugin page and starts it once loaded.
    void loadPropertyInspectorHtml(const QString& url);
    void releasePropertyInspectorWebView();
    QWebEngineView* propertyInspectorWebView() const { return m_pluginWebView; }
    // The "file:///" URL of the settings page of a plugin action, or empty when the action has none that may be
    // loaded: the file must end in ".html", exist, and lie inside the plugin folder.
    static QString pluginInspectorUrl(const QString& pluginFolder, const QJsonObject& manifest, const QString& uuid);
    // The description of the edited key's action handed to its plugin settings page.
    static QJsonObject actionInformation(VTActionCanvasLabel* tile);

    // The five hotkey rows: three on the hotkey page (counter-clockwise, clockwise, main), two on the hotkey-switch
    // page.
    enum HotkeyRow
    {
        CounterClockwiseRow,
        ClockwiseRow,
        MainRow,
        FirstSwitchRow,
        SecondSwitchRow,
        HotkeyRowCount
    };
    ListenHotKeyInputButton* hotkeyField(HotkeyRow row) const { return m_hotkeyRows[row].field; }
    HotkeySelectButton* hotkeyMenu(HotkeyRow row) const { return m_hotkeyRows[row].menu; }
    QWidget* hotkeyRowWidget(HotkeyRow row) const { return m_hotkeyRows[row].widget; }
    QLabel* hotkeyRowLabel(HotkeyRow row) const { return m_hotkeyRows[row].label; }
    QWidget* hotkeyPage() const { return m_hotkeyPage; }
    // The tip under the image well; only a knob operation group shows it.
    QLabel* imageTipLabel() const { return m_imageTip; }
    // The hotkey page's rows about the permission to watch the keyboard: the tip and the button to the settings.
    QLabel* accessibilityTip() const { return m_accessibilityTip; }
    QPushButton* accessibilityButton() const { return m_accessibilityButton; }
    // The caption of a knob's rotation row in the edition's language.
    static QString rotationCaption(const QString& editionId, bool clockwise);
    QWidget* hotkeySwitchPage() const { return m_hotkeySwitchPage; }
    QWidget* hotkeySwitchRadioRow() const { return m_switchRadioRow; }
    QRadioButton* hotkeySwitchRadio(int index) const { return index == 0 ? m_switchRadio0 : m_switchRadio1; }
    // The resource of the panel's style sheet for an edition.
    static QString styleSheetResource(const QString& editionId);
    MouseEventPluginWidget* mouseEventPage() const { return m_mouseEditor; }
    // The settings pages of the website, open, text, password and UDP actions and their controls.
    struct SystemPages
    {
        QWidget* website = nullptr;
        QLineEdit* websiteUrl = nullptr;
        QCheckBox* websiteGetRequest = nullptr;
        QWidget* open = nullptr;
        QTextEdit* openPath = nullptr;
        QPushButton* openFolderButton = nullptr;
        QPushButton* openFileButton = nullptr;
        QLineEdit* openArguments = nullptr;
        QWidget* text = nullptr;
        QTextEdit* textField = nullptr;
        QLabel* textCounter = nullptr;
        QCheckBox* textEnter = nullptr;
        QCheckBox* textCopyAndPaste = nullptr;
        QWidget* password = nullptr;
        QLineEdit* passwordField = nullptr;
        QLabel* passwordEye = nullptr;
        QCheckBox* passwordEnter = nullptr;
        QCheckBox* passwordCopyAndPaste = nullptr;
        QWidget* udp = nullptr;
        QLineEdit* udpAddress = nullptr;
        QLineEdit* udpPort = nullptr;
        QTextEdit* udpPacket = nullptr;
        QLabel* udpCounter = nullptr;
        QWidget* soundboard = nullptr;
        QTextEdit* soundPath = nullptr;
        QPushButton* soundFileButton = nullptr;
        AudioPlayTypeSelectButton* soundPlayType = nullptr;
        QSlider* soundVolume = nullptr;
        AudioOutputDeviceSelectButton* soundOutput = nullptr;
    };
    const SystemPages& systemPages() const { return m_pages; }
    // The multi-action cycle area, the count row and the scene, page and brightness pages.
    struct NavigationPages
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
        QLabel* touchBarShortcut = nullptr;
        QLabel* touchBarPermissionTip = nullptr;
        QPushButton* keyboardButton = nullptr;
        QWidget* delay = nullptr;
        QLineEdit* delayField = nullptr;
    };
    const NavigationPages& navigationPages() const { return m_navigation; }
    static constexpr int kTextLimit = 500;
    static constexpr int kPacketLimit = 256;

    QTextEdit* titleEdit() const { return m_titleEdit; }
    FontStyleWidget* titleStylePopup() const { return m_titleStyle; }
    QPushButton* titleStyleButton() const { return m_titleStyleButton; }
    VTMultiActionDelaysConfigWidget* multiActionDelaysEditor() const { return m_delaysEditor; }
    // The pages of the OBS and YouTube actions: the panels of the streaming integrations.
    OBSPropertyInspector* obsPage() const { return m_obsPanel; }
    YouTubePluginWidget* youTubePage() const { return m_youTubePanel; }
    bool isMultiActionEditing() const { return m_multiActionEditing; }
    int currentItemIndex() const { return m_currentItemIndex; }

    bool isSelectActionTipsShown() const;
    bool isAddActionTipsShown() const;
    bool isInspectorAreaShown() const;

Q_SIGNALS:
    void sigMultiActionItemTitleChanged(const QString& title, int index);
    // Relays between the tiles, the OBS panel and the YouTube panel; the panel raises none of them itself.
    void viewersCountsChanged(const QString& text);
    void sigWillAppearForPrivatePluginAction(
        const QString& actionUUID, const QString& context, const QJsonObject& settings);
    void sigWillDisappearForPrivatePluginAction(const QString& actionUUID, const QString& context);
    void sigKeyDownForPrivatePluginAction(const QString& actionUUID, const QJsonObject& settings, bool isInMultiAction);
    void sigKeyUpForPrivatePluginAction(const QString& actionUUID, const QJsonObject& settings, bool isInMultiAction);
    void sigSetSettings(const QString& context, const QJsonObject& settings);
    void sigSetState(const QString& context, int state);

public Q_SLOTS:
    void showSelectActionTipsWidget();
    void showAddActionTipsWidget();
    void showActionPropertyInspectorWidget(VTActionCanvasLabel* tile = nullptr);
    void updatePropertyInspectorActionCanvasLabelPixmap(VTActionCanvasLabel* tile);
    void sendYouTubeChatMessage(const QString& message);
    void getYouTubeViewersCounts();

    void onShowMultiActionConfigWidget();
    void onHideMultiActionConfigWidget();
    void onMultiActionCurrentItemChanged(int index, const QString& uuid);
    void onShowMultiActionDelaysConfigWidget();
    void onHideMultiActionDelaysConfigWidget();
    void showMultiActionConfigWidget();
    void showMultiActionItemConfigWidget(int index, const QString& uuid);

    void deleteCurrentAction();

    // Settings write-back of the pages.
    void webUrlChanged(const QString& newUrl);
    void webCheckStateChanged(int checkState);
    void openArgumentsLineEditContentChanged(const QString& arguments);
    void textEditContentChanged();
    void passwordLineEditContentChanged(const QString& password);
    void textCheckStateChanged(int state);
    void useCopyAndPasteStateChanged(int state);
    void networkIPChanged(const QString& text);
    void networkPortChanged(const QString& port);
    void networkPacketChanged();
    // Title line and title style: the title goes into the selected item or the key, the style into the key.
    void titleChanged();
    void showTitleStyleDialog();
    void clickedNoShowTitle(const Qt::CheckState& state);
    void clickedFontPositionButton(int flag);
    void changedFontFamily(const QString& fontFamily);
    void changedFontSize(int value);
    void clickedBoldButton(bool isBold);
    void clickedItalicButton(bool isItalic);
    void clickedUnderLineButton(bool isUnderLine);
    void changedFontColor(const QColor& color);

    void mouseEventEventChanged(int eventIndex);
    void mouseButtonClicked(int radioButtonId);
    void mouseEventButtonChanged(int buttonIndex);
    void mouseEventCoordinateChanged(int xCoordinate, int yCoordinate);
    void amountOfWheelMovementChanged(int amountOfWheelMovement);

    void audioPlayTypeChanged(int actionType);
    void volumeChanged(int volume);
    void audioOutputDeviceChanged(const QAudioDevice& device);
    void selectAudioFile();
    void filePathChanged();
    void selectDir();
    void selectFile();

    void onPageIndexChanged(int newPageIndex);
    void onSwitchProfileItemChanged(int newItemIndex);
    void onDeviceBrightnessActionChanged(int newActionIndex);
    // The media-key and vMix operations; no page offers their choosers, so nothing connects these.
    void multimediaActionChanged(int actionIndex);
    void vMixShortcutChanged(int vMixShortcutIndex);
    void showDirWidget();
    void onMultiActionsDelayValueChanged(const QString& delayValue);
    void onMultiActionDelaysChanged(int delay1, int delay2);
    void youtubeChatMessageChanged(const QString& text);

    // Key capture: reports of the input hook and picks from the key menus of the hotkey rows.
    void getKeyDownValue(unsigned int code);
    void getKeyUpValue(unsigned int code);
    void getMousePressValue(unsigned int button);
    void getCurrentMouseCoordinate(int x, int y);
    void getHotKey(const QString& keyName);
    void listenForKeyInput();
    void listenForHotKeyFocusOut();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    VTActionCanvasLabel* editedTile() const;
    void showTip(QLabel* tip);
    void fillTitle(VTActionCanvasLabel* tile);
    void showHeader(const QString& uuid, const QString& name);
    void writeSwitchIndex(int index);
    static QString openActionImage(VTActionCanvasLabel* tile, const FileInformation& record);
    void dispatchPage(VTActionCanvasLabel* tile, const QString& uuid, bool isItem);
    // Re-renders and sends the key after a title style change and shows its picture in the image well.
    void refreshKeyPicture(VTActionCanvasLabel* tile);
    void startPluginPage();
    void buildSystemPages(QWidget* parent);
    void buildNavigationPages(QWidget* parent);
    void buildStreamingPages(QWidget* parent);
    // Shows the OBS or YouTube page for those actions; nothing for every other UUID.
    void showStreamingPage(VTActionCanvasLabel* tile, const QString& uuid);
    // Fills the cycle controls from the key's own Settings, repairing stored values below 0.
    void fillCycleArea(VTActionCanvasLabel* tile);
    void fillSceneChooser(VTActionCanvasLabel* tile);
    void showCount(int count);
    // After an "actionIdx" write: the item's picture in the image well while an item is edited, else the key's
    // picture redrawn, shown and sent.
    void showActionIndexPicture(VTActionCanvasLabel* tile);
    // Opens the desktop's keyboard settings of the Touch Bar page, when this system has them.
    static void openKeyboardSettings();
    // The Touch Bar shortcut shown for the UUID; false for the Touch Bar actions without a page.
    bool showTouchBarShortcut(const QString& shortUuid);
    void showDelayItem(VTActionCanvasLabel* tile, int index);
    static int folderActionCount(VTActionCanvasLabel* tile);
    // Writes one key of the key's own Settings on every call, whatever item is selected.
    void writeOwnSetting(const QString& settingName, const QJsonValue& value);
    void fillSystemPage(VTActionCanvasLabel* tile, const QString& shortUuid);
    // Writes one Settings key of the edited action when its stored value differs; false when nothing was saved.
    bool writeSetting(const QString& settingName, const QJsonValue& value);
    // Saves the Settings through the profile store first, so a failed save leaves the key as stored and says so.
    bool saveSettings(VTActionCanvasLabel* tile, const QJsonObject& settings);
    void updateCounter(QTextEdit* field, QLabel* counter, int limit, const char* settingName);
    void buildHotkeyPages(QWidget* parent);
    void startCapture(HotkeyRow row);
    void endCapture(HotkeyRow row);
    int slotOfRow(int row) const;
    int rowOfField(const QObject* field) const;
    int rowOfMenu(const QObject* menu) const;
    void showHotkeyPage(VTActionCanvasLabel* tile, const QString& uuid, bool switchPage);
    QString hotkeyDisplayText(const QString& uuid, const QJsonObject& settings, int slot) const;
    // Writes one hotkey slot: Coalesce true, Hotkeys completed to three entries, the slot replaced.
    void writeHotkey(VTActionCanvasLabel* tile, int slot, const QJsonObject& hotkey);
    void hideAllPages();
    void showMousePage(VTActionCanvasLabel* tile);
    static void stopKeyCapture();

    QPointer<QWidget> m_sceneWidget;
    QLabel* m_selectActionTips = nullptr;
    QLabel* m_addActionTips = nullptr;
    QWidget* m_inspectorArea = nullptr;
    QLabel* m_categoryLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QPushButton* m_deleteButton = nullptr;
    VTActionPropertyInspectorLabel* m_imageWell = nullptr;
    QLabel* m_imageTip = nullptr;
    QTextEdit* m_titleEdit = nullptr;
    QWidget* m_pluginPage = nullptr;
    QPushButton* m_titleStyleButton = nullptr;
    FontStyleWidget* m_titleStyle = nullptr;
    QWidget* m_switchRadioRow = nullptr;
    QRadioButton* m_switchRadio0 = nullptr;
    QRadioButton* m_switchRadio1 = nullptr;
    QWebEngineView* m_pluginWebView = nullptr;
    QString m_pluginPageIdentifier;
    QMutex m_webViewLock;
    struct HotkeyRowWidgets
    {
        QWidget* widget = nullptr;
        QLabel* label = nullptr;
        ListenHotKeyInputButton* field = nullptr;
        HotkeySelectButton* menu = nullptr;
    };
    HotkeyRowWidgets m_hotkeyRows[HotkeyRowCount];
    QWidget* m_hotkeyPage = nullptr;
    QLabel* m_accessibilityTip = nullptr;
    QPushButton* m_accessibilityButton = nullptr;
    QWidget* m_hotkeySwitchPage = nullptr;
    ListenHotKeyInputButton* m_currentRow = nullptr;
    MouseEventPluginWidget* m_mouseEditor = nullptr;
    VTMultiActionDelaysConfigWidget* m_delaysEditor = nullptr;
    OBSPropertyInspector* m_obsPanel = nullptr;
    YouTubePluginWidget* m_youTubePanel = nullptr;
    SystemPages m_pages;
    NavigationPages m_navigation;
    bool m_filling = false;
    bool m_multiActionEditing = false;
    int m_currentItemIndex = -1;
};
