#pragma once

#include "streaming/obs/obsconnectionstore.h"
#include "streaming/obs/obsstatemirror.h"
#include "streaming/obs/obstrackedaction.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>

class OBSDropDownSelectButton;
class OBSWebSocketClient;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The panel of the built-in OBS Studio actions inside the property inspector. It owns the application's one
// obs-websocket client and the connection window, keeps the stored connection (the password in the keychain only),
// mirrors OBS's state, sends the request of a pressed OBS key, shows the on/off state of the record, stream, virtual
// camera and studio mode keys, and is the settings page of the scene, source and mixer keys. Main thread only.
//
// Its state is kept across connections: the tracked keys stay and get their states again from the next connection,
// and a lost connection turns the four kinds of on/off keys off. The operations the property inspector calls are
// virtual so that its tests can watch them.
class OBSPropertyInspector : public QWidget
{
    Q_OBJECT

public:
    struct Seams
    {
        QString databasePath; // empty: the configuration folder's "DataCache.db"
        int keychainTimeoutMs = KeychainStore::kDefaultTimeoutMs;
        std::function<QDateTime()> clock; // empty: the local time
    };

    explicit OBSPropertyInspector(QWidget* parent = nullptr);
    OBSPropertyInspector(const Seams& seams, QWidget* parent);
    ~OBSPropertyInspector() override;

    // The stored connection: the table's row, and the keychain item's object.
    QJsonObject getGlobalSettingsSQL() const;
    bool setGlobalSettingsSQL(const QJsonObject& connection) const;
    QJsonObject getGlobalSettings() const;
    bool setGlobalSettings(const QJsonObject& object) const;
    virtual bool alreadySetServerInfo() const;

    virtual void updatePropertyInspectorDisplay(
        const QString& actionUUID, const QString& context, const QJsonObject& settings);
    void updateSceneCollectionList(const QList<QString>& names);
    void updateSceneList(const OBSScenes& scenes);
    void updateSourceList(const QString& scene);
    void updateInputList(const QList<OBSInput>& inputs);

    OBSWebSocketClient* client() const { return m_client; }
    const OBSStateMirror& mirror() const { return m_mirror; }
    QList<OBSTrackedAction> trackedActions() const;
    bool isOBSConnected() const { return m_connected; }
    QWidget* connectionWindow() const { return m_connectionWindow; }
    OBSDropDownSelectButton* sceneDropDown() const { return m_sceneDropDown; }
    OBSDropDownSelectButton* sourceDropDown() const { return m_sourceDropDown; }
    OBSDropDownSelectButton* mixerDropDown() const { return m_mixerDropDown; }
    QWidget* settingsArea() const { return m_settingsArea; }

    // The seven input kinds that can be a mixer key's source.
    static bool isMixerInputKind(const QString& kind);

Q_SIGNALS:
    void sigSetState(const QString& context, int state);
    void sigSetSettings(const QString& context, const QJsonObject& settings);
    void sigConnectionStateChanges(bool connected);

public Q_SLOTS:
    virtual void showConnectInformation();
    void onConnectStateChanged(bool connected);
    void onError(const QString& message);

    virtual void keyDown(const QString& actionUUID, const QJsonObject& settings, bool isInMultiAction);
    virtual void keyUp(const QString& actionUUID, const QJsonObject& settings, bool isInMultiAction);
    virtual void willAppear(const QString& actionUUID, const QString& context, const QJsonObject& settings);
    virtual void willDisappear(const QString& actionUUID, const QString& context);

    void onSelectOBSScene(const QString& name);
    void onSelectOBSSceneItem(const QString& name);
    void onSelectOBSMixerSource(const QString& name);

    void onHelloFinished();
    void onRequestGivenUp(const QString& requestId);

    void onGetVersion(const QString& requestId, OBSVersion version);
    void onGetRecordDirectory(const QString& requestId, const QString& recordDirectory);
    void onGetStreamStatus(const QString& requestId, OBSOutputStatus status);
    void onGetRecordStatus(const QString& requestId, OBSOutputStatus status);
    void onGetReplayBufferStatus(const QString& requestId, bool outputActive);
    void onGetVirtualCamStatus(const QString& requestId, bool outputActive);
    void onGetStudioModeEnabled(const QString& requestId, bool studioModeEnabled);
    void onGetSceneCollectionList(
        const QString& requestId, const QString& currentSceneCollectionName, const QList<QString>& sceneCollections);
    void onGetSceneList(const QString& requestId, OBSScenes scenes);
    void onGetSceneItemList(const QString& requestId, const QList<OBSSceneItem>& sceneItems);
    void onGetGroupSceneItemList(const QString& requestId, QList<OBSSceneItem> sceneItems);
    void onGetInputList(const QString& requestId, const QList<OBSInput>& inputs);
    void onGetInputMute(const QString& requestId, bool inputMuted);
    void onGetGroupList(const QString& requestId, const QList<QString>& groups);
    void onGetInputKindList(const QString& requestId, const QList<QString>& inputKinds);
    void onGetTransitionKindList(const QString& requestId, const QList<QString>& transitionKinds);
    void onGetSceneTransitionList(const QString& requestId, OBSTransition transitions);
    void onGetCurrentSceneTransition(const QString& requestId, OBSTransitionSettings transition);

