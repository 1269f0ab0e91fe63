/*
 * Plays the part of a USB keypad over a local socket, keeping the state a client sets and sending
 * it key, knob and mode reports. start takes a lock and listens, and onNewConnection adopts one
 * client. Its bytes then pass from onReadyRead through m_assembler to handle, which updates the
 * state and signals the change. Reports go the other way through sendKeyReport and send, which
 * fail without a client. Uploaded records gather in m_uploads, and their pictures take effect only
 * once handleUploadEnd accepts the upload. Pictures are stored encoded; the logo, screensaver and
 * animation are decoded when asked for.
 */
#include "virtualkeypad.h"

#include "editions/vtcoreconfiguration.h"
#include "platform/device/devicediscovery.h"
#include "platform/image/dataformatconversion.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMap>
#include <QThread>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Families whose keypads report the release of a key as well as its press; the others report presses only.
bool familyReportsReleases(const QString& family)
{
    // releaseKey uses this to choose between sending a release and sending nothing.
    static const QStringList families {QStringLiteral("catalogueMappedPressRelease"),
        QStringLiteral("threeKnobPressRelease"), QStringLiteral("touchStrip"), QStringLiteral("fourKnob"),
        QStringLiteral("sixKnob"), QStringLiteral("oneKnob")};
    return families.contains(family);
}

// Families whose knobs report the release of a knob press (the held look of the pressed knob).
// A display keypad keeps this many screensaver pictures, in positions from 1.
constexpr int ScreensaverPositions = 3;

bool familyReportsKnobRelease(const QString& family)
{
    // Narrower than the list above: fourKnob and sixKnob, for example, report key releases but no
    // knob releases. pressSceneKey follows this rule too.
    return family == QLatin1String("threeKnobPressRelease") || family == QLatin1String("oneKnob");
}

} // namespace

// An unknown model key leaves m_model null. Construction still succeeds and start reports the
// failure, so methods that need the model check it first.
VirtualKeypad::VirtualKeypad(const QString& modelKey, const QString& serialNumber, QObject* parent)
    : QObject(parent)
    , m_modelKey(modelKey)
    , m_serialNumber(serialNumber)
    , m_model(ModelCatalogue::instance().model(modelKey))
{ }

// Closing through stop removes the socket and lock files. With a client still connected, it also
// emits disconnected and displayChanged from here.
VirtualKeypad::~VirtualKeypad()
{
    stop();
}

// Arguments are checked before stop is called, so a refused one leaves a running keypad as it was;
// a later failure leaves it stopped. A successful call on a running keypad starts it anew. The
// error pointer may be null.
bool VirtualKeypad::start(const QString& folder, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // The socket's name is built from the vendor and product ids, so a model without them cannot
    // be announced.
    if (!m_model || !m_model->hasUsbIds())
        return fail(QStringLiteral("model \"%1\" is not a USB keypad of the catalogue; vt-virtual-keypad "
                                   "--list-models lists the models it can be")
                        .arg(m_modelKey));
    if (!DeviceDiscovery::isValidVirtualSerial(m_serialNumber))
        return fail(QStringLiteral("serial number %1 may hold only letters, digits, '.', '_' and '-' (at most 32)")
                        .arg(m_serialNumber));
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return fail(QStringLiteral("cannot use the folder %1").arg(folder));
    const QString socketPath = QDir(folder).absoluteFilePath(
        DeviceDiscovery::virtualSocketName(m_model->vendorId, m_model->productId, m_serialNumber));
    // A Unix socket address has room for only about a hundred bytes of path, so a deep folder can
    // make the name unusable.
    if (const QString tooLong = DeviceDiscovery::socketPathError(socketPath); !tooLong.isEmpty())
        return fail(tooLong);
    // This must come before the lock is taken. flock treats a second open of the same file as
    // another holder, so a restarting keypad would wait for its own lock.
    stop();

    // The lock goes first: while it is held, the socket below is a live keypad's.
    const QByteArray lockPath = QFile::encodeName(DeviceDiscovery::presenceLockPath(socketPath));
    // O_CLOEXEC keeps the descriptor, and the lock with it, from passing to a program started by
    // exec.
    m_lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0)
        return fail(QStringLiteral("cannot create %1: %2").arg(QFile::decodeName(lockPath), qt_error_string(errno)));
    // Discovery holds the lock for an instant to test it; another keypad of this serial number holds it for good.
    QDeadlineTimer deadline(1000);
    // LOCK_NB makes flock return at once while the lock is held elsewhere, so the loop can try
    // about every 5 ms and give up after a second. The calling thread is blocked meanwhile.
    while (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || deadline.hasExpired()) {
            ::close(m_lockFd);
            // -1 means no lock. A stale number could by then belong to another open file, which
            // stop would close.
            m_lockFd = -1;
            return fail(
                QStringLiteral("another virtual keypad with the serial number %1 is running").arg(m_serialNumber));
        }
        QThread::msleep(5);
    }

    // Set once the lock is held and before anything can call stop, which derives the names of both
    // files from it.
    m_socketPath = socketPath;
    // A file of our own name left by a keypad that did not exit cleanly.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_socketPath)) {
        // The text is copied before the server that holds it is deleted. With m_server null, the
        // call of stop below only gives up the lock.
        const QString reason = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        stop();
        return fail(reason);
    }
    connect(m_server, &QLocalServer::newConnection, this, &VirtualKeypad::onNewConnection);
    return true;
}

