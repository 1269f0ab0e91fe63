/*
 * Enciphers and deciphers with AES-256 through OpenSSL, either as ECB text in Base64 or as GCM
 * bytes with a separate tag. The ECB methods share runECB for both directions, while each GCM
 * method drives its own context from key setup through additional data and payload to the tag. The
 * key size is checked first, because OpenSSL gets a bare pointer and reads 32 bytes from it.
 */
#include "platform/crypto/qtaeshandler.h"

#include <QDebug>

#include <memory>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// Calling data() on a non-const array detaches it, so writes through the pointer leave other
// copies unchanged.
unsigned char* bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

// AES-256-ECB with PKCS#7 padding, one way or the other; false when OpenSSL refuses (a bad padding on the way back).
bool runECB(const QByteArray& key, const QByteArray& input, bool encrypt, QByteArray* output)
{
    CipherContext context(EVP_CIPHER_CTX_new());
    // Padding adds 1 to 16 bytes: 20 bytes encipher to 32, 32 bytes to 48, and an empty input to
    // 16.
    QByteArray result(input.size() + 16, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    if (!context
        || EVP_CipherInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, bytes(key), nullptr, encrypt ? 1 : 0) != 1
        || EVP_CipherUpdate(context.get(), bytes(result), &written, bytes(input), int(input.size())) != 1
        || EVP_CipherFinal_ex(context.get(), bytes(result) + written, &finalWritten) != 1)
        return false;
    // The final call writes behind what the update wrote, so the length is the sum of both: 16 +
    // 16 for 20 bytes enciphered.
    result.truncate(written + finalWritten);
    *output = result;
    return true;
}

} // namespace

QtAESHandler::QtAESHandler(const QByteArray& key)
    : m_key(key)
{
    if (!isValid())
        qWarning() << "AES key has" << key.size() << "bytes instead of" << KeySize << "; nothing will be enciphered";
}

QByteArray QtAESHandler::builtInLibraryKey()
{
    return QByteArray::fromHex("ea1d92ec9c74cf4be4a4483940028a84fa9de35466e000a19ac43d265df244ab");
}

QByteArray QtAESHandler::randomBytes(int count)
{
    // A count of 0 gives an empty array without asking OpenSSL, so an empty result means failure
    // only for a positive count.
    QByteArray result(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(bytes(result), count) != 1) {
        qCritical() << "The system random generator failed";
        return {};
    }
    return result;
}

QString QtAESHandler::decryptECB(const QString& base64) const
{
    if (!isValid())
        return {};
    // Without the abort flag, foreign characters would be skipped and the rest deciphered.
    auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 16 != 0) {
        qWarning() << "AES-ECB text is not Base64 of whole cipher blocks";
        return {};
    }
    QByteArray plain;
    if (!runECB(m_key, decoded.decoded, false, &plain)) {
        qWarning() << "AES-ECB text does not decipher with the configured key";
        return {};
    }
    return QString::fromUtf8(plain);
}

QString QtAESHandler::encryptECB(const QByteArray& plain) const
{
    if (!isValid())
        return {};
    QByteArray cipher;
    if (!runECB(m_key, plain, true, &cipher)) {
        qCritical() << "AES-ECB encryption failed";
        return {};
    }
    return QString::fromLatin1(cipher.toBase64());
}

QByteArray QtAESHandler::encryptGCM(
    const QByteArray& plain, const QByteArray& nonce, const QByteArray& additionalData, QByteArray* tag) const
{
    // The caller must not use a nonce twice with the same key, as GCM loses its protection then.
    if (!isValid() || nonce.size() != GcmNonceSize || !tag)
        return {};
    CipherContext context(EVP_CIPHER_CTX_new());
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    QByteArray computedTag(GcmTagSize, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    // The cipher comes first, then the nonce length, then key and nonce, because the nonce is read
    // with the length set by then.
    bool ok = context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, GcmNonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(m_key), bytes(nonce)) == 1;
    // A null output pointer makes OpenSSL take the input as additional data, which has to precede
    // the payload.
    if (ok && !additionalData.isEmpty())
        ok = EVP_EncryptUpdate(context.get(), nullptr, &written, bytes(additionalData), int(additionalData.size()))
            == 1;
    // The call above counted the additional data in written although it produced no output; left
    // as is, that would shift the final write and the truncation.
    written = 0;
    if (ok && !plain.isEmpty())
        ok = EVP_EncryptUpdate(context.get(), bytes(cipher), &written, bytes(plain), int(plain.size())) == 1;
    ok = ok && EVP_EncryptFinal_ex(context.get(), bytes(cipher) + written, &finalWritten) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, GcmTagSize, bytes(computedTag)) == 1;
    if (!ok) {
        qCritical() << "AES-GCM encryption failed";
        return {};
    }
    // GCM adds no padding, so the cipher text is as long as the plain text. Empty plain text gives
    // an empty result but sets the tag; a failure leaves the tag untouched.
    cipher.truncate(written + finalWritten);
    *tag = computedTag;
    return cipher;
}

bool QtAESHandler::decryptGCM(const QByteArray& cipher, const QByteArray& nonce, const QByteArray& additionalData,
    const QByteArray& tag, QByteArray* plain) const
{
    if (!isValid() || nonce.size() != GcmNonceSize || tag.size() != GcmTagSize || !plain)
        return false;
    CipherContext context(EVP_CIPHER_CTX_new());
    QByteArray result(cipher.size(), Qt::Uninitialized);
    QByteArray expectedTag = tag;
    int written = 0;
    int finalWritten = 0;
    bool ok = context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, GcmNonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(m_key), bytes(nonce)) == 1;
    if (ok && !additionalData.isEmpty())
        ok = EVP_DecryptUpdate(context.get(), nullptr, &written, bytes(additionalData), int(additionalData.size()))
            == 1;
    written = 0;
    if (ok && !cipher.isEmpty())
        ok = EVP_DecryptUpdate(context.get(), bytes(result), &written, bytes(cipher), int(cipher.size())) == 1;
    // The tag must be set before the final call, which compares it. Until that succeeds the
    // deciphered bytes are unverified, so they stay in result and plain is not written.
    ok = ok && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, GcmTagSize, bytes(expectedTag)) == 1
        && EVP_DecryptFinal_ex(context.get(), bytes(result) + written, &finalWritten) == 1;
    if (!ok)
        return false;
    result.truncate(written + finalWritten);
    *plain = result;
    return true;
}
