/*
 * Connects the panel to OBS Studio. Host, port and the availability flag go from the store to
 * m_storedConnection, then to the client and from there into the window's fields. The password
 * comes separately from the keychain's callback, and the automatic connection waits for it or for
 * a timer. Later the fields and the two buttons change the client, whose signals come back to the
 * panel's slots, while storeConnection() writes a connection to the store. m_passwordTyped and
 * m_passwordKnown decide which password wins and whether it may be stored.
 */
#include "streaming/obs/obspropertyinspector.h"

#include "appcore/displayprofilecache.h"
#include "editions/editioncatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "platform/keychain/vtcontroller.h"
#include "streaming/obs/obshostvalidator.h"
#include "streaming/obs/obswebsocketclient.h"
#include "widgets/inspectortext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

using vt::inspector::translated;

namespace {

// These keys must match the names under which the store returns the connection: a key that is not
// found reads as an empty text or 0, and so as a default or as no stored connection.
const QString kHost = QStringLiteral("ServerHost");
const QString kPort = QStringLiteral("ServerPort");
const QString kPassword = QStringLiteral("ServerPassword");
const QString kAvailable = QStringLiteral("ConnectionAvailable");
// Stand in for an empty stored host and a stored port of 0, and are what a reset puts back.
const QString kDefaultHost = QStringLiteral("127.0.0.1");
constexpr quint16 kDefaultPort = 4455;

// 10 to 65535 without a leading zero.
const QString kPortExpression = QStringLiteral("^([1-9][0-9]|[1-9][0-9]{2}|[1-9][0-9]{3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|"
                                               "65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])$");
// obs-websocket takes a password of any length and any characters; only control characters cannot be typed.
const QString kPasswordExpression = QStringLiteral("[^\\x{0}-\\x{1f}\\x{7f}]*");

// Gives 0 for an empty text, one that is not a number or one that is too large. The number is
// compared as a uint, since narrowing 70000 to quint16 first would turn it into 4464, a port that
// looks valid.
quint16 portOf(const QString& text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok, 10);
    return ok && port <= 65535 ? quint16(port) : quint16(0);
}

// A free function because the member initialiser list calls it for m_store, the first member, when
// the rest of the panel is not constructed yet.
QString databasePathOf(const OBSPropertyInspector::Seams& seams)
{
    return seams.databasePath.isEmpty() ? DisplayProfileCache::getCacheDatabasePath() : seams.databasePath;
}

QLabel* fieldLabel(const QString& text, int width, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedSize(width, 24);
    label->setWordWrap(true);
    return label;
}

QLineEdit* field(QValidator* validator, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setFixedHeight(24);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    // Without an input method, characters arrive as plain key input and not as a composition.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The line edit does not take ownership of the validator; the caller gives the validator the
    // window as its parent.
    edit->setValidator(validator);
    return edit;
}

// The row has no parent yet; the layout it is added to takes it over.
QHBoxLayout* centred(QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button);
    row->addStretch();
    return row;
}

} // namespace

OBSPropertyInspector::OBSPropertyInspector(QWidget* parent)
    : OBSPropertyInspector(Seams(), parent)
{ }

// The order matters. The client's signals are wired before it can raise one, the table is created
// before it is read, and the stored values reach the client before buildConnectionWindow() copies
// them into the fields. The pages are built before a connection or a keychain answer can come,
// because the slots write to widgets that start as null.
OBSPropertyInspector::OBSPropertyInspector(const Seams& seams, QWidget* parent)
    : QWidget(parent)
    , m_store(databasePathOf(seams),
          KeychainStore(OBSConnectionStore::keychainService(), seams.keychainTimeoutMs,
              OBSConnectionStore::formerKeychainServices()))
    , m_clock(seams.clock ? seams.clock : [] { return QDateTime::currentDateTime(); })
    , m_client(new OBSWebSocketClient)
{
    wireClient();
    m_store.createTable();
    m_storedConnection = m_store.readRow();
    applyStoredConnection();
    buildConnectionWindow();
    buildActionPage();
    // The start never waits for the keychain: a locked one asks for its password first, for as long as the user
    // takes. The stored connection is made once it has answered, or with address and port alone once it is late.
    m_passwordPending = m_store.loadPassword(m_storedConnection, this,
        [this](const OBSConnectionStore::PasswordAnswer& answer) { onKeychainAnswered(answer); });
    if (m_passwordPending) {
        // The timer runs beside the keychain request and does not end it; whichever comes first
        // makes the connection.
        const int waitMs = m_store.keychainTimeoutMs();
        QTimer::singleShot(waitMs, this, [this, waitMs] { onKeychainSilent(waitMs); });
    } else {
        // Runs from the event loop after the constructor has returned, so the creator can connect
        // to the panel's signals before the first state change.
        QTimer::singleShot(0, this, [this] { connectToStoredConnection(); });
    }
}

