/*
 * Runs one keypad session from its owner's side: commands become jobs in a queue shared with a
 * DeviceIoThread, and the writer's reports come back as queued calls that turn into this object's
 * signals. A session begins in open(), which builds transport, queue and thread and publishes them
 * only after the device has opened, and it finishes in endSession(), for a requested close and for
 * a loss alike. In between, commands that send something meet in submit(), which checks, pushes
 * and wakes the thread under m_commandMutex. A session number raised at each attempt to open lets
 * reports of an earlier session be told apart and dropped.
 */
#include "platform/device/vtdevice.h"

#include "platform/device/deviceiothread.h"
#include "platform/device/deviceprotocol.h"
#include "platform/device/devicewritequeue.h"
#include "platform/device/devicewriter.h"
#include "platform/device/hidtransport.h"
#include "platform/device/systemscreensaverwatch.h"
#include "platform/device/virtualtransport.h"

#include <QDebug>
#include <QMutexLocker>

#include <hidapi/hidapi.h>

#include <climits>

namespace {

// Both ids are written in lower-case hexadecimal, padded to four digits: vendor 1234 and product
// 86 give "04d2:0056".
QString idText(int vendorId, int productId)
{
    return QStringLiteral("%1:%2").arg(vendorId, 4, 16, QLatin1Char('0')).arg(productId, 4, 16, QLatin1Char('0'));
}

// Two bytes for each key, in list order: the key code, then 1 for a modifier or 0 for a plain key.
// The pairs (0xE0, true) and (0x04, false) become E0 01 04 00. An empty list gives an empty
// payload, and the command is still queued.
QByteArray keyboardPayload(const QList<std::pair<unsigned char, bool>>& keys)
{
    QByteArray payload;
    payload.reserve(keys.size() * 2);
    for (const auto& key : keys) {
        payload.append(static_cast<char>(key.first));
        payload.append(key.second ? '\1' : '\0');
    }
    return payload;
}

} // namespace

const QString VTDevice::UploadDeviceLost = QStringLiteral("device lost during the upload");
const QString VTDevice::UploadNotAnswered = QStringLiteral("no answer from the device");
const QString VTDevice::ConnectionLost = QStringLiteral("device connection lost");

VTDevice::VTDevice(LanguageUtilities* languageUtilities, QObject* parent)
    : QObject(parent)
    , m_languageUtilities(languageUtilities)
{
    // One countdown sends one screen-off command. A repeating timer would queue another after
    // every interval while the screen is already dark.
    m_screenOffTimer.setSingleShot(true);
    connect(&m_screenOffTimer, &QTimer::timeout, this, &VTDevice::onScreenOffTimeout);
}

VTDevice::~VTDevice()
{
    // The thread is moved out under the lock but joined after it is released. A command from
    // another thread then finds m_open false and returns at once, instead of being held up for the
    // whole wait.
    std::unique_ptr<DeviceIoThread> thread;
    {
        QMutexLocker locker(&m_commandMutex);
        m_open = false;
        thread = std::move(m_thread);
        // After a close the queue holds only the closing commands, which the closing thread still sends.
        if (thread && m_queue)
            m_queue->clear();
    }
    if (thread) {
        thread->requestClose();
        thread->wait();
    }
}

void VTDevice::setSoftwareUUID(const QString& softwareUUID)
{
    m_softwareUUID = softwareUUID;
}

void VTDevice::setCurrentDeviceUUID(const QString& modelKey)
{
    m_modelKey = modelKey;
}

QList<QJsonObject> VTDevice::getAllConnectedDevices(const DeviceDiscovery::SupportPredicate& isSupported)
{
    QList<QJsonObject> result;
    const QList<DeviceDiscovery::AttachedDevice> devices = DeviceDiscovery::attachedDevices(isSupported);
    for (const DeviceDiscovery::AttachedDevice& device : devices) {
        result.append(QJsonObject {{QStringLiteral("VID"), device.vendorId}, {QStringLiteral("PID"), device.productId},
            {QStringLiteral("SerialNumber"), device.serialNumber}});
    }
    return result;
}