// Each part tests and resets its own member, so a second call does nothing and a half-started
// keypad can be stopped too. The lock goes last, so it covers the socket for as long as that
// exists.
void VirtualKeypad::stop()
{
    if (m_client) {
        QLocalSocket* client = m_client;
        // The member is cleared and the signals are cut before abort, because abort emits
        // disconnected at once and onClientGone would end the connection a second time.
        m_client = nullptr;
        client->disconnect(this);
        client->abort();
        client->deleteLater();
        connectionEnded();
    }
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
        QLocalServer::removeServer(m_socketPath);
    }
    if (m_lockFd >= 0) {
        // The file is removed while the lock is still held; closing the descriptor then releases
        // it.
        QFile::remove(DeviceDiscovery::presenceLockPath(m_socketPath));
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

// One signal can stand for several waiting sockets, so the loop empties the queue: the first is
// adopted if no client is connected, and the others are refused.
void VirtualKeypad::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_client) {
            // One application at a time drives a keypad.
            qWarning().noquote() << "virtual keypad" << m_serialNumber << "refused a second connection";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_client = socket;
        // Half a message from the last client would otherwise be joined to this one's first bytes.
        m_assembler = MessageAssembler();
        // An upload cut off by a lost connection stays in m_uploads unfinished and takes no
        // records from the new client.
        m_uploadOpen = false;
        connect(socket, &QLocalSocket::readyRead, this, &VirtualKeypad::onReadyRead);
        connect(socket, &QLocalSocket::disconnected, this, &VirtualKeypad::onClientGone);
        Q_EMIT connected();
        // Bytes that arrived before readyRead was connected may raise no further signal, so they
        // are read now.
        if (socket->bytesAvailable() > 0)
            onReadyRead();
    }
}

// A read can bring part of a message or several at once; the assembler keeps the remainder for the
// next read. Errors are logged and recorded without ending the connection, and the messages that
// did decode are still handled.
void VirtualKeypad::onReadyRead()
{
    if (!m_client)
        return;
    m_assembler.addStreamBytes(m_client->readAll());
    const QStringList errors = m_assembler.takeErrors();
    for (const QString& error : errors) {
        qWarning().noquote() << "virtual keypad:" << error;
        m_decodeErrors.append(error);
    }
    const QList<DeviceMessage> messages = m_assembler.takeMessages();
    for (const DeviceMessage& message : messages)
        handle(message);
}

void VirtualKeypad::onClientGone()
{
    if (!m_client)
        return;
    // The application's last reports can arrive together with the end of the connection: take them first.
    if (m_client->bytesAvailable() > 0)
        onReadyRead();
    // Deletion is deferred because this runs inside the socket's own disconnected signal.
    m_client->deleteLater();
    m_client = nullptr;
    connectionEnded();
}