// Handles an answer that came in time and one that came late. With a wait of 3000 ms, an answer
// after 1000 ms finds nothing tried yet and makes the connection itself. One after 5000 ms finds
// that onKeychainSilent() has tried without a password, so it connects again only if it brings a
// password, the user has typed none, a connection is stored and the client is still not connected.
void OBSPropertyInspector::onKeychainAnswered(const OBSConnectionStore::PasswordAnswer& answer)
{
    // Read first, because connectToStoredConnection() sets the flag further down.
    const bool late = m_storedConnectionTried;
    m_passwordPending = false;
    if (!answer.answered) {
        // The address and port still work; the user can type the password and connect.
        showConnectionError(translated("OBSKeychainNoAnswer",
            "The keychain did not answer, so the OBS Studio password could not be read. Enter it to connect."));
        // When late, the attempt without a password has already been made, and repeating it would
        // bring nothing new.
        if (!late)
            connectToStoredConnection();
        return;
    }
    // A password the user typed meanwhile is newer than the stored one.
    if (!m_passwordTyped && answer.found) {
        // From here storeConnection() may write the password back. An answer that found none
        // leaves the flag as it was.
        m_passwordKnown = true;
        m_storedConnection.insert(kPassword, answer.password);
        m_client->setWebSocketServerPassword(answer.password);
        // setText() does not raise textEdited, so this does not count as typed; for the same
        // reason the client is given the password directly.
        m_passwordField->setText(answer.password);
    }
    if (!late) {
        connectToStoredConnection();
        return;
    }
    // Takes down the notice that onKeychainSilent() put up, which is no longer true.
    hideConnectionError();
    // Tried without it while the keychain was silent: with it, the connection may go through now.
    if (answer.found && !m_passwordTyped && storedConnectionAvailable() && !m_client->isConnected())
        m_client->connectToOBSStudioWebSocketServer();
}

// Leaves m_passwordPending set, since the answer is still expected and is taken as a late one.
void OBSPropertyInspector::onKeychainSilent(int waitedMs)
{
    // The timer is not stopped when the keychain answers, so it also fires after an answer in
    // time; without this check it would show the notice and connect a second time.
    if (!m_passwordPending)
        return;
    qCritical().noquote() << QStringLiteral("Read obs studio global settings failed: the keychain did not answer "
                                            "within %1 ms; its answer is still taken when it comes")
                                 .arg(waitedMs);
    showConnectionError(translated("OBSKeychainNoAnswer",
        "The keychain did not answer, so the OBS Studio password could not be read. Enter it to connect."));
    connectToStoredConnection();
}

// Called by whichever comes first, the keychain's answer or the end of the wait, or straight from
// the event loop when no password is pending.
void OBSPropertyInspector::connectToStoredConnection()
{
    // Set even when no connection is stored: it marks that the moment for the attempt has passed,
    // which is how onKeychainAnswered() recognises a late answer.
    m_storedConnectionTried = true;
    if (storedConnectionAvailable())
        m_client->connectToOBSStudioWebSocketServer();
}