void VTDevice::debugHidDeviceInformation(int vendorId, int productId)
{
    DeviceDiscovery::AttachedDevice virtualDevice;
    if (DeviceDiscovery::findVirtualDevice(vendorId, productId, QString(), &virtualDevice))
        qInfo().noquote() << "virtual keypad" << idText(vendorId, productId) << virtualDevice.path;
    // The range is checked before the casts below narrow the ids to 16 bits: 0x10001 would
    // otherwise turn into 1 and list a different device.
    if (!HidTransport::ensureHidApi() || vendorId < 0 || vendorId > 0xFFFF || productId < 0 || productId > 0xFFFF)
        return;
    // hidapi takes 0 as "any" for either id. It can list one device several times, once for each
    // interface or usage, which is why path, usage and interface are printed for each entry.
    hid_device_info* list
        = hid_enumerate(static_cast<unsigned short>(vendorId), static_cast<unsigned short>(productId));
    for (hid_device_info* info = list; info; info = info->next) {
        qInfo().noquote() << "HID" << idText(vendorId, productId) << QString::fromLocal8Bit(info->path) << "serial"
                          << (info->serial_number ? QString::fromWCharArray(info->serial_number) : QString())
                          << "usage page" << Qt::hex << info->usage_page << "usage" << info->usage << Qt::dec
                          << "interface" << info->interface_number;
    }
    hid_free_enumeration(list);
}

void VTDevice::openHidDevice(int vendorId, int productId, const QString& serialNumber, int usagePage, int usage)
{
    open(vendorId, productId, serialNumber, usagePage, usage);
}

bool VTDevice::openHidDevice(int vendorId, int productId, const QString& serialNumber)
{
    return open(vendorId, productId, serialNumber, -1, -1);
}

bool VTDevice::open(int vendorId, int productId, const QString& serialNumber, int usagePage, int usage)
{
    // An open session is kept whatever ids are passed in, so switching to another device needs a
    // close first.
    if (m_open)
        return true;
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
    // A close still under way ends (bounded by the writer's close timeout) before the device opens again.
    m_closingThread.reset();

    // The factory is handed to the thread object and outlives this block, so both lambdas capture
    // copies. A virtual keypad is addressed by its path and has no use for usagePage and usage,
    // which matter to the HID transport alone.
    DeviceIoThread::TransportFactory factory;
    DeviceDiscovery::AttachedDevice virtualDevice;
    if (DeviceDiscovery::findVirtualDevice(vendorId, productId, serialNumber, &virtualDevice)) {
        factory = [virtualDevice]() -> std::unique_ptr<DeviceTransport> {
            return std::make_unique<VirtualTransport>(virtualDevice.path, virtualDevice.serialNumber);
        };
    } else {
        factory = [=]() -> std::unique_ptr<DeviceTransport> {
            return std::make_unique<HidTransport>(vendorId, productId, serialNumber, usagePage, usage);
        };
    }

    auto queue = std::make_shared<DeviceWriteQueue>();
    // The information request goes in before the thread starts and before the queue is published,
    // so it stands ahead of any command a caller can send.
    queue->push(WriteJob {{ImageStruct {ImageStructType::InfoRequestCommand}}});
    // Raised before the thread exists because the writer's connections capture it. A failed
    // attempt uses up its number too: if attempt 4 fails and attempt 5 opens, whatever 4 still
    // reports no longer matches.
    const quint64 session = ++m_session;
    // m_brightnessPercent keeps the value of the previous session until the device reports its
    // own; this flag tells the two cases apart.
    m_brightnessReported = false;
    auto thread = std::make_unique<DeviceIoThread>(
        std::move(factory), [this, session](DeviceWriter* writer) { connectWriter(writer, session); }, queue);

    QString error;
    QString openedSerial;
    // Nothing has been published yet, so on failure the new thread and queue simply go away:
    // m_open stays false and the ids, serial number and firmware text of the previous session
    // remain readable.
    if (!thread->startAndOpen(&error, &openedSerial)) {
        thread->wait();
        log(QStringLiteral("打开设备失败 %1 %2: %3").arg(idText(vendorId, productId), serialNumber, error), true);
        return false;
    }

    m_vendorId = vendorId;
    m_productId = productId;
    // The serial number found while opening wins over the one asked for. If both are empty, the
    // first information report fills it in.
    m_serialNumber = openedSerial.isEmpty() ? serialNumber : openedSerial;
    m_firmwareVersion.clear();
    m_screenOff = false;
    m_activeUploads = 0;
    m_sessionReported = false;
    {
        // Queue, thread and flag change together under the lock, so a command from another thread
        // sees either no session or a complete one. Reports the writer has already sent are
        // waiting in this thread's event queue and are handled after open() returns, when m_open
        // is true.
        QMutexLocker locker(&m_commandMutex);
        m_queue = std::move(queue);
        m_thread = std::move(thread);
        m_open = true;
    }
    // Only a real countdown starts here; 0 and FollowSystemScreenOff are not positive. QTimer
    // takes an int, so a longer time is cut: 3000000000 ms becomes 2147483647 ms, just under 25
    // days.
    if (m_screenOffMs > 0)
        m_screenOffTimer.start(static_cast<int>(qMin<long long>(m_screenOffMs, INT_MAX)));
    log(QStringLiteral("device %1 %2 opened (%3)").arg(idText(vendorId, productId), m_serialNumber, m_modelKey), false);
    return true;
}