    void onCurrentSceneCollectionChanging(const QString& sceneCollectionName);
    void onCurrentSceneCollectionChanged(const QString& sceneCollectionName);
    void onSceneCreated(bool isGroup, const QString& sceneName);
    void onSceneRemoved(bool isGroup, const QString& sceneName);
    void onSceneNameChanged(const QString& oldSceneName, const QString& sceneName);
    void onCurrentProgramSceneChanged(const QString& sceneName);
    void onCurrenePreviewSceneChanged(const QString& sceneName);
    void onInputCreated(OBSInput input);
    void onInputRemoved(const QString& inputName);
    void onInputNameChanged(const QString& inputName, const QString& oldInputName);
    void onInputMuteStateChanged(bool inputMuted, const QString& inputName);
    void onOBSStreamStateChanged(bool active);
    void onOBSRecordStateChanged(bool active);
    void onOBSPauseStateChanged(bool paused);
    void onOBSReplayBufferStateChanged(bool active);
    void onOBSVirtualcamStateChanged(bool active);
    void onSceneItemCreated(int sceneItemId, int sceneItemIndex, const QString& sceneName, const QString& sourceName);
    void onSceneItemRemoved(int sceneItemId, const QString& sceneName, const QString& sourceName);
    void onSceneItemListReindexed(const QList<OBSSceneItem>& sceneItems, const QString& sceneName);
    void onSceneItemEnableStateChanged(bool sceneItemEnabled, int sceneItemId, const QString& sceneName);
    void onOBSStudioModeStateChanged(bool studioModeEnabled);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // The eleven OBS actions in the order a press compares them; the first four are the on/off kinds.
    enum class Action
    {
        Record,
        Stream,
        VirtualCamera,
        StudioMode,
        Screenshot,
        Transition,
        Scene,
        Source,
        MixerAudio,
        ShortcutUp,
        ShortcutDown,
        None,
    };
    using StateKind = Action;
    static Action actionOf(const QString& actionUUID);
    using StateChange = QPair<QString, int>;

    void wireClient();
    void buildConnectionWindow();
    void buildActionPage();
    QWidget* buildSettingsArea();
    void applyStoredConnection();
    // The keychain's answer for the stored password, whenever it comes; and the notice when it is late.
    void onKeychainAnswered(const OBSConnectionStore::PasswordAnswer& answer);
    void onKeychainSilent(int waitedMs);
    // The automatic connection of a start with a stored connection, made once.
    void connectToStoredConnection();
    // What alreadySetServerInfo tells, for the panel's own use (also while it is constructed).
    bool storedConnectionAvailable() const;
    void passFieldsToClient();
    void onConnectClicked();
    void onResetClicked();
    void storeConnection(const QString& host, quint16 port, const QString& password, int available);
    void showConnectionError(const QString& text);
    void hideConnectionError();

    // Runs the start-up requests; also after a scene-collection change, whose scenes and inputs differ.
    void requestWholeState();
    QString freshRequestId() const;
    void requestSceneItems(const QString& scene);
    // Sends a request whose answer carries only its id, with a fresh id under which the entry is kept until then.
    void sendTracked(const QJsonObject& entry, const std::function<void(const QString&)>& send);
    bool takePending(const QString& requestId, QJsonObject* entry);

    // The state changes of every tracked key of the kind, gathered under the lock and raised after it.
    void sendStates(const QList<StateKind>& kinds, bool on);
    void raiseStates(const QList<StateChange>& changes);
    static bool isStateKind(Action action) { return action <= Action::StudioMode; }
    bool mirroredState(StateKind kind) const;

    void pressSource(const QJsonObject& settings);
    void pressScreenshot();
    void renameInSettings(const QString& oldName, const QString& newName, bool sceneCase);
    void renameInputInSettings(const QString& oldName, const QString& newName);
    // Applies the rewrite to the shown key's copy and to every tracked key; a tracked key it changed gets its settings.
    using SettingsRewrite = std::function<bool(const QString& actionUUID, QJsonObject& settings)>;
    void rewriteSettings(const SettingsRewrite& rewrite);
    void writeChoice(const QJsonObject& changes, const QList<Action>& actions);

    OBSConnectionStore m_store;
    std::function<QDateTime()> m_clock;
    QJsonObject m_storedConnection;
    // The keychain has yet to say what the stored password is.
    bool m_passwordPending = false;
    // The password is known (the keychain gave it, or the user typed or reset it): only a known one is stored, so that
    // a keychain that has not answered, or said "none" for a locked entry (a dismissed unlock prompt does), keeps
    // what it holds.
    bool m_passwordKnown = false;
    bool m_passwordTyped = false;
    bool m_storedConnectionTried = false;

    QString m_shownActionUUID;
    QString m_shownContext;
    QJsonObject m_shownSettings;

    QList<OBSTrackedAction> m_trackedActions;
    mutable QMutex m_trackedActionsLock;

    QLabel* m_statusLabel = nullptr;
    QPushButton* m_viewConnectionButton = nullptr;
    QLabel* m_connectionLine = nullptr;

    QWidget* m_connectionWindow = nullptr;
    QLineEdit* m_hostField = nullptr;
    QLineEdit* m_portField = nullptr;
    QLineEdit* m_passwordField = nullptr;
    QLabel* m_errorLine = nullptr;
    QPushButton* m_connectButton = nullptr;
    QPushButton* m_resetButton = nullptr;

    QWidget* m_settingsArea = nullptr;
    QLabel* m_collectionLabel = nullptr;
    QLabel* m_collectionValue = nullptr;
    OBSDropDownSelectButton* m_collectionDropDown = nullptr;
    QLabel* m_sceneLabel = nullptr;
    OBSDropDownSelectButton* m_sceneDropDown = nullptr;
    QLabel* m_sourceLabel = nullptr;
    OBSDropDownSelectButton* m_sourceDropDown = nullptr;
    OBSDropDownSelectButton* m_mixerDropDown = nullptr;

    bool m_connected = false;
    OBSWebSocketClient* m_client = nullptr;
    OBSStateMirror m_mirror;
};
