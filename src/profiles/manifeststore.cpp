#include "profiles/manifeststore.h"

#include "appcore/packageenvelope.h"
#include "platform/files/atomicfile.h"
#include "platform/files/storagefailure.h"
#include "profiles/actionpasswordstore.h"
#include "profiles/manifestactions.h"
#include "profiles/profilefiles.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>

#include <cstring>

using namespace ProfileFiles;

namespace {

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QString error;
    if (!AtomicFile::write(path, bytes, &error)) {
        if (!StorageFailure::report(path, QStringLiteral("the scene file ") + path))
            qCritical().noquote() << "无法写入文件：" + path << error;
        return false;
    }
    return true;
}

// The whole of an open file in one read of the size it has, into bytes (whose memory is used again where it is large
// enough): readAll grows its buffer past the end and shrinks it again, two copies of every manifest read at start. A
// file that grew meanwhile is read to its end all the same. False, with bytes empty, when the file cannot be read.
bool readWholeInto(QFile& file, QByteArray& bytes)
{
    const qint64 expected = file.size();
    bytes.resize(expected + 1);
    const qint64 read = file.read(bytes.data(), expected + 1);
    if (read < 0) {
        bytes.resize(0);
        return false;
    }
    bytes.resize(read);
    if (read > expected)
        bytes += file.readAll();
    return true;
}

// What the read buffer keeps for the next manifest: about ten times an ordinary one.
constexpr qsizetype kLargestKeptBuffer = 512 * 1024;

// Every manifest read at start passes through here, one after the other: read into one buffer of this thread's
// instead of a new block of the file's size each, which the heap handed out and took back thousands of times between
// the blocks the loaded scenes keep.
QByteArray& readBuffer()
{
    thread_local QByteArray buffer;
    return buffer;
}

// A manifest of unusual size does not stay held by the thread.
void releaseLargeReadBuffer()
{
    if (readBuffer().capacity() > kLargestKeptBuffer)
        readBuffer() = QByteArray();
}

// Reads a page manifest into bytes and, when it may be parsed later, puts the identifiers it names into found, each
// followed by a line break.
bool scanForDeferral(QFile& file, QByteArray& bytes, QByteArray& found)
{
    if (!readWholeInto(file, bytes))
        return false;
    // The C library's substring search is several times faster than QByteArray's over these tens of kilobytes.
    const char* const end = bytes.constData() + bytes.size();
    const auto find = [end](const char* from, const char* needle, size_t length) -> const char* {
        return static_cast<const char*>(memmem(from, size_t(end - from), needle, length));
    };
    // Both password actions' UUIDs end in "system.password".
    static constexpr char kPassword[] = "system.password";
    if (find(bytes.constData(), kPassword, sizeof(kPassword) - 1))
        return false;
    static constexpr char kKey[] = "\"ActionID\"";
    found.resize(0);
    for (const char* at = find(bytes.constData(), kKey, sizeof(kKey) - 1); at; at = find(at, kKey, sizeof(kKey) - 1)) {
        at += sizeof(kKey) - 1;
        while (at < end && (*at == ' ' || *at == ':' || *at == '\n'))
            ++at;
        const char* close
            = at < end && *at == '"' ? static_cast<const char*>(memchr(at + 1, '"', size_t(end - at - 1))) : nullptr;
        // Anything but a plain string is left to the parser.
        if (!close)
            return false;
        const QByteArrayView id(at + 1, close - at - 1);
        if (id.contains('\\'))
            return false;
        found.append(id).append('\n');
        at = close + 1;
    }
    return true;
}

} // namespace

ManifestStore::ManifestStore(QObject* context, ActionPasswordReads::Answered passwordAnswered)
    : m_passwordStore(std::make_unique<ActionPasswordStore>())
    , m_passwords(*m_passwordStore, context, std::move(passwordAnswered))
{ }

ManifestStore::~ManifestStore() = default;

bool ManifestStore::isPasswordAction(const QString& uuid)
{
    return uuid == QLatin1String("com.corvel.vantor.system.password")
        || uuid == QLatin1String("com.corvel.vantor.hardware.system.password");
}

QJsonDocument ManifestStore::read(const QString& manifestPath, PasswordHandling passwords, bool* clearPasswordOnDisk)
{
    const QString folder = QFileInfo(manifestPath).absolutePath();
    const QString packagePath = joinPath(folder, kPackageFile);
    const QString plainPath = joinPath(folder, kManifestFile);
    QByteArray bytes;
    QString readPath;
    if (QFileInfo::exists(packagePath)) {
        readPath = packagePath;
        bytes = PackageEnvelope::readFile(packagePath);
        if (bytes.isEmpty()) {
            qCritical().noquote() << "无法打开文件：" + packagePath;
            return QJsonDocument();
        }
    } else {
        readPath = plainPath;
        QFile file(plainPath);
        if (!file.exists()) {
            qCritical().noquote() << "文件不存在：" + plainPath;
            return QJsonDocument();
        }
        if (!file.open(QIODevice::ReadOnly)) {
            qCritical().noquote() << "无法打开文件：" + plainPath;
            return QJsonDocument();
        }
        // The parser copies what it keeps: the bytes can stay in the read buffer.
        readWholeInto(file, readBuffer());
        bytes = QByteArray::fromRawData(readBuffer().constData(), readBuffer().size());
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    bytes = QByteArray();
    releaseLargeReadBuffer();
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCritical().noquote() << "配置文件格式错误：" + readPath << error.errorString();
        return QJsonDocument();
    }
    QJsonObject manifest = document.object();
    ManifestActions::forEach(
        manifest, [](QJsonObject& action) { return ManifestActions::migrateLegacyStates(action); });
    if (passwords == PasswordHandling::Reveal) {
        const bool clearPassword = revealPasswords(manifest);
        if (clearPasswordOnDisk)
            *clearPasswordOnDisk = clearPassword;
    }
    return QJsonDocument(manifest);
}