void VTDevice::connectWriter(DeviceWriter* writer, quint64 session)
{
    // Runs on the write thread; every connection below is queued to this object's thread, and a report of an
    // earlier session that arrives late is dropped.
    auto current = [this, session] { return session == m_session && m_open; };
    writer->setAcknowledgeTimeout(m_uploadAnswerTimeoutMs);
    // The session test runs when a report is delivered, not when it is sent, and on the thread
    // that opens and ends sessions. m_session therefore needs no lock, and a report overtaken by a
    // close is still caught.
    connect(writer, &DeviceWriter::started, this, [this, current] {
        if (current())
            Q_EMIT sigWriteThreadHasStarted();
    });
    connect(writer, &DeviceWriter::informationReceived, this,
        [this, current](
            int brightnessPercent, int, const QString& firmwareVersion, const QString& serialNumber, quint32) {
            if (!current())
                return;
            // The device's own figure replaces the local one, including steps made since opening.
            // Steps that follow are counted from this value.
            m_brightnessPercent = brightnessPercent;
            m_brightnessReported = true;
            m_firmwareVersion = firmwareVersion;
            if (m_serialNumber.isEmpty())
                m_serialNumber = serialNumber;
            Q_EMIT sigBrightnessReported(brightnessPercent);
        });
    connect(writer, &DeviceWriter::keyEvent, this, [this, current](int code, int state) {
        if (current())
            onDeviceKey(code, state);
    });
    connect(writer, &DeviceWriter::refreshRequested, this, [this, current] {
        if (current())
            Q_EMIT sigRefreshDisplay();
    });
    connect(writer, &DeviceWriter::uploadStarted, this, [this, current](int kind, qint64 totalBytes, int) {
        if (!current())
            return;
        // endSession() reads this count to decide whether a loss must also be reported as a failed
        // upload.
        ++m_activeUploads;
        // A settings upload is counted in records; the caller sets that maximum itself.
        if (kind == DeviceProtocol::PictureUpload)
            Q_EMIT sigSetUploadProgressMaxSize(static_cast<int>(qMin<qint64>(totalBytes, INT_MAX)));
    });
    connect(writer, &DeviceWriter::uploadProgress, this, [this, current](int, qint64 value) {
        if (current())
            Q_EMIT sigUpdateLogoUploadProgress(static_cast<int>(qMin<qint64>(value, INT_MAX)));
    });
    connect(writer, &DeviceWriter::uploadFinished, this, [this, current](int, int status, const QString& text) {
        if (!current())
            return;
        // cancelUpload() sets the count to 0 while the end of a cancelled upload may still be on
        // its way, so without the floor the count could drop to -1 and hide the next running
        // upload.
        m_activeUploads = qMax(0, m_activeUploads - 1);
        if (status == DeviceProtocol::UploadOk) {
            Q_EMIT sigLogoUploaded();
        } else if (status == DeviceProtocol::UploadTooLarge) {
            log(QStringLiteral("the device refused an upload as too large"), true);
            Q_EMIT sigExceededLogoSizeLimit();
        } else {
            log(QStringLiteral("upload failed: %1").arg(text), true);
            Q_EMIT sigLogoUploadError(text);
        }
    });
    // Counts as the end of an upload just like uploadFinished. The device gave no words of its own
    // here, so the fixed reason is sent.
    connect(writer, &DeviceWriter::uploadUnanswered, this, [this, current](int) {
        if (!current())
            return;
        m_activeUploads = qMax(0, m_activeUploads - 1);
        log(QStringLiteral("upload failed: %1").arg(UploadNotAnswered), true);
        Q_EMIT sigLogoUploadError(UploadNotAnswered);
    });
    connect(writer, &DeviceWriter::uploadTooLarge, this, [this, current](int, qint64) {
        if (current())
            Q_EMIT sigExceededLogoSizeLimit();
    });
    connect(writer, &DeviceWriter::logLine, this, [this, current](const QString& text, bool warning) {
        if (current())
            log(text, warning);
    });
    // endSession() joins the write thread, so it must not run on it: called directly from the
    // writer, the thread would be waiting for itself.
    connect(writer, &DeviceWriter::lost, this, [this, current](const QString& reason) {
        if (current())
            endSession(reason, true);
    });
}

