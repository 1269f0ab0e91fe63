/*
 * Checks that a signature belongs to an installer file offered under a given version. After
 * rejecting a missing key, a missing signature, an unreadable key or an unusable version, verify
 * hashes the file, builds the statement text from version and hash, and lets OpenSSL check the
 * signature over that text. Each rejection goes through fail, and owning pointers release the
 * OpenSSL objects on every early return.
 */
#include "platform/crypto/installerverifier.h"

#include <QCryptographicHash>
#include <QFile>

#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace {

struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestFree
{
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioFree
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// Gives false so that a check can report and leave in one return statement; error may be null.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

InstallerVerifier::InstallerVerifier(const QByteArray& publicKeyPem)
    : m_publicKeyPem(publicKeyPem)
{ }

QByteArray InstallerVerifier::releaseStatement(const QString& version, const QByteArray& sha256Hex)
{
    // The text must match the signed one byte for byte, hence the lower-case hash and the closing
    // line feed.
    return "installer-release 1\nversion " + version.toUtf8() + "\nsha256 " + sha256Hex.toLower() + '\n';
}

bool InstallerVerifier::verify(
    const QString& filePath, const QString& version, const QByteArray& signature, QString* error) const
{
    if (!hasKey())
        return fail(error, QStringLiteral("no public key for installer signatures is configured"));
    if (signature.isEmpty())
        return fail(error, QStringLiteral("the installer has no signature"));
    // The BIO reads straight from m_publicKeyPem without copying it, so the member must stay
    // unchanged while the key is parsed.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(m_publicKeyPem.constData(), int(m_publicKeyPem.size())));
    std::unique_ptr<EVP_PKEY, KeyFree> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key)
        return fail(error, QStringLiteral("the configured public key cannot be read"));
    if (EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA)
        return fail(error, QStringLiteral("the configured public key is not an RSA key"));

    // A version with a line break could make another statement read the same.
    if (version.isEmpty() || version.contains(QLatin1Char('\n')) || version.contains(QLatin1Char('\r')))
        return fail(error, QStringLiteral("the update names no usable version"));
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("the installer cannot be read: %1").arg(file.errorString()));
    QCryptographicHash digest(QCryptographicHash::Sha256);
    constexpr qint64 ChunkBytes = 1 << 20;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(ChunkBytes);
        // An empty piece counts as a failure only when the file also reports an error. An empty
        // file skips the loop and is hashed as zero bytes.
        if (chunk.isEmpty() && file.error() != QFileDevice::NoError)
            return fail(error, QStringLiteral("the installer cannot be read: %1").arg(file.errorString()));
        digest.addData(chunk);
    }
    const QByteArray statement = releaseStatement(version, digest.result().toHex());

    std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
    // Owned by context, so it must not be freed here. It is set by the init call, which therefore
    // has to come before the padding settings.
    EVP_PKEY_CTX* keyContext = nullptr;
    if (!context || EVP_DigestVerifyInit(context.get(), &keyContext, EVP_sha256(), nullptr, key.get()) != 1
        || EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PSS_PADDING) != 1
        || EVP_PKEY_CTX_set_rsa_pss_saltlen(keyContext, RSA_PSS_SALTLEN_AUTO) != 1)
        return fail(error, QStringLiteral("the signature check cannot be set up"));
    if (EVP_DigestVerifyUpdate(context.get(), statement.constData(), size_t(statement.size())) != 1)
        return fail(error, QStringLiteral("the signature check failed"));
    const int result = EVP_DigestVerifyFinal(
        context.get(), reinterpret_cast<const unsigned char*>(signature.constData()), size_t(signature.size()));
    // OpenSSL gives 1 for a match, 0 for a mismatch and possibly a negative value for other
    // errors, so anything but 1 is refused.
    if (result != 1)
        return fail(error, QStringLiteral("the signature does not match the installer and its version"));
    return true;
}