// The client and the connection window are created without a parent, so Qt's deletion of child
// objects does not reach them and both are deleted by hand.
OBSPropertyInspector::~OBSPropertyInspector()
{
    // Deleted here rather than later, so that nothing is left when the application's event loop has already ended.
    // The client's end aborts its socket, whose signals must no longer reach this half-destroyed panel.
    disconnect(m_client, nullptr, this, nullptr);
    delete m_client;
    m_connectionWindow->close();
    delete m_connectionWindow;
}

// Called once: the client object stays the same across connections, so a reconnect needs no new
// wiring, and a second call would make each slot run twice per signal.
void OBSPropertyInspector::wireClient()
{
    OBSWebSocketClient* c = m_client;
    connect(c, &OBSWebSocketClient::sigConnectStateChanged, this, &OBSPropertyInspector::onConnectStateChanged);
    connect(c, &OBSWebSocketClient::sigError, this, &OBSPropertyInspector::onError);
    connect(c, &OBSWebSocketClient::sigHelloFinished, this, &OBSPropertyInspector::onHelloFinished);
    // A refused request and one that was never answered end in the same slot, so what was kept for
    // the request id is handled alike in both cases.
    connect(c, &OBSWebSocketClient::sigRequestFailed, this, &OBSPropertyInspector::onRequestGivenUp);
    connect(c, &OBSWebSocketClient::sigRequestUnanswered, this, &OBSPropertyInspector::onRequestGivenUp);

    // Answers to requests: their slots get the request id first, by which an answer can be matched
    // to what was asked.
    connect(c, &OBSWebSocketClient::sigGetVersion, this, &OBSPropertyInspector::onGetVersion);
    connect(c, &OBSWebSocketClient::sigGetRecordDirectory, this, &OBSPropertyInspector::onGetRecordDirectory);
    connect(c, &OBSWebSocketClient::sigGetStreamStatus, this, &OBSPropertyInspector::onGetStreamStatus);
    connect(c, &OBSWebSocketClient::sigGetRecordStatus, this, &OBSPropertyInspector::onGetRecordStatus);
    connect(c, &OBSWebSocketClient::sigGetReplayBufferStatus, this, &OBSPropertyInspector::onGetReplayBufferStatus);
    connect(c, &OBSWebSocketClient::sigGetVirtualCamStatus, this, &OBSPropertyInspector::onGetVirtualCamStatus);
    connect(c, &OBSWebSocketClient::sigGetStudioModeEnabled, this, &OBSPropertyInspector::onGetStudioModeEnabled);
    connect(c, &OBSWebSocketClient::sigGetSceneCollectionList, this, &OBSPropertyInspector::onGetSceneCollectionList);
    connect(c, &OBSWebSocketClient::sigGetSceneList, this, &OBSPropertyInspector::onGetSceneList);
    connect(c, &OBSWebSocketClient::sigGetSceneItemList, this, &OBSPropertyInspector::onGetSceneItemList);
    connect(c, &OBSWebSocketClient::sigGetGroupSceneItemList, this, &OBSPropertyInspector::onGetGroupSceneItemList);
    connect(c, &OBSWebSocketClient::sigGetInputList, this, &OBSPropertyInspector::onGetInputList);
    connect(c, &OBSWebSocketClient::sigGetInputMute, this, &OBSPropertyInspector::onGetInputMute);
    connect(c, &OBSWebSocketClient::sigGetGroupList, this, &OBSPropertyInspector::onGetGroupList);
    connect(c, &OBSWebSocketClient::sigGetInputKindList, this, &OBSPropertyInspector::onGetInputKindList);
    connect(c, &OBSWebSocketClient::sigGetTransitionKindList, this, &OBSPropertyInspector::onGetTransitionKindList);
    connect(c, &OBSWebSocketClient::sigGetSceneTransitionList, this, &OBSPropertyInspector::onGetSceneTransitionList);
    connect(
        c, &OBSWebSocketClient::sigGetCurrentSceneTransition, this, &OBSPropertyInspector::onGetCurrentSceneTransition);

    // Changes that OBS Studio reports by itself. They carry no request id, so the names or ids in
    // them must say what they are about.
    connect(c, &OBSWebSocketClient::sigCurrentSceneCollectionChanging, this,
        &OBSPropertyInspector::onCurrentSceneCollectionChanging);
    connect(c, &OBSWebSocketClient::sigCurrentSceneCollectionChanged, this,
        &OBSPropertyInspector::onCurrentSceneCollectionChanged);
    connect(c, &OBSWebSocketClient::sigSceneCreated, this, &OBSPropertyInspector::onSceneCreated);
    connect(c, &OBSWebSocketClient::sigSceneRemoved, this, &OBSPropertyInspector::onSceneRemoved);
    connect(c, &OBSWebSocketClient::sigSceneNameChanged, this, &OBSPropertyInspector::onSceneNameChanged);
    connect(c, &OBSWebSocketClient::sigCurrentProgramSceneChanged, this,
        &OBSPropertyInspector::onCurrentProgramSceneChanged);
    connect(c, &OBSWebSocketClient::sigCurrenePreviewSceneChanged, this,
        &OBSPropertyInspector::onCurrenePreviewSceneChanged);
    connect(c, &OBSWebSocketClient::sigInputCreated, this, &OBSPropertyInspector::onInputCreated);
    connect(c, &OBSWebSocketClient::sigInputRemoved, this, &OBSPropertyInspector::onInputRemoved);
    connect(c, &OBSWebSocketClient::sigInputNameChanged, this, &OBSPropertyInspector::onInputNameChanged);
    connect(c, &OBSWebSocketClient::sigInputMuteStateChanged, this, &OBSPropertyInspector::onInputMuteStateChanged);
    connect(c, &OBSWebSocketClient::sigOBSStreamStateChanged, this, &OBSPropertyInspector::onOBSStreamStateChanged);
    connect(c, &OBSWebSocketClient::sigOBSRecordStateChanged, this, &OBSPropertyInspector::onOBSRecordStateChanged);
    connect(c, &OBSWebSocketClient::sigOBSPauseStateChanged, this, &OBSPropertyInspector::onOBSPauseStateChanged);
    connect(c, &OBSWebSocketClient::sigOBSReplayBufferStateChanged, this,
        &OBSPropertyInspector::onOBSReplayBufferStateChanged);
    connect(
        c, &OBSWebSocketClient::sigOBSVirtualcamStateChanged, this, &OBSPropertyInspector::onOBSVirtualcamStateChanged);
    connect(c, &OBSWebSocketClient::sigSceneItemCreated, this, &OBSPropertyInspector::onSceneItemCreated);
    connect(c, &OBSWebSocketClient::sigSceneItemRemoved, this, &OBSPropertyInspector::onSceneItemRemoved);
    connect(c, &OBSWebSocketClient::sigSceneItemListReindexed, this, &OBSPropertyInspector::onSceneItemListReindexed);
    connect(c, &OBSWebSocketClient::sigSceneItemEnableStateChanged, this,
        &OBSPropertyInspector::onSceneItemEnableStateChanged);
    connect(
        c, &OBSWebSocketClient::sigOBSStudioModeStateChanged, this, &OBSPropertyInspector::onOBSStudioModeStateChanged);
}

