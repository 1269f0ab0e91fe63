#pragma once

#include <QByteArray>
#include <QString>

// Checks a downloaded installer against its detached signature before anything opens it. What is signed is the
// release statement, which binds the version the update feed offers to the installer's bytes:
//
//     "installer-release 1\nversion <version>\nsha256 <lower-case hex SHA-256 of the installer>\n"
//
// signed with RSA-PSS over SHA-256 (salt of any length) by the private half of the public key given in PEM form. An
// old signed installer offered under a newer version number therefore fails the check. The feed itself is unchanged;
// only the release's ".sig" file signs the statement instead of the bare installer. The file is read in pieces, so
// installers of any size are checked without holding them in memory. Safe to use from any thread; each check has its
// own OpenSSL state.
class InstallerVerifier
{
public:
    explicit InstallerVerifier(const QByteArray& publicKeyPem = {});

    // True when the signature verifies the statement of this version and the file's bytes; otherwise false with the
    // reason in error.
    bool verify(const QString& filePath, const QString& version, const QByteArray& signature, QString* error) const;

    // The statement a release signs (see above).
    static QByteArray releaseStatement(const QString& version, const QByteArray& sha256Hex);

    bool hasKey() const { return !m_publicKeyPem.trimmed().isEmpty(); }

private:
    QByteArray m_publicKeyPem;
};