// Both ways a connection can end, stop and onClientGone, come here after setting m_client to null,
// so receivers of disconnected find no client. Only key pictures and their rectangles are dropped;
// brightness, mode and uploaded pictures stay.
void VirtualKeypad::connectionEnded()
{
    // Pictures left from the last connection would make a reconnect that sends nothing look right.
    m_keyImages.clear();
    m_secondaryRects.clear();
    Q_EMIT disconnected();
    Q_EMIT displayChanged();
}

// Carries out one command. Changes to a single key are signalled at once, while wider ones set
// displayChanged, which is emitted once at the end.
void VirtualKeypad::handle(const DeviceMessage& message)
{
    if (m_recordCommands)
        m_received.append(ReceivedCommand {message.command, message.argument, message.payload.size()});
    bool displayChanged = false;
    switch (message.command) {
    case DeviceProtocol::InfoRequest: {
        // Filled from the present state, so a brightness or mode set earlier comes back in the
        // answer.
        DeviceProtocol::DeviceInformation information;
        information.brightnessPercent = m_brightness;
        information.mode = m_mode;
        information.maxUploadBytes = m_uploadLimit;
        information.firmwareVersion = m_firmwareVersion;
        information.serialNumber = m_serialNumber;
        send(DeviceProtocol::infoMessage(information));
        break;
    }
    case DeviceProtocol::KeyImage:
        // The bytes are stored as they came. A plain picture replaces a secondary one, so the old
        // rectangle goes too.
        m_keyImages.insert(message.argument, message.payload);
        m_secondaryRects.remove(message.argument);
        Q_EMIT keyImageChanged(message.argument);
        break;
    case DeviceProtocol::SecondaryImage:
        if (message.payload.size() < 16) {
            m_decodeErrors.append(QStringLiteral("secondary image without its rectangle"));
            break;
        }
        // The first 16 bytes are the rectangle and the rest is the picture: 1016 bytes leave a
        // picture of 1000. Both are stored before the signal, because its receiver reads both.
        m_secondaryRects.insert(message.argument, DeviceProtocol::decodeRect(message.payload.left(16)));
        m_keyImages.insert(message.argument, message.payload.mid(16));
        Q_EMIT keyImageChanged(message.argument);
        break;
    case DeviceProtocol::ClearKey:
        m_keyImages.remove(message.argument);
        Q_EMIT keyImageChanged(message.argument);
        break;
    case DeviceProtocol::ClearAll:
        m_keyImages.clear();
        m_secondaryRects.clear();
        displayChanged = true;
        break;
    case DeviceProtocol::Finish:
        ++m_finishCount;
        displayChanged = true;
        break;
    case DeviceProtocol::Brightness:
        // Larger values are held to 100, so 255 gives 100 percent.
        m_brightness = qMin<int>(message.argument, 100);
        m_brightnessKept = !message.payload.isEmpty() && message.payload.at(0) != 0;
        displayChanged = true;
        break;
    case DeviceProtocol::Mode:
        // The argument is a character code: 49 gives '1'.
        m_mode = static_cast<char>(message.argument);
        displayChanged = true;
        break;
    case DeviceProtocol::Direction:
        // The casts keep bytes above 127 positive where char is signed.
        if (message.payload.size() == 2)
            m_direction = {static_cast<quint8>(message.payload.at(0)), static_cast<quint8>(message.payload.at(1))};
        else
            m_decodeErrors.append(QStringLiteral("direction command of %1 bytes").arg(message.payload.size()));
        break;
    case DeviceProtocol::ScreenOff:
        // Key pictures are kept while the screen is off, so WakeUp brings them back without a new
        // transfer.
        m_screenOn = false;
        displayChanged = true;
        break;
    case DeviceProtocol::WakeUp:
        m_screenOn = true;
        displayChanged = true;
        break;
    case DeviceProtocol::Disconnect:
        // This is only counted; the socket stays open until one side closes it.
        ++m_disconnectCount;
        break;
    case DeviceProtocol::KeyboardDown:
        m_keyboardDown.append(message.payload);
        break;
    case DeviceProtocol::KeyboardUp:
        m_keyboardUp.append(message.payload);
        break;
    case DeviceProtocol::Lamp:
        m_lampCommands.append({message.argument, message.payload});
        break;
    case DeviceProtocol::LogoState:
        if (message.payload.size() == 2)
            m_logoState = {message.payload.at(0) != 0, message.payload.at(1) != 0};
        break;
    case DeviceProtocol::UploadBegin: {
        if (m_uploadOpen) {
            m_decodeErrors.append(QStringLiteral("an upload began before the last one ended"));
            m_uploads.last().cancelled = true;
        }
        Upload upload;
        upload.kind = message.argument;
        // Two little-endian numbers, bytes first and then records: E8 03 00 00 02 00 00 00
        // announces 1000 bytes in 2 records.
        if (message.payload.size() == 8) {
            upload.announcedBytes = qFromLittleEndian<quint32>(message.payload.constData());
            upload.announcedRecords = qFromLittleEndian<quint32>(message.payload.constData() + 4);
        }
        m_uploads.append(upload);
        // While this is true, m_uploads.last() is the upload in progress, which the cases below
        // rely on.
        m_uploadOpen = true;
        break;
    }
    case DeviceProtocol::Record: {
        ImageStruct record;
        if (!DeviceProtocol::decodeRecordPayload(message.payload, &record)) {
            m_decodeErrors.append(QStringLiteral("record that does not decode"));
            break;
        }
        // Records outside an upload are kept apart and count towards no upload's totals.
        if (m_uploadOpen)
            m_uploads.last().records.append(record);
        else
            m_looseRecords.append(record);
        break;
    }
    case DeviceProtocol::UploadEnd:
        handleUploadEnd();
        break;
    case DeviceProtocol::UploadCancel:
        // A cancel gets no result message, and one without an open upload is ignored.
        if (m_uploadOpen) {
            m_uploads.last().cancelled = true;
            m_uploadOpen = false;
            Q_EMIT uploadEnded(m_uploads.last().kind, false);
        }
        break;
    default:
        m_decodeErrors.append(QStringLiteral("unknown command %1").arg(DeviceProtocol::commandName(message.command)));
        break;
    }
    // Emitted for unknown and malformed commands as well, after any change of state.
    Q_EMIT messageDecoded(message.command, message.argument);
    if (displayChanged)
        Q_EMIT this->displayChanged();
}