void VTDevice::closeHidDevice()
{
    if (!m_thread)
        return;
    endSession(QStringLiteral("closed"), false);
}

void VTDevice::endSession(const QString& reason, bool lost)
{
    // A session ends once. If a close and a loss report meet, the second returns here, before it
    // can use the thread pointer that the first has already moved away. The flag starts out true,
    // so nothing can be ended before the first open.
    if (m_sessionReported)
        return;
    m_sessionReported = true;
    m_screenOffTimer.stop();
    // Remembered before the count is cleared, because the loss branch below still needs the
    // answer.
    const bool uploadWasRunning = m_activeUploads > 0;
    m_activeUploads = 0;
    std::unique_ptr<DeviceIoThread> thread;
    {
        // Clearing m_open and trimming the queue share one lock, so no command can slip in behind
        // the trimming. After a loss nothing can be delivered and the queue is emptied; on a
        // requested close the closing commands stay, so a disconnect command queued just before is
        // not thrown away with the rest.
        QMutexLocker locker(&m_commandMutex);
        m_open = false;
        thread = std::move(m_thread);
        if (lost)
            m_queue->clear();
        else
            m_queue->keepOnlyClosingCommands();
    }
    if (lost) {
        thread->quit();
        thread->wait();
    } else {
        // The last commands leave on the write thread while the caller goes on; the thread is joined when it ends.
        thread->requestClose();
        m_closingThread = std::move(thread);
        DeviceIoThread* closing = m_closingThread.get();
        // This call arrives through the event loop and may be late: by then open() may have
        // released the thread, or a later close may have stored another one. The captured pointer
        // is only compared, never followed, so a stale one does no harm.
        connect(closing, &QThread::finished, this, [this, closing] {
            if (m_closingThread.get() == closing)
                m_closingThread.reset();
        });
    }

    // State is already settled when these signals go out, so a slot that asks isHidDeviceOpen()
    // gets false. The upload error comes before the general notice, and the closed signal comes
    // last. Direct emission re-enters no caller, since a loss itself arrives as a queued call.
    if (lost) {
        log(QStringLiteral("设备连接已断开 %1 %2: %3").arg(idText(m_vendorId, m_productId), m_serialNumber, reason),
            true);
        if (uploadWasRunning)
            Q_EMIT sigLogoUploadError(UploadDeviceLost);
        Q_EMIT sigSoftwareNotification(this, ConnectionLost);
        Q_EMIT sigClosedHidDeviceConnection(reason);
        return;
    }
    log(QStringLiteral("device %1 %2 closed").arg(idText(m_vendorId, m_productId), m_serialNumber), false);
    // Reported after the caller's close has returned, like a loss, so no caller is re-entered.
    const quint64 session = m_session;
    // If the caller opens again before the event loop runs, the report is dropped: closing session
    // 3 and opening session 4 leaves the lambda comparing 3 with 4. Listeners are then not told
    // "closed" about a device that is open again.
    QMetaObject::invokeMethod(
        this,
        [this, session, reason] {
            if (session == m_session)
                Q_EMIT sigClosedHidDeviceConnection(reason);
        },
        Qt::QueuedConnection);
}

