#pragma once

#include <QByteArray>
#include <QString>

// The ".loadingPackage" envelope: the enciphered form of store manifests, icon lists and account files.
//
//   offset  size  content
//   0       4     magic "VTPK"
//   4       1     format version (1)
//   5       12    random nonce
//   17      n     AES-256-GCM cipher text of the plain bytes
//   17+n    16    GCM tag over the cipher text and the first five bytes
//
// The key is the setting "Security/packageKey" of "VantorConfig.plist" (64 hex digits); while that is unset the
// built-in key is used. Anything that does not authenticate, truncated or altered, reads as empty with a log line.
class PackageEnvelope
{
public:
    PackageEnvelope() = delete;

    static constexpr int HeaderSize = 4 + 1 + 12;
    static constexpr int MinimumSize = HeaderSize + 16;

    static QByteArray encode(const QByteArray& plain);
    static QByteArray decode(const QByteArray& envelope);

    // decode() of the file's content; empty without a log line when the file does not exist.
    static QByteArray readFile(const QString& path);
    // Replaces the file with the envelope of plain as a whole: a failed write leaves the old file untouched.
    static bool writeFile(const QString& path, const QByteArray& plain);

    static QByteArray packageKey();
    // The key of QtAESHandler's one-argument decryptECB: setting "Security/libraryKey", default the library's own.
    static QByteArray libraryKey();
};