// Judges the open upload, stores its pictures if it is good, answers the client and then signals
// the end. The answer is left out when m_answerUploads is false.
void VirtualKeypad::handleUploadEnd()
{
    if (!m_uploadOpen) {
        m_decodeErrors.append(QStringLiteral("upload end without an upload"));
        if (m_answerUploads)
            send(DeviceProtocol::uploadResultMessage(DeviceProtocol::UploadFailed, QStringLiteral("no upload")));
        return;
    }
    m_uploadOpen = false;
    Upload& upload = m_uploads.last();
    qint64 bytes = 0;
    for (const ImageStruct& record : std::as_const(upload.records))
        bytes += record.data.size();
    DeviceProtocol::UploadStatus status = DeviceProtocol::UploadOk;
    QString text;
    // A limit of 0 is none, as the keypad advertises it.
    if (m_uploadLimit > 0 && bytes > m_uploadLimit) {
        // Size is judged first: with a limit of 1000, an upload of 1200 bytes is too large even if
        // its totals are wrong as well.
        status = DeviceProtocol::UploadTooLarge;
    } else if (bytes != upload.announcedBytes || upload.records.size() != upload.announcedRecords) {
        // Both totals must match the announcement: two records of 500 bytes fail against 1000
        // bytes in 3 records.
        status = DeviceProtocol::UploadFailed;
        text = QStringLiteral("incomplete upload");
    }
    // A forced status replaces only a good result, so real failures keep their own status.
    if (status == DeviceProtocol::UploadOk && m_forcedStatus != DeviceProtocol::UploadOk) {
        status = m_forcedStatus;
        text = m_forcedText;
    }
    upload.finished = status == DeviceProtocol::UploadOk;
    // Storing comes before the answer, so the new pictures are in place when the client hears of
    // success.
    if (upload.finished && upload.kind == DeviceProtocol::PictureUpload)
        storeUpload(upload);
    if (m_answerUploads)
        send(DeviceProtocol::uploadResultMessage(status, text));
    Q_EMIT uploadEnded(upload.kind, upload.finished);
}