// Must run after the row is read and before the window is built, since the fields show what the
// client holds.
void OBSPropertyInspector::applyStoredConnection()
{
    const QString host = m_storedConnection.value(kHost).toString();
    m_client->setWebSocketServerHost(host.isEmpty() ? kDefaultHost : host);
    // storeConnection() writes the port from a quint16, so narrowing it again loses nothing. A
    // missing port reads as 0 and becomes 4455.
    const auto port = quint16(m_storedConnection.value(kPort).toInt(0));
    m_client->setWebSocketServerPort(port == 0 ? kDefaultPort : port);
    // The password is kept in the keychain, so the real one reaches the client later, through
    // onKeychainAnswered().
    m_client->setWebSocketServerPassword(m_storedConnection.value(kPassword).toString());
    // Reconnecting is tied to the stored flag, so a panel without a stored connection does not
    // start out with it on.
    m_client->enableReconnect(storedConnectionAvailable());
}

QJsonObject OBSPropertyInspector::getGlobalSettingsSQL() const
{
    return m_store.readRow();
}

// Leaves m_storedConnection and the client as they are; storeConnection() therefore updates its
// copy before calling this.
bool OBSPropertyInspector::setGlobalSettingsSQL(const QJsonObject& connection) const
{
    return m_store.store(connection);
}