void VTDevice::sendDisconnectCommand()
{
    enqueueCommand(ImageStructType::DisconnectCommand);
}

void VTDevice::sendScreenOffPack()
{
    // The flag is set only while a session is open, because otherwise the command was dropped and
    // the screen never went dark. Waking clears it in either case.
    enqueueCommand(ImageStructType::ScreenOffCommand);
    if (m_open)
        m_screenOff = true;
}

void VTDevice::sendWakeUpScreenPack()
{
    enqueueCommand(ImageStructType::WakeUpCommand);
    m_screenOff = false;
}

void VTDevice::appendSendData(const ImageStruct& record, bool isUpload)
{
    appendSendData(QList<ImageStruct> {record}, isUpload);
}

// Three records with isUpload make one job with one upload number; without it they make three
// unnumbered jobs. Those are still handed over in a single submit(), so a command from another
// thread cannot be pushed between them.
void VTDevice::appendSendData(const QList<ImageStruct>& records, bool isUpload)
{
    if (records.isEmpty())
        return;
    bool queued = false;
    if (isUpload) {
        queued = submit({WriteJob {records}}, DeviceProtocol::PictureUpload);
    } else {
        QList<WriteJob> jobs;
        jobs.reserve(records.size());
        for (const ImageStruct& record : records)
            jobs.append(WriteJob {{record}});
        queued = submit(jobs, 0);
    }
    if (!queued)
        qDebug() << "device closed; dropped" << records.size() << "records";
}

ImageStruct VTDevice::getFinishCommand() const
{
    return ImageStruct {ImageStructType::FinishCommand};
}

void VTDevice::addFinishCommand()
{
    enqueue(getFinishCommand());
}

void VTDevice::addClearAllCommand()
{
    enqueueCommand(ImageStructType::ClearAllCommand);
}

void VTDevice::addClearCommand(unsigned char location)
{
    ImageStruct record {ImageStructType::ClearCommand};
    record.location = location;
    enqueue(record);
}

void VTDevice::clearAllData()
{
    QMutexLocker locker(&m_commandMutex);
    // The queue is null only before the first successful open. It is kept after a close, so this
    // may also run on the queue of a finished session.
    if (!m_queue)
        return;
    const int dropped = m_queue->dropKeyData();
    if (dropped > 0)
        qDebug() << "dropped" << dropped << "pending key records";
}

void VTDevice::addModeChangedCommand(char mode)
{
    // Where char is signed, a mode of 0xFF would reach the int argument as -1; the cast keeps it
    // at 255.
    enqueueCommand(ImageStructType::ModeCommand, static_cast<unsigned char>(mode));
}

void VTDevice::sendChangeDirectionCommand(int first, int second)
{
    enqueueCommand(ImageStructType::DirectionCommand, first, second);
}

void VTDevice::increaseBrightness(unsigned step)
{
    // The step is limited before it becomes an int, so even 4294967295 counts as 100 and cannot
    // turn negative. From 95, a step of 10 sends 100. The last argument 0 means the device does
    // not store the value.
    enqueueCommand(ImageStructType::BrightnessCommand, adjustBrightness(static_cast<int>(qMin(step, 100u))), 0);
}

