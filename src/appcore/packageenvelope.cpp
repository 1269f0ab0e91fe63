/*
 * Turns plain bytes into an authenticated envelope and back, in memory or through a file. Writing
 * passes through encode() and then an atomic file write; both reading paths share openEnvelope(),
 * which checks length, magic and version before it deciphers, and differ only in what their log
 * line names. The key is looked up in the settings for each envelope, so both directions must see
 * the same setting.
 */
#include "appcore/packageenvelope.h"

#include "appcore/apppaths.h"
#include "platform/crypto/qtaeshandler.h"
#include "platform/files/atomicfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

const QByteArray magic = QByteArrayLiteral("VTPK");
constexpr char formatVersion = 1;

QByteArray builtInPackageKey()
{
    return QByteArray::fromHex("02ccd42d40122f2468e5fef7181e3695aee2d7a843b93767bd5c07c7b125b9de");
}

QByteArray configuredKey(const QString& settingKey, const QByteArray& builtIn)
{
    QSettings settings(AppPaths::getVantorConfigFilePath(), QSettings::IniFormat);
    const QString hex = settings.value(settingKey).toString().trimmed();
    if (hex.isEmpty())
        return builtIn;
    const QByteArray key = QByteArray::fromHex(hex.toLatin1());
    // fromHex() skips characters that are not hex digits, so the size alone proves nothing: 64
    // digits with a stray "-" among them still give 32 bytes. Turning the key back into hex and
    // comparing it catches such text.
    if (key.size() != QtAESHandler::KeySize || key.toHex() != hex.toLatin1().toLower()) {
        qWarning() << "Setting" << settingKey << "is not 64 hex digits; the built-in key is used";
        return builtIn;
    }
    return key;
}

} // namespace

QByteArray PackageEnvelope::packageKey()
{
    return configuredKey(QStringLiteral("Security/packageKey"), builtInPackageKey());
}

QByteArray PackageEnvelope::libraryKey()
{
    return configuredKey(QStringLiteral("Security/libraryKey"), QtAESHandler::builtInLibraryKey());
}

QByteArray PackageEnvelope::encode(const QByteArray& plain)
{
    const QByteArray nonce = QtAESHandler::randomBytes(QtAESHandler::GcmNonceSize);
    if (nonce.size() != QtAESHandler::GcmNonceSize)
        return {};
    // These five bytes stay readable but are covered by the tag, so openEnvelope() must pass the
    // same bytes to decryptGCM().
    const QByteArray header = magic + formatVersion;
    QByteArray tag;
    const QByteArray cipher = QtAESHandler(packageKey()).encryptGCM(plain, nonce, header, &tag);
    // The tag shows whether enciphering worked; the cipher text cannot, since it is rightly empty
    // when plain is empty.
    if (tag.size() != QtAESHandler::GcmTagSize) {
        qCritical() << "Cannot encipher a package envelope";
        return {};
    }
    return header + nonce + cipher + tag;
}

namespace {

// The reason text is empty on success.
QByteArray openEnvelope(const QByteArray& envelope, QString* reason)
{
    // The minimum of 33 bytes keeps the slices below in range: 33 bytes leave a cipher text of
    // length 0, and 100 bytes leave 100 - 17 - 16 = 67.
    if (envelope.size() < PackageEnvelope::MinimumSize) {
        *reason = QStringLiteral("too short (%1 bytes)").arg(envelope.size());
        return {};
    }
    if (!envelope.startsWith(magic)) {
        *reason = QStringLiteral("wrong magic");
        return {};
    }
    const QByteArray header = envelope.left(magic.size() + 1);
    if (header.at(magic.size()) != formatVersion) {
        *reason = QStringLiteral("unknown format version %1").arg(int(header.at(magic.size())));
        return {};
    }
    const QByteArray nonce = envelope.mid(header.size(), QtAESHandler::GcmNonceSize);
    const QByteArray cipher = envelope.mid(
        PackageEnvelope::HeaderSize, envelope.size() - PackageEnvelope::HeaderSize - QtAESHandler::GcmTagSize);
    const QByteArray tag = envelope.right(QtAESHandler::GcmTagSize);
    QByteArray plain;
    if (!QtAESHandler(PackageEnvelope::packageKey()).decryptGCM(cipher, nonce, header, tag, &plain)) {
        *reason = QStringLiteral("does not authenticate (truncated, altered or enciphered with another key)");
        return {};
    }
    // Callers tell success by the empty reason, not by the result, because an envelope of empty
    // content also opens to empty bytes.
    reason->clear();
    return plain;
}

} // namespace

QByteArray PackageEnvelope::decode(const QByteArray& envelope)
{
    QString reason;
    const QByteArray plain = openEnvelope(envelope, &reason);
    if (!reason.isEmpty())
        qWarning().noquote() << "Package envelope" << reason;
    return plain;
}

QByteArray PackageEnvelope::readFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Cannot open package file" << path << ":" << file.errorString();
        return {};
    }
    QString reason;
    const QByteArray plain = openEnvelope(file.readAll(), &reason);
    if (!reason.isEmpty())
        qWarning().noquote() << "Package file" << QDir::toNativeSeparators(path) << reason;
    return plain;
}

bool PackageEnvelope::writeFile(const QString& path, const QByteArray& plain)
{
    const QByteArray envelope = encode(plain);
    // Even empty content makes an envelope of 33 bytes, so an empty one can only mean that
    // encode() failed; the existing file is then not touched.
    if (envelope.isEmpty())
        return false;
    QString error;
    if (!AtomicFile::write(path, envelope, &error)) {
        qCritical() << "Cannot write package file" << path << ":" << error;
        return false;
    }
    return true;
}
