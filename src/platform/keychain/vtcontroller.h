#pragma once

#include "platform/keychain/keychainstore.h"

#include <QObject>
#include <QString>

class LanguageUtilities;

// The keychain writer for plugin global settings: one entry per plugin folder name under one service, written where
// a QtKeychain read job on the same service finds it. Calls block for at most the store's time limit (see
// KeychainStore).
class VTController : public QObject
{
    Q_OBJECT

public:
    // The service the desktop's password manager lists the plugins' settings under, and the one earlier versions
    // used, which is still read.
    static QString keychainService() { return QStringLiteral("Vantor plugin settings"); }
    static QStringList formerKeychainServices() { return {QStringLiteral("ulloxwuv.syzelk.ebxhypx.jyl")}; }

    // The process-wide writer, made on first use. It shows no text, so the translation lookup is not kept.
    static VTController* instance(LanguageUtilities* language = nullptr, QObject* parent = nullptr);
    static void release();

    explicit VTController(const QString& service = keychainService(), QObject* parent = nullptr);
    ~VTController() override;

    bool writeKey(const QString& key, const QString& text);
    // True once no entry of that key is left, also when there was none.
    bool deleteKey(const QString& key);

private:
    static VTController* s_instance;

    KeychainStore m_store;
};