// Has its result on return, unlike the loadPassword() call of the constructor, which answers
// through a callback.
QJsonObject OBSPropertyInspector::getGlobalSettings() const
{
    return m_store.readKeychain();
}

bool OBSPropertyInspector::setGlobalSettings(const QJsonObject& object) const
{
    return m_store.writeKeychain(object);
}

// Can be overridden, but during construction a virtual call would not reach an override; the panel
// itself therefore uses storedConnectionAvailable().
bool OBSPropertyInspector::alreadySetServerInfo() const
{
    return storedConnectionAvailable();
}

// The flag is stored as a number; a missing one counts as 0, so a first start makes no automatic
// connection.
bool OBSPropertyInspector::storedConnectionAvailable() const
{
    return m_storedConnection.value(kAvailable).toInt(0) != 0;
}

// Needs the client's host, port and password to be set already. The fields are filled before their
// signals are connected, and the window stays hidden until showConnectInformation().
void OBSPropertyInspector::buildConnectionWindow()
{
    // Has no parent, so it is a window of its own. Closing it only hides it, as it is not set to
    // delete itself on close, and the same window can be shown again.
    m_connectionWindow = new QWidget(nullptr, Qt::WindowCloseButtonHint);
    // The equal minimum and maximum fix the width at 400; the height may grow from 160 to 260 to
    // make room for the error line.
    m_connectionWindow->setMinimumSize(400, 160);
    m_connectionWindow->setMaximumSize(400, 260);
    m_connectionWindow->setWindowTitle(QStringLiteral("OBS Studio Plugin"));
    m_connectionWindow->setStyleSheet(QStringLiteral(
        "QWidget { background-color: rgb(45, 45, 45); }QLineEdit { color: rgb(255, 255, 255); border: 1px solid "
        "rgb(122, 122, 122); }QPushButton { background-color: rgb(45, 45, 45); color: rgb(255, 255, 255); border: 1px "
        "solid rgb(122, 122, 122); border-radius: 5px; padding: 5px; }QPushButton:hover { background-color: rgb(60, "
        "60, 60); }QPushButton:focus { outline: none; }QLabel { color: rgb(255, 255, 255); }"));

    const int labelWidth = EditionCatalogue::instance().number(
        VTCoreConfiguration::getSoftwareUUID(), QStringLiteral("obsConnectionLabelWidth"));
    QWidget* window = m_connectionWindow;
    m_hostField = field(new OBSHostValidator(window), window);
    m_portField = field(new QRegularExpressionValidator(QRegularExpression(kPortExpression), window), window);
    m_passwordField = field(new QRegularExpressionValidator(QRegularExpression(kPasswordExpression), window), window);
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_hostField->setObjectName(QStringLiteral("hostField"));
    m_portField->setObjectName(QStringLiteral("portField"));
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_hostField->setText(m_client->getWebSocketServerHost());
    m_portField->setText(QString::number(m_client->getWebSocketServerPort()));
    m_passwordField->setText(m_client->getWebSocketServerPassword());

    // A first text only: showConnectionError() replaces it before it shows the label.
    m_errorLine = new QLabel(translated("ServerToolTips", "请输入正确的服务器信息"), window);
    m_errorLine->setMinimumHeight(24);
    m_errorLine->setAlignment(Qt::AlignCenter);
    m_errorLine->setWordWrap(true);
    m_errorLine->hide();
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_connectButton = new QPushButton(translated("ConnectToOBS", "连接"), window);
    m_connectButton->setMinimumHeight(28);
    m_connectButton->setToolTip(translated("ConnectWithOBSToolTips", "与 OBS Studio 建立连接"));
    m_resetButton = new QPushButton(translated("ResetConnect", "重置连接"), window);
    m_resetButton->setMinimumHeight(28);
    m_connectButton->setObjectName(QStringLiteral("connectButton"));
    m_resetButton->setObjectName(QStringLiteral("resetButton"));
    m_resetButton->setToolTip(translated("ResetConnectToolTips", "插件将不再与 OBS Studio 通信，并将要求新的配置"));

    auto* layout = new QVBoxLayout(window);
    const QList<QPair<QLabel*, QLineEdit*>> rows {
        {fieldLabel(translated("ServerIP", "服务器IP"), labelWidth, window), m_hostField},
        {fieldLabel(translated("ServerPort", "服务器端口"), labelWidth, window), m_portField},
        {fieldLabel(translated("ServerPassword", "服务器密码"), labelWidth, window), m_passwordField}};
    for (const auto& [label, edit] : rows) {
        // Assistive technology reads a field by its caption.
        edit->setAccessibleName(label->text());
        auto* row = new QHBoxLayout;
        row->addWidget(label, 0);
        row->addWidget(edit, 1);
        layout->addLayout(row);
    }
    layout->addLayout(centred(m_connectButton));
    layout->addLayout(centred(m_resetButton));
    layout->addWidget(m_errorLine);
    layout->addStretch();

    // textEdited is raised by the user's edits and not by setText(), so code that fills a field
    // has to pass the value to the client itself.
    connect(m_hostField, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_client->setWebSocketServerHost(text); });
    // Runs on each keystroke: typing 4455 into the empty field hands the client 4, 44, 445 and
    // 4455 in turn, and emptying the field hands it 0.
    connect(m_portField, &QLineEdit::textEdited, this,
        [this](const QString& text) { m_client->setWebSocketServerPort(portOf(text)); });
    connect(m_passwordField, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The first flag keeps a later keychain answer from overwriting what was typed, the second
        // lets storeConnection() write it. An emptied field counts as typed too.
        m_passwordTyped = true;
        m_passwordKnown = true;
        m_client->setWebSocketServerPassword(text);
    });
    // One button both connects and disconnects; the client's state at the click decides which.
    connect(m_connectButton, &QPushButton::clicked, this, &OBSPropertyInspector::onConnectClicked);
    connect(m_resetButton, &QPushButton::clicked, this, &OBSPropertyInspector::onResetClicked);
}