void VTDevice::decreaseBrightness(unsigned step)
{
    enqueueCommand(ImageStructType::BrightnessCommand, adjustBrightness(-static_cast<int>(qMin(step, 100u))), 0);
}

void VTDevice::addAdjustBrightnessPack(int brightnessPercent, bool keep)
{
    const int percent = qBound(0, brightnessPercent, 100);
    // Stored whether or not the command can be sent, so with a closed device the next step still
    // counts from this value.
    m_brightnessPercent = percent;
    enqueueCommand(ImageStructType::BrightnessCommand, percent, keep ? 1 : 0);
}

// The special values are tested first because two of them are negative: -1 and
// FollowSystemScreenOff would otherwise be caught by the test that ignores negative times. -1
// leaves the setting as it is and has no effect when the mode is not a countdown or no device is
// open.
void VTDevice::resetScreenOffTimer(long long milliseconds)
{
    if (milliseconds == -1) {
        if (m_screenOffMs > 0 && m_open)
            m_screenOffTimer.start(static_cast<int>(qMin<long long>(m_screenOffMs, INT_MAX)));
        return;
    }
    if (milliseconds == 0 || milliseconds == FollowSystemScreenOff) {
        m_screenOffMs = milliseconds;
        m_screenOffTimer.stop();
        // The watch is made on first use, belongs to this object and stays when the mode changes.
        // Its handler therefore checks the mode each time, so a screen saver has no effect once a
        // countdown or 0 has been chosen.
        if (milliseconds == FollowSystemScreenOff && !m_screenSaverWatch) {
            m_screenSaverWatch = new SystemScreenSaverWatch(QDBusConnection::sessionBus(), this);
            connect(m_screenSaverWatch, &SystemScreenSaverWatch::activeChanged, this, [this](bool active) {
                if (m_screenOffMs != FollowSystemScreenOff || !m_open)
                    return;
                if (active)
                    sendScreenOffPack();
                else
                    sendWakeUpScreenPack();
            });
        }
        return;
    }
    // A rejected value leaves the earlier setting and a running countdown untouched.
    if (milliseconds < 0) {
        log(QStringLiteral("screen-off time %1 ms ignored").arg(milliseconds), true);
        return;
    }
    // Kept even without a device; open() starts the countdown from it.
    m_screenOffMs = milliseconds;
    if (m_open)
        m_screenOffTimer.start(static_cast<int>(qMin<long long>(m_screenOffMs, INT_MAX)));
}

void VTDevice::addKeyboardDownCommand(const QList<std::pair<unsigned char, bool>>& keys)
{
    enqueueCommand(ImageStructType::KeyboardDownCommand, 0, 0, keyboardPayload(keys));
}

void VTDevice::addKeyboardUpCommand(const QList<std::pair<unsigned char, bool>>& keys)
{
    enqueueCommand(ImageStructType::KeyboardUpCommand, 0, 0, keyboardPayload(keys));
}

void VTDevice::addLampControlCommand(const QString& command, bool fromKey)
{
    // LampText marks the payload as UTF-8 text. The overload below leaves that flag out and sends
    // the bytes as given, with the caller flag set in the same way.
    enqueueCommand(ImageStructType::LampCommand,
        DeviceProtocol::LampText | (fromKey ? DeviceProtocol::LampCallerFlag : 0), 0, command.toUtf8());
}

void VTDevice::addLampControlCommand(const QList<unsigned char>& command, bool fromKey)
{
    QByteArray bytes;
    bytes.reserve(command.size());
    for (unsigned char byte : command)
        bytes.append(static_cast<char>(byte));
    enqueueCommand(ImageStructType::LampCommand, fromKey ? DeviceProtocol::LampCallerFlag : 0, 0, bytes);
}

