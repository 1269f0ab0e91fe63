#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTextEdit;
class QWebEngineView;
class VTActionCanvasLabel;
class HotkeySelectButton;
class ListenHotKeyInputButton;
class MouseEventPluginWidget;
class VTActionPropertyInspectorLabel;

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
    QWidget* hotkeySwitchPage() const { return m_hotkeySwitchPage; }
    MouseEventPluginWidget* mouseEventPage() const { return m_mouseEditor; }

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

    void deleteCurrentAction();

    // Key capture: reports of the input hook and picks from the key menus of the hotkey rows.
    void getKeyDownValue(unsigned int code);
    void getKeyUpValue(unsigned int code);
    void getMousePressValue(unsigned int button);
    void getCurrentMouseCoordinate(int x, int y);
    void getHotKey(const QString& keyName);
    void listenForKeyInput();
    void listenForHotKeyFocusOut();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    VTActionCanvasLabel* editedTile() const;
    void showTip(QLabel* tip);
    void fillTitle(VTActionCanvasLabel* tile);
    void startPluginPage();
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
    QTextEdit* m_titleEdit = nullptr;
    QWidget* m_pluginPage = nullptr;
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
    QWidget* m_hotkeySwitchPage = nullptr;
    ListenHotKeyInputButton* m_currentRow = nullptr;
    MouseEventPluginWidget* m_mouseEditor = nullptr;
    bool m_multiActionEditing = false;
    int m_currentItemIndex = -1;
};