// Sorts the records by type into the logo, animation and screensaver. What the upload does not
// contain keeps its earlier pictures, and other types are skipped.
void VirtualKeypad::storeUpload(const Upload& upload)
{
    namespace T = ImageStructType;
    // A display keypad plays its animation block in its animation mode; the other keypads start with theirs.
    const bool displayKeypad = m_model && m_model->family == QLatin1String("display");
    // The map orders frames by location, so frames sent as 3, 1, 2 play as 1, 2, 3. Of two with
    // the same location, the later one stays.
    QMap<int, ImageStruct> logoFrames;
    for (const ImageStruct& record : upload.records) {
        switch (record.type) {
        case T::StillLogo:
            m_bootLogo = {record};
            break;
        case T::AnimationBlock:
            if (displayKeypad)
                m_animation = record.data;
            else
                m_bootLogo = {record};
            break;
        case T::AnimationFrame:
            logoFrames.insert(record.location, record);
            break;
        case T::Screensaver:
            if (record.location >= 1 && record.location <= ScreensaverPositions)
                m_screensavers.insert(record.location, record.data);
            else
                m_decodeErrors.append(QStringLiteral("screensaver position %1").arg(record.location));
            break;
        default:
            break;
        }
    }
    // Done after the loop, so separate frames win over a still logo or block in the same upload,
    // whatever the order of the records.
    if (!logoFrames.isEmpty())
        m_bootLogo = logoFrames.values();
    Q_EMIT displayChanged();
}

// m_bootLogo holds either one animation block, which unpacks into its frames, or pictures that
// give one frame each.
QList<QImage> VirtualKeypad::bootLogo() const
{
    if (m_bootLogo.size() == 1 && m_bootLogo.constFirst().type == ImageStructType::AnimationBlock)
        return DataFormatConversion::binToFrames(m_bootLogo.constFirst().data);
    QList<QImage> frames;
    for (const ImageStruct& record : m_bootLogo)
        frames.append(DataFormatConversion::binToImage(record.data));
    return frames;
}

QImage VirtualKeypad::screensaver(int position) const
{
    return m_screensavers.contains(position) ? DataFormatConversion::binToImage(m_screensavers.value(position))
                                             : QImage();
}

QList<QImage> VirtualKeypad::animation() const
{
    return DataFormatConversion::binToFrames(m_animation);
}

// Raises the flag and has the display redrawn; the connection and all other state stay. Nothing
// here times the logo, so the caller must call endBootLogo.
void VirtualKeypad::restart()
{
    m_showingBootLogo = true;
    Q_EMIT displayChanged();
}

void VirtualKeypad::endBootLogo()
{
    // Without this check, a late or repeated call would make the window start its animation again
    // from the first frame.
    if (!m_showingBootLogo)
        return;
    m_showingBootLogo = false;
    Q_EMIT displayChanged();
}

// A message can be encoded as several reports, written in order. True means that a client was
// there, not that it received them.
bool VirtualKeypad::send(const DeviceMessage& message)
{
    if (!m_client)
        return false;
    for (const QByteArray& report : DeviceProtocol::encode(message))
        m_client->write(report);
    m_client->flush();
    return true;
}

// Negative when there is no model, no tile at the location, or a tile without a code; callers test
// the sign.
int VirtualKeypad::keyCode(int location) const
{
    if (!m_model)
        return -1;
    const ModelCatalogue::Tile* tile = m_model->tileAtLocation(location);
    return tile ? tile->code : -1;
}

bool VirtualKeypad::pressKey(int location)
{
    const int code = keyCode(location);
    return code >= 0 && sendKeyReport(code, 1);
}