// The whole list is one job, numbered in the same sequence as picture uploads, so cancelUpload()
// covers both kinds.
void VTDevice::insertSettings(const QList<ImageStruct>& records)
{
    if (records.isEmpty())
        return;
    if (!submit({WriteJob {records}}, DeviceProtocol::SettingsUpload))
        log(QStringLiteral("settings upload dropped: the device is not open"), true);
}

ImageStruct VTDevice::getUploadFinishedCommand() const
{
    return ImageStruct {ImageStructType::UploadFinishedCommand};
}

void VTDevice::cancelUpload()
{
    // Numbers start at 1, so this covers every upload handed over so far.
    cancelUpload(1);
}

// Cancels the range from fromUploadId to the last number given out. If a window's upload got
// number 6 and 7 is waiting, cancelUpload(6) covers 6 and 7 and leaves 5 alone, while 8 returns
// false. The lock is held through schedulePump() so that another thread cannot send in between,
// and the pump wakes the write thread to act on the cancellation.
bool VTDevice::cancelUpload(quint64 fromUploadId)
{
    QMutexLocker locker(&m_commandMutex);
    const quint64 last = m_lastUploadId.load();
    if (!m_open || !m_thread || fromUploadId > last)
        return false;
    m_queue->cancelUploads(fromUploadId, last);
    m_activeUploads = 0;
    m_thread->schedulePump();
    return true;
}

void VTDevice::updateUploadLogoState(bool uploading, bool showLogo)
{
    enqueueCommand(ImageStructType::LogoStateCommand, uploading ? 1 : 0, showLogo ? 1 : 0);
}

void VTDevice::enqueue(const ImageStruct& record)
{
    if (!submit({WriteJob {{record}}}, 0))
        qDebug() << "device closed; dropped a record of type" << record.type;
}

// The check, the numbering and the push share one lock. Upload numbers therefore rise in queue
// order, and the thread cannot be taken away between the check and schedulePump(). Kind 0 leaves
// the jobs without a number; otherwise each job is an upload of its own, which is why callers put
// a whole upload into one job.
bool VTDevice::submit(QList<WriteJob> jobs, int uploadKind)
{
    QMutexLocker locker(&m_commandMutex);
    if (!m_open || !m_thread)
        return false;
    for (WriteJob& job : jobs) {
        if (uploadKind != 0) {
            job.uploadKind = uploadKind;
            job.batchId = ++m_lastUploadId;
        }
    }
    m_queue->push(jobs);
    m_thread->schedulePump();
    return true;
}

int VTDevice::adjustBrightness(int delta)
{
    int current = m_brightnessPercent.load();
    int next;
    do {
        // If another thread changed the value meanwhile, the exchange fails, puts the newer value
        // into current, and the sum is made again. Two threads each adding 10 to 50 thus end at
        // 70, not both at 60.
        next = qBound(0, current + delta, 100);
    } while (!m_brightnessPercent.compare_exchange_weak(current, next));
    return next;
}

void VTDevice::enqueueCommand(int type, int argument1, int argument2, const QByteArray& data)
{
    ImageStruct record {type, argument1, argument2};
    record.data = data;
    enqueue(record);
}

void VTDevice::log(const QString& text, bool warning)
{
    if (warning)
        qWarning().noquote() << text;
    else
        qInfo().noquote() << text;
    Q_EMIT sigPrintLog(text);
}

void VTDevice::onScreenOffTimeout()
{
    if (!m_open)
        return;
    sendScreenOffPack();
}

void VTDevice::onDeviceKey(int code, int state)
{
    // A touched keypad is in use: its countdown starts again and a dark screen lights up.
    if (m_screenOffMs > 0)
        m_screenOffTimer.start(static_cast<int>(qMin<long long>(m_screenOffMs, INT_MAX)));
    // Applies in every screen-off mode, also when the screen was darkened by the desktop's screen
    // saver. The wake-up is queued before the key is announced, so it precedes whatever commands
    // the key's handlers send in response.
    if (m_screenOff)
        sendWakeUpScreenPack();
    Q_EMIT sigHandleKeyEvents(code, state);
}
