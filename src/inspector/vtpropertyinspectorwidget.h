#pragma once

#include "inspector/hotkeypages.h"
#include "inspector/mouseactionpage.h"
#include "inspector/navigationactionpages.h"
#include "inspector/pluginsettingspage.h"
#include "inspector/systemactionpages.h"

#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QRadioButton;
class QTextEdit;
class VTActionCanvasLabel;
class EditedKey;
class FontStyleWidget;
class VTActionPropertyInspectorLabel;
class VTMultiActionDelaysConfigWidget;
class OBSPropertyInspector;
class YouTubePluginWidget;
class WebView;

// The panel below the on-screen device that edits the selected key: its picture, its title and the settings of its
// action. It shows one of three views: a tip asking for a key, a tip asking for an action on an empty key, or the
// inspector area with the page of the selected key's action. The panel reaches the rest of the program only through
// the edited tile (held by the image well) and through its signals, which the main window connects.
//
// The panel holds the frame (tips, header, image well, title) and chooses the page; the pages are their own
// classes over the edited key (EditedKey), and the panel's slots of their controls forward to them.
class VTPropertyInspectorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VTPropertyInspectorWidget(QWidget* parent = nullptr);
    ~VTPropertyInspectorWidget() override;

    // The scene panel (a SceneListSource) whose scenes the scene chooser lists; not owned.
    void setVTDeviceProfileManageWidget(QWidget* sceneWidget) { m_navigation->setSceneList(sceneWidget); }
    VTActionPropertyInspectorLabel* getActionPropertyInspectorLabel() const { return m_imageWell; }
    // The main window calls it when it closes its sub-windows; the panel opens none of its own.
    void closePluginInstallerWindows() { }
    // Hides every page and both tips and shows the empty inspector area.
    void initAllActionsConfigWidgetDisplay();

    // Opens a plugin's settings page (a "file:///" URL of its HTML file) on the plugin page and starts it once loaded.
    void loadPropertyInspectorHtml(const QString& url) { m_pluginPage->load(url); }
    void releasePropertyInspectorWebView() { m_pluginPage->release(); }
    WebView* propertyInspectorWebView() const { return m_pluginPage->webView(); }
    static QString pluginInspectorUrl(const QString& pluginFolder, const QJsonObject& manifest, const QString& uuid)
    {
        return PluginSettingsPage::pluginInspectorUrl(pluginFolder, manifest, uuid);
    }
    static QJsonObject actionInformation(VTActionCanvasLabel* tile)
    {
        return PluginSettingsPage::actionInformation(tile);
    }

    using HotkeyRow = HotkeyPages::Row;
    static constexpr HotkeyRow CounterClockwiseRow = HotkeyPages::CounterClockwiseRow;
    static constexpr HotkeyRow ClockwiseRow = HotkeyPages::ClockwiseRow;
    static constexpr HotkeyRow MainRow = HotkeyPages::MainRow;
    static constexpr HotkeyRow FirstSwitchRow = HotkeyPages::FirstSwitchRow;
    static constexpr HotkeyRow SecondSwitchRow = HotkeyPages::SecondSwitchRow;
    ListenHotKeyInputButton* hotkeyField(HotkeyRow row) const { return m_hotkeys->row(row).field; }
    HotkeySelectButton* hotkeyMenu(HotkeyRow row) const { return m_hotkeys->row(row).menu; }
    QWidget* hotkeyRowWidget(HotkeyRow row) const { return m_hotkeys->row(row).widget; }
    QLabel* hotkeyRowLabel(HotkeyRow row) const { return m_hotkeys->row(row).label; }
    QWidget* hotkeyPage() const { return m_hotkeys->hotkeyPage(); }
    // The tip under the image well; only a knob operation group shows it.
    QLabel* imageTipLabel() const { return m_imageTip; }
    QLabel* accessibilityTip() const { return m_hotkeys->accessibilityTip(); }
    QPushButton* accessibilityButton() const { return m_hotkeys->accessibilityButton(); }
    static QString rotationCaption(const QString& editionId, bool clockwise)
    {
        return HotkeyPages::rotationCaption(editionId, clockwise);
    }
    QWidget* hotkeySwitchPage() const { return m_hotkeys->hotkeySwitchPage(); }
    QWidget* hotkeySwitchRadioRow() const { return m_switchRadioRow; }
    QRadioButton* hotkeySwitchRadio(int index) const { return index == 0 ? m_switchRadio0 : m_switchRadio1; }
    // The resource of the panel's style sheet for an edition.
    static QString styleSheetResource(const QString& editionId);
    MouseEventPluginWidget* mouseEventPage() const { return m_mousePage->editor(); }
    using SystemPages = SystemActionPages::Widgets;
    const SystemPages& systemPages() const { return m_systemPages->widgets(); }
    using NavigationPages = NavigationActionPages::Widgets;
    const NavigationPages& navigationPages() const { return m_navigation->widgets(); }
    static constexpr int kTextLimit = SystemActionPages::kTextLimit;
    static constexpr int kPacketLimit = SystemActionPages::kPacketLimit;

    QTextEdit* titleEdit() const { return m_titleEdit; }
    FontStyleWidget* titleStylePopup() const { return m_titleStyle; }
    QPushButton* titleStyleButton() const { return m_titleStyleButton; }
    VTMultiActionDelaysConfigWidget* multiActionDelaysEditor() const { return m_delaysEditor; }
    // The pages of the OBS and YouTube actions: the panels of the streaming integrations.
    OBSPropertyInspector* obsPage() const { return m_obsPanel; }
    YouTubePluginWidget* youTubePage() const { return m_youTubePanel; }
    bool isMultiActionEditing() const;
    int currentItemIndex() const;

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
    void webUrlChanged(const QString& newUrl) { m_systemPages->webUrlChanged(newUrl); }
    void webCheckStateChanged(int checkState) { m_systemPages->webCheckStateChanged(checkState); }
    void openArgumentsLineEditContentChanged(const QString& arguments)
    {
        m_systemPages->openArgumentsLineEditContentChanged(arguments);
    }
    void textEditContentChanged() { m_systemPages->textEditContentChanged(); }
    void passwordLineEditContentChanged(const QString& password)
    {
        m_systemPages->passwordLineEditContentChanged(password);
    }
    void textCheckStateChanged(int state) { m_systemPages->textCheckStateChanged(state); }
    void useCopyAndPasteStateChanged(int state) { m_systemPages->useCopyAndPasteStateChanged(state); }
    void networkIPChanged(const QString& text) { m_systemPages->networkIPChanged(text); }
    void networkPortChanged(const QString& port) { m_systemPages->networkPortChanged(port); }
    void networkPacketChanged() { m_systemPages->networkPacketChanged(); }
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

    void mouseEventEventChanged(int eventIndex) { m_mousePage->mouseEventEventChanged(eventIndex); }
    void mouseButtonClicked(int radioButtonId) { m_mousePage->mouseButtonClicked(radioButtonId); }
    void mouseEventButtonChanged(int buttonIndex) { m_mousePage->mouseEventButtonChanged(buttonIndex); }
    void mouseEventCoordinateChanged(int xCoordinate, int yCoordinate)
    {
        m_mousePage->mouseEventCoordinateChanged(xCoordinate, yCoordinate);
    }
    void amountOfWheelMovementChanged(int amount) { m_mousePage->amountOfWheelMovementChanged(amount); }

    void audioPlayTypeChanged(int actionType) { m_systemPages->audioPlayTypeChanged(actionType); }
    void volumeChanged(int volume) { m_systemPages->volumeChanged(volume); }
    void audioOutputDeviceChanged(const AudioOutputDevice& device) { m_systemPages->audioOutputDeviceChanged(device); }
    void selectAudioFile() { m_systemPages->selectAudioFile(); }
    void filePathChanged() { m_systemPages->filePathChanged(sender()); }
    void selectDir() { m_systemPages->selectDir(); }
    void selectFile() { m_systemPages->selectFile(); }

    void onPageIndexChanged(int newPageIndex) { m_navigation->onPageIndexChanged(newPageIndex); }
    void onSwitchProfileItemChanged(int newItemIndex) { m_navigation->onSwitchProfileItemChanged(newItemIndex); }
    void onDeviceBrightnessActionChanged(int newActionIndex)
    {
        m_navigation->onDeviceBrightnessActionChanged(newActionIndex);
    }
    // The media-key and vMix operations; no page offers their choosers, so nothing connects these.
    void multimediaActionChanged(int actionIndex);
    void vMixShortcutChanged(int vMixShortcutIndex);
    void showDirWidget() { m_navigation->showDirWidget(); }
    void onMultiActionsDelayValueChanged(const QString& delayValue)
    {
        m_navigation->onMultiActionsDelayValueChanged(delayValue);
    }
    void onMultiActionDelaysChanged(int delay1, int delay2);
    void youtubeChatMessageChanged(const QString& text);

    // Key capture: reports of the input hook and picks from the key menus of the hotkey rows.
    void getKeyDownValue(unsigned int code) { m_hotkeys->getKeyDownValue(code); }
    void getKeyUpValue(unsigned int code) { Q_UNUSED(code) }
    void getMousePressValue(unsigned int button) { m_hotkeys->getMousePressValue(button); }
    void getCurrentMouseCoordinate(int x, int y) { m_mousePage->getCurrentMouseCoordinate(x, y); }
    void getHotKey(const QString& keyName) { m_hotkeys->getHotKey(keyName, sender()); }
    void listenForKeyInput() { m_hotkeys->listenForKeyInput(sender()); }
    void listenForHotKeyFocusOut();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    VTActionCanvasLabel* editedTile() const;
    void showTip(QLabel* tip);
    void fillTitle(VTActionCanvasLabel* tile);
    void showHeader(const QString& uuid, const QString& name);
    void writeSwitchIndex(int index);
    void dispatchPage(VTActionCanvasLabel* tile, const QString& uuid, bool isItem);
    void buildStreamingPages(QWidget* parent);
    // Shows the OBS or YouTube page for those actions; nothing for every other UUID.
    void showStreamingPage(VTActionCanvasLabel* tile, const QString& uuid);
    bool writeSetting(const QString& settingName, const QJsonValue& value);
    void hideAllPages();
    static void stopKeyCapture();

    QLabel* m_selectActionTips = nullptr;
    QLabel* m_addActionTips = nullptr;
    QWidget* m_inspectorArea = nullptr;
    QLabel* m_categoryLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QPushButton* m_deleteButton = nullptr;
    VTActionPropertyInspectorLabel* m_imageWell = nullptr;
    QLabel* m_imageTip = nullptr;
    QTextEdit* m_titleEdit = nullptr;
    QPushButton* m_titleStyleButton = nullptr;
    FontStyleWidget* m_titleStyle = nullptr;
    QWidget* m_switchRadioRow = nullptr;
    QRadioButton* m_switchRadio0 = nullptr;
    QRadioButton* m_switchRadio1 = nullptr;
    VTMultiActionDelaysConfigWidget* m_delaysEditor = nullptr;
    OBSPropertyInspector* m_obsPanel = nullptr;
    YouTubePluginWidget* m_youTubePanel = nullptr;
    EditedKey* m_key = nullptr;
    NavigationActionPages* m_navigation = nullptr;
    HotkeyPages* m_hotkeys = nullptr;
    SystemActionPages* m_systemPages = nullptr;
    MouseActionPage* m_mousePage = nullptr;
    PluginSettingsPage* m_pluginPage = nullptr;
};