// Needed after a field was filled by code, which the textEdited handlers do not see. Reads the
// three fields as they stand, including a password that the keychain put there.
void OBSPropertyInspector::passFieldsToClient()
{
    m_client->setWebSocketServerHost(m_hostField->text());
    m_client->setWebSocketServerPort(portOf(m_portField->text()));
    m_client->setWebSocketServerPassword(m_passwordField->text());
}

// Nothing is stored here; a click only starts or ends a connection with what the fields hold.
void OBSPropertyInspector::onConnectClicked()
{
    if (m_hostField->text().isEmpty()) {
        showConnectionError(translated("ServerIPToolTips", "WebSocket服务器地址不能为空！"));
        return;
    }
    if (m_portField->text().isEmpty()) {
        showConnectionError(translated("ServerPortToolTips", "WebSocket服务器端口不能为空！"));
        return;
    }
    // Takes down the message of an earlier attempt, so that a line shown afterwards belongs to
    // this one.
    hideConnectionError();
    passFieldsToClient();
    if (m_client->isConnected())
        m_client->disconnectFromOBSStudioWebSocketServer();
    else
        m_client->connectToOBSStudioWebSocketServer();
}

void OBSPropertyInspector::onResetClicked()
{
    m_hostField->setText(kDefaultHost);
    m_portField->setText(QString::number(kDefaultPort));
    m_passwordField->clear();
    // clear() does not raise textEdited, so the flags are set by hand. The empty password thereby
    // counts as the user's choice: it is stored, and a late keychain answer cannot bring the old
    // one back.
    m_passwordTyped = true;
    m_passwordKnown = true;
    // Comes before the disconnect, so that the connection ended here is not taken up again by the
    // client.
    m_client->enableReconnect(false);
    if (m_client->isConnected())
        m_client->disconnectFromOBSStudioWebSocketServer();
    // Follows the disconnect, so the open connection is ended before the client's address changes.
    passFieldsToClient();
    storeConnection(m_hostField->text(), portOf(m_portField->text()), m_passwordField->text(), 0);
    hideConnectionError();
}

