#pragma once

#include <QByteArray>
#include <QString>

// AES-256 over OpenSSL EVP. One object carries one key; a key of the wrong size makes every operation fail with a
// log line instead of running with a weakened key.
class QtAESHandler
{
public:
    static constexpr int KeySize = 32;
    static constexpr int GcmNonceSize = 12;
    static constexpr int GcmTagSize = 16;

    explicit QtAESHandler(const QByteArray& key);

    // The key the library has always deciphered account tokens with. It is only the default of a setting: callers
    // take the configured key (PackageEnvelope::libraryKey) and build the handler with it.
    static QByteArray builtInLibraryKey();

    static QByteArray randomBytes(int count);

    bool isValid() const { return m_key.size() == KeySize; }

    // AES-256-ECB with PKCS#7 padding. decryptECB takes Base64 cipher text and gives the UTF-8 plain text, or ""
    // when the text is not Base64, not a whole number of blocks, or the padding does not check out.
    QString decryptECB(const QString& base64) const;
    QString encryptECB(const QByteArray& plain) const;

    // AES-256-GCM. The additional data is authenticated but not enciphered.
    QByteArray encryptGCM(
        const QByteArray& plain, const QByteArray& nonce, const QByteArray& additionalData, QByteArray* tag) const;
    // False when the tag does not match (altered cipher text, nonce, additional data or key).
    bool decryptGCM(const QByteArray& cipher, const QByteArray& nonce, const QByteArray& additionalData,
        const QByteArray& tag, QByteArray* plain) const;

private:
    QByteArray m_key;
};
