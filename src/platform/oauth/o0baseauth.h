#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

class O0AbstractStore;

// What every OAuth flow of the kit shares: the client's identity, the port of the local redirect listener, the
// tokens and the linked flag, which persist through the token store. The access token and the refresh token are kept
// in memory and in the store only; nothing here writes them to a log.
class O0BaseAuth : public QObject
{
    Q_OBJECT

public:
    explicit O0BaseAuth(QObject* parent = nullptr);

    QString clientId() const { return m_clientId; }
    void setClientId(const QString& clientId) { m_clientId = clientId; }
    QString clientSecret() const { return m_clientSecret; }
    void setClientSecret(const QString& clientSecret) { m_clientSecret = clientSecret; }
    // 0 lets the system choose a free port for each sign-in.
    int localPort() const { return m_localPort; }
    void setLocalPort(int port) { m_localPort = port; }

    // Takes ownership of the store and reads the linked flag from it. When it is set, the tokens are asked for
    // without waiting (a locked keychain may take as long as its user does): the account reads as unlinked and
    // readingStore() holds until both have answered, then storeRead() comes, after linkedChanged() when the stored
    // account is linked again. A keychain that does not give them leaves them where they are.
    void setStore(O0AbstractStore* store);

    bool readingStore() const { return m_readingStore; }
    bool linked() const { return m_linked; }
    QString token() const { return m_token; }
    QString refreshToken() const { return m_refreshToken; }
    QDateTime expires() const { return m_expires; }
    // The members of the last token answer beside the tokens themselves (an "id_token", for example).
    QVariantMap extraTokens() const { return m_extraTokens; }

Q_SIGNALS:
    void storeRead();
    void linkedChanged();
    void linkingFailed();
    void linkingSucceeded();
    void openBrowser(const QUrl& url);
    void closeBrowser();

protected:
    // Keeps new tokens in memory and in the store. The account counts as linked across runs only when the store
    // took both tokens; false otherwise, and the account is linked for this run only.
    bool keepTokens(
        const QString& token, const QString& refreshToken, const QDateTime& expires, const QVariantMap& extraTokens);
    // Forgets the tokens in memory and in the store.
    void forgetTokens();
    void setLinked(bool linked);

private:
    struct StoredTokens;
    void readStoredTokens();
    void finishStoreRead(const StoredTokens& tokens);
    // Ends a read of the stored tokens still under way, whose answers would now bring back older tokens; true when
    // one was.
    bool abandonStoreRead();

    QString m_clientId;
    QString m_clientSecret;
    int m_localPort = 0;
    O0AbstractStore* m_store = nullptr;
    bool m_linked = false;
    bool m_storeHoldsTokens = false;
    bool m_readingStore = false;
    int m_storeReadGeneration = 0;
    QString m_token;
    QString m_refreshToken;
    QDateTime m_expires;
    QVariantMap m_extraTokens;
};