// Updates the copy in memory first and then writes it out, so storedConnectionAvailable() tells
// the new state at once, whether or not the write succeeds.
void OBSPropertyInspector::storeConnection(const QString& host, quint16 port, const QString& password, int available)
{
    m_storedConnection.insert(kHost, host);
    m_storedConnection.insert(kPort, int(port));
    m_storedConnection.insert(kPassword, password);
    m_storedConnection.insert(kAvailable, available);
    // With an unknown password, the one passed in may just be an empty field; storing it would
    // replace the password the keychain still holds, so only the rest of the connection is
    // written.
    if (m_passwordKnown)
        setGlobalSettingsSQL(m_storedConnection);
    else
        m_store.store(m_storedConnection, false);
}

// Does not open the connection window: when that is hidden, the message waits in it until the
// window is shown.
void OBSPropertyInspector::showConnectionError(const QString& text)
{
    m_errorLine->setText(text);
    m_errorLine->show();
    // Makes room for a text that wraps over several lines, within the window's maximum height.
    m_connectionWindow->adjustSize();
}

void OBSPropertyInspector::hideConnectionError()
{
    m_errorLine->hide();
    // Gives back the height that the error line took.
    m_connectionWindow->adjustSize();
}

// On a connection no key states are sent, since OBS Studio has yet to report them.
void OBSPropertyInspector::onConnectStateChanged(bool connected)
{
    // Set before the signal below, so that a receiver asking isOBSConnected() gets the new state.
    m_connected = connected;
    if (connected) {
        m_connectButton->setText(translated("DisconnectFromOBS", "断开连接"));
        m_connectButton->setToolTip(translated("DisconnectFromOBSToolTips", "断开与 OBS Studio 的连接"));
        m_connectionLine->setText(translated("ConnectWithOBS", "已与 OBS Studio 建立连接"));
    } else {
        m_connectButton->setText(translated("ConnectToOBS", "连接"));
        m_connectButton->setToolTip(translated("ConnectWithOBSToolTips", "与 OBS Studio 建立连接"));
        m_connectionLine->setText(translated("NotConnectWithOBS", "未与 OBS Studio 建立连接"));
    }
    m_settingsArea->setVisible(connected);
    if (!connected) {
        // Without this, a key for a recording that was running when the connection broke would go
        // on showing it as on.
        sendStates({StateKind::Record, StateKind::Stream, StateKind::VirtualCamera, StateKind::StudioMode}, false);
    }
    // Raised last, when the button, the settings area and the key states already match the new
    // state.
    Q_EMIT sigConnectionStateChanges(connected);
}

// Only shows the text; whether the connection is up is told by onConnectStateChanged().
void OBSPropertyInspector::onError(const QString& message)
{
    showConnectionError(message);
}

void OBSPropertyInspector::showConnectInformation()
{
    m_connectionWindow->show();
    m_connectionWindow->activateWindow();
    m_connectionWindow->raise();
    // The first activation can come before the window system has put the window on screen, or
    // another window may take the front in between, so it is repeated after 100 ms. With the panel
    // as context, the call is dropped if the panel is destroyed first.
    QTimer::singleShot(100, this, [this] {
        m_connectionWindow->activateWindow();
        m_connectionWindow->raise();
    });
}

// A hidden panel shows no key, so the identity and the settings copy of the last one are dropped
// together; kept, they could let a later change be applied to a key that is no longer on display.
// The tracked keys are not touched.
void OBSPropertyInspector::hideEvent(QHideEvent* event)
{
    m_shownActionUUID.clear();
    m_shownContext.clear();
    m_shownSettings = QJsonObject();
    QWidget::hideEvent(event);
}