// Where no release is reported, nothing is sent and the result tells whether a client is
// connected, so clickKey still succeeds.
bool VirtualKeypad::releaseKey(int location)
{
    const int code = keyCode(location);
    if (code < 0)
        return false;
    // A code of 0 or more came from this same lookup, so neither the model nor the tile is null
    // here. Tiles of a controller other than "Keypad" send no release in any family.
    const ModelCatalogue::Tile* tile = m_model->tileAtLocation(location);
    if (!familyReportsReleases(m_model->family) || tile->controller != QLatin1String("Keypad"))
        return isConnected();
    return sendKeyReport(code, 0);
}

bool VirtualKeypad::clickKey(int location)
{
    return pressKey(location) && releaseKey(location);
}

bool VirtualKeypad::pressKnob(int location)
{
    if (!m_model || !m_model->knobs.contains(location))
        return false;
    return sendKeyReport(m_model->knobs.value(location).press, 1);
}

bool VirtualKeypad::releaseKnob(int location)
{
    if (!m_model || !m_model->knobs.contains(location))
        return false;
    if (!familyReportsKnobRelease(m_model->family))
        return isConnected();
    return sendKeyReport(m_model->knobs.value(location).press, 0);
}

bool VirtualKeypad::turnKnob(int location, bool clockwise)
{
    if (!m_model || !m_model->knobs.contains(location))
        return false;
    const ModelCatalogue::KnobCodes codes = m_model->knobs.value(location);
    // Each direction has its own code, and a turn is one report of state 1 with no release after
    // it.
    return sendKeyReport(clockwise ? codes.clockwise : codes.counterClockwise, 1);
}

bool VirtualKeypad::swipeTouchStrip(bool towardsRight)
{
    if (!m_model || m_model->touchStrip.size() != 2)
        return false;
    // The first code is the swipe to the left, the second the swipe to the right.
    return sendKeyReport(m_model->touchStrip.at(towardsRight ? 1 : 0), 1);
}

bool VirtualKeypad::pressSceneKey(int index)
{
    if (!m_model || index < 0 || index >= m_model->sceneKeys.size())
        return false;
    const int code = m_model->sceneKeys.at(index);
    if (!sendKeyReport(code, 1))
        return false;
    // The release follows at once, as a scene key is one whole click. Families without this
    // release succeed on the press alone.
    return !familyReportsKnobRelease(m_model->family) || sendKeyReport(code, 0);
}

bool VirtualKeypad::reportMode(char mode)
{
    // The range check keeps the index below within the three codes: '1' gives 0 and '3' gives 2.
    if (!m_model || mode < '1' || mode > '3' || m_model->modeKeys.size() != 3)
        return false;
    // The mode changes even when no client is there for the report, and a later InfoRequest
    // returns it.
    m_mode = mode;
    return sendKeyReport(m_model->modeKeys.at(mode - '1'), 1);
}

bool VirtualKeypad::sendKeyReport(int code, int state)
{
    if (code < 0)
        return false;
    return send(DeviceProtocol::keyEventMessage(code, state));
}

bool VirtualKeypad::requestRefresh()
{
    DeviceMessage message;
    message.command = DeviceProtocol::RefreshRequest;
    return send(message);
}

// Writes the bytes as given, without DeviceProtocol::encode, so the framing is up to the caller.
bool VirtualKeypad::sendRawBytes(const QByteArray& bytes)
{
    if (!m_client)
        return false;
    m_client->write(bytes);
    m_client->flush();
    return true;
}

// Prefers the edition's default device. If that is not in the catalogue or has no USB ids, start
// would refuse it, so the catalogue's own choice is used.
QString VirtualKeypad::defaultModel()
{
    const ModelCatalogue& catalogue = ModelCatalogue::instance();
    const QString editionModel
        = VTCoreConfiguration::getDeviceByDeviceInfoName(VTCoreConfiguration::getSupportedDefaultDevice());
    const ModelCatalogue::Model* model = catalogue.model(editionModel);
    return model && model->hasUsbIds() ? editionModel : catalogue.virtualKeypadModel();
}
