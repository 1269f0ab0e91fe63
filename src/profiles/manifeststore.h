#pragma once

#include "profiles/actionpasswordreads.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

class ActionPasswordStore;
class QObject;

// Reads and writes profile manifests: "manifest.json" or its package form "manifest.loadingPackage", with legacy
// state keys migrated on reading, and the passwords of the password actions kept out of the files (they live in
// the keychain under the action identifier).
//
// A read never waits for the keychain: a password it has not given yet is asked for and left out of the document,
// and handed to passwordAnswered (on the thread of context) once the keychain gives it.
//
// Not thread-safe by itself: the profile store calls it under its profile lock.
class ManifestStore
{
public:
    enum class PasswordHandling
    {
        // The passwords the keychain has given are put back into the document.
        Reveal,
        // The document holds what the file holds.
        Keep
    };

    ManifestStore(QObject* context, ActionPasswordReads::Answered passwordAnswered);
    ~ManifestStore();

    static bool isPasswordAction(const QString& uuid);

    // The manifest of the folder holding manifestPath: the package form when the folder has one, else
    // "manifest.json". An empty document (with a log line) on failure. clearPasswordOnDisk, when given, tells
    // whether the file held a password in clear.
    QJsonDocument read(const QString& manifestPath, PasswordHandling passwords, bool* clearPasswordOnDisk = nullptr);
    // Indented JSON, or the package form for a ".loadingPackage" path or a folder whose manifest is in package form;
    // the old file stays untouched when this fails. With onlyWhenPasswordsStored nothing is written unless every
    // password reached the keychain.
    bool write(const QString& manifestPath, const QJsonDocument& document, bool onlyWhenPasswordsStored = false);

    // True when the manifest of the folder holding manifestPath may be parsed later: a plain "manifest.json" with no
    // password action (whose password must move to the keychain as soon as the profile is loaded). actionIDs then
    // holds the identifiers it names, each followed by a line break, found without parsing it.
    static bool canDeferReading(const QString& manifestPath, QByteArray& actionIDs);

    static bool hasPasswordAction(const QJsonObject& manifest);
    // The identifiers of the password actions of a manifest, items included.
    static QStringList passwordActionIDs(const QJsonObject& manifest);
    void deletePassword(const QString& actionID);
    // The password of the action as far as the keychain has answered; asks it when it has not been asked.
    ActionPasswordReads::State findPassword(const QString& actionID, QString& password);
    // See ActionPasswordReads::askAgain.
    void askAgainForPassword(const QString& actionID);

private:
    // Moves the passwords out of the manifest; false when one of them could not be put into the keychain.
    bool protectPasswords(QJsonObject& manifest);
    // True when the manifest held a password in clear.
    bool revealPasswords(QJsonObject& manifest);

    std::unique_ptr<ActionPasswordStore> m_passwordStore;
    // What the keychain holds as far as it has answered or was written, so that an unchanged password is not
    // written on every save.
    ActionPasswordReads m_passwords;
};
