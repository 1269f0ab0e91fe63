#pragma once

#include <QByteArray>
#include <QString>

// Checks a downloaded installer against its detached signature before anything opens it: an RSA-PSS signature over
// SHA-256 of the file's bytes (salt of any length), made with the private half of the public key given in PEM form.
// The file is read in pieces, so installers of any size are checked without holding them in memory. Safe to use from
// any thread; each check has its own OpenSSL state.
class InstallerVerifier
{
public:
    explicit InstallerVerifier(const QByteArray& publicKeyPem = {});

    // True when the signature verifies; otherwise false with the reason in error.
    bool verify(const QString& filePath, const QByteArray& signature, QString* error) const;

    bool hasKey() const { return !m_publicKeyPem.trimmed().isEmpty(); }

private:
    QByteArray m_publicKeyPem;
};