bool ManifestStore::write(const QString& manifestPath, const QJsonDocument& document, bool onlyWhenPasswordsStored)
{
    QJsonDocument toWrite = document;
    if (document.isObject()) {
        QJsonObject manifest = document.object();
        if (!protectPasswords(manifest) && onlyWhenPasswordsStored)
            return false;
        toWrite = QJsonDocument(manifest);
    }
    const QByteArray bytes = toWrite.toJson(QJsonDocument::Indented);

    QString packagePath;
    if (manifestPath.endsWith(kPackageSuffix)) {
        packagePath = manifestPath;
    } else if (QFileInfo(manifestPath).fileName() == kManifestFile) {
        // A scene kept in package form stays in it: a plain manifest beside the envelope would never be read.
        const QString sibling = joinPath(QFileInfo(manifestPath).absolutePath(), kPackageFile);
        if (QFileInfo::exists(sibling))
            packagePath = sibling;
    }
    if (packagePath.isEmpty())
        return writeFileAtomically(manifestPath, bytes);
    if (!PackageEnvelope::writeFile(packagePath, bytes)) {
        qCritical().noquote() << "无法打开文件：" + packagePath;
        return false;
    }
    return true;
}

namespace {

void setPastedText(QJsonObject& action, const QString& text)
{
    QJsonObject settings = action.value(QLatin1String("Settings")).toObject();
    settings.insert(QStringLiteral("pastedText"), text);
    action.insert(QStringLiteral("Settings"), settings);
}

QString pastedTextOf(const QJsonObject& action)
{
    return action.value(QLatin1String("Settings")).toObject().value(QLatin1String("pastedText")).toString();
}

} // namespace

bool ManifestStore::protectPasswords(QJsonObject& manifest)
{
    bool allStored = true;
    ManifestActions::forEach(manifest, [this, &allStored](QJsonObject& action) {
        if (!isPasswordAction(action.value(QLatin1String("UUID")).toString()))
            return false;
        const QString password = pastedTextOf(action);
        if (password.isEmpty())
            return false;
        const QString actionID = action.value(QLatin1String("ActionID")).toString();
        if (actionID.isEmpty()) {
            qCritical().noquote() << "密码动作没有标识，密码未保存";
            allStored = false;
        } else if (!m_passwords.isRemembered(actionID, password)) {
            if (m_passwordStore->writePassword(actionID, password)) {
                m_passwords.remember(actionID, password);
            } else {
                qCritical().noquote() << "无法把密码保存到钥匙串：" + actionID;
                allStored = false;
            }
        }
        setPastedText(action, QString());
        return true;
    });
    return allStored;
}

bool ManifestStore::revealPasswords(QJsonObject& manifest)
{
    bool clearPassword = false;
    ManifestActions::forEach(manifest, [this, &clearPassword](QJsonObject& action) {
        if (!isPasswordAction(action.value(QLatin1String("UUID")).toString()))
            return false;
        const QString actionID = action.value(QLatin1String("ActionID")).toString();
        // A password still in clear (an older profile) is kept as it is; the caller has it moved to the keychain.
        if (!pastedTextOf(action).isEmpty()) {
            clearPassword = true;
            return false;
        }
        if (actionID.isEmpty())
            return false;
        // One the keychain has not given yet comes later (see the class comment): the document goes on without it.
        QString password;
        if (m_passwords.find(actionID, password) != ActionPasswordReads::State::Known || password.isEmpty())
            return false;
        setPastedText(action, password);
        return true;
    });
    return clearPassword;
}

bool ManifestStore::canDeferReading(const QString& manifestPath, QByteArray& actionIDs)
{
    const QString folder = QFileInfo(manifestPath).absolutePath();
    if (QFileInfo::exists(joinPath(folder, kPackageFile)))
        return false;
    QFile file(joinPath(folder, kManifestFile));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The identifiers are gathered in a buffer of the thread's too, and copied at their size: the loaded scenes keep
    // them.
    thread_local QByteArray found;
    const bool deferred = scanForDeferral(file, readBuffer(), found);
    if (deferred)
        actionIDs = found.isEmpty() ? QByteArray() : QByteArray(found.constData(), found.size());
    releaseLargeReadBuffer();
    return deferred;
}

bool ManifestStore::hasPasswordAction(const QJsonObject& manifest)
{
    bool found = false;
    ManifestActions::forEachConst(manifest, [&found](const QJsonObject& action) {
        found = found || isPasswordAction(action.value(QLatin1String("UUID")).toString());
    });
    return found;
}

QStringList ManifestStore::passwordActionIDs(const QJsonObject& manifest)
{
    QStringList ids;
    ManifestActions::forEachConst(manifest, [&ids](const QJsonObject& action) {
        const QString actionID = action.value(QLatin1String("ActionID")).toString();
        if (isPasswordAction(action.value(QLatin1String("UUID")).toString()) && !actionID.isEmpty())
            ids.append(actionID);
    });
    return ids;
}

void ManifestStore::deletePassword(const QString& actionID)
{
    m_passwords.forget(actionID);
    m_passwordStore->deletePassword(actionID);
}

ActionPasswordReads::State ManifestStore::findPassword(const QString& actionID, QString& password)
{
    return m_passwords.find(actionID, password);
}

void ManifestStore::askAgainForPassword(const QString& actionID)
{
    m_passwords.askAgain(actionID);
}
