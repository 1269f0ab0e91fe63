/*
 * Keeps an account's tokens in memory and mirrors them in a store, reading them back when a store
 * is set. setStore reads the linked flag and expiry at once, then readStoredTokens requests both
 * tokens and finishStoreRead applies them when the second answer arrives. keepTokens and
 * forgetTokens cancel a read in progress by raising m_storeReadGeneration, so late answers cannot
 * overwrite newer state. Neither of them changes m_linked; a derived flow does that through
 * setLinked.
 */
#include "platform/oauth/o0baseauth.h"

#include "platform/oauth/o0abstractstore.h"

#include <QDebug>

#include <memory>

namespace {

const QString kLinkedKey = QStringLiteral("linked");
const QString kTokenKey = QStringLiteral("token");
const QString kRefreshTokenKey = QStringLiteral("refreshtoken");
const QString kExpiresKey = QStringLiteral("expires");

} // namespace

// Collects the two answers of one read. Both callbacks share it, and pending counts down from 2
// whatever the order of arrival.
struct O0BaseAuth::StoredTokens
{
    int pending = 2;
    bool tokenAnswered = false;
    bool refreshTokenAnswered = false;
    QString token;
    QString refreshToken;
};

O0BaseAuth::O0BaseAuth(QObject* parent)
    : QObject(parent)
{ }

void O0BaseAuth::setStore(O0AbstractStore* store)
{
    if (m_store && m_store != store)
        delete m_store;
    m_store = store;
    if (!m_store)
        return;
    // Makes this object the store's parent, so the store is destroyed with it.
    m_store->setParent(this);
    abandonStoreRead();
    // Cleared without linkedChanged; the signal follows from finishStoreRead if the account turns
    // out to be linked.
    m_linked = false;
    m_storeHoldsTokens = m_store->value(kLinkedKey) == QLatin1String("1");
    if (!m_storeHoldsTokens)
        return;
    const qint64 expiresSecs = m_store->value(kExpiresKey).toLongLong();
    // A missing or unreadable number converts to 0, which becomes an invalid date, meaning no
    // known expiry.
    m_expires = expiresSecs > 0 ? QDateTime::fromSecsSinceEpoch(expiresSecs) : QDateTime();
    readStoredTokens();
}

void O0BaseAuth::readStoredTokens()
{
    m_readingStore = true;
    // Each read carries its own number. If this one is 1 and keepTokens raises the counter to 2,
    // both answers still carry 1 and are dropped.
    const int generation = ++m_storeReadGeneration;
    auto tokens = std::make_shared<StoredTokens>();
    const auto take = [this, generation, tokens](bool refresh) {
        return [this, generation, tokens, refresh](bool answered, const QString& value) {
            if (generation != m_storeReadGeneration)
                return;
            (refresh ? tokens->refreshTokenAnswered : tokens->tokenAnswered) = answered;
            (refresh ? tokens->refreshToken : tokens->token) = value;
            if (--tokens->pending == 0)
                finishStoreRead(*tokens);
        };
    };
    m_store->valueLater(kTokenKey, this, take(false));
    m_store->valueLater(kRefreshTokenKey, this, take(true));
}

void O0BaseAuth::finishStoreRead(const StoredTokens& tokens)
{
    m_readingStore = false;
    if (tokens.tokenAnswered)
        m_token = tokens.token;
    if (tokens.refreshTokenAnswered) {
        m_refreshToken = tokens.refreshToken;
        // Without its refresh token a stored account cannot be used again: the keychain lost it.
        if (m_refreshToken.isEmpty())
            qWarning().noquote() << "OAuth: the stored sign-in has no refresh token in the keychain; sign in again";
    } else {
        // Only an answer is acted on: the entries stay as they are for the next start.
        qWarning().noquote() << "OAuth: the keychain did not give the stored sign-in; it is kept there, and the "
                                "account stays signed out until the keychain gives it";
    }
    // The refresh token alone decides: an account whose access token did not come is still linked.
    // The tokens are set first, so receivers of linkedChanged can read them.
    setLinked(!m_refreshToken.isEmpty());
    Q_EMIT storeRead();
}

bool O0BaseAuth::abandonStoreRead()
{
    if (!m_readingStore)
        return false;
    ++m_storeReadGeneration;
    m_readingStore = false;
    return true;
}

bool O0BaseAuth::keepTokens(
    const QString& token, const QString& refreshToken, const QDateTime& expires, const QVariantMap& extraTokens)
{
    const bool wasReading = abandonStoreRead();
    m_token = token;
    m_refreshToken = refreshToken;
    m_expires = expires;
    m_extraTokens = extraTokens;
    if (!m_store)
        return false;
    // The refresh token is not attempted when the access token was refused, and either failure
    // makes kept false.
    const bool kept = m_store->setValue(kTokenKey, token) && m_store->setValue(kRefreshTokenKey, refreshToken);
    m_store->setValue(kExpiresKey, expires.isValid() ? QString::number(expires.toSecsSinceEpoch()) : QString());
    // Without both tokens the flag is removed, so the next start does not try to read an
    // incomplete sign-in.
    m_store->setValue(kLinkedKey, kept ? QStringLiteral("1") : QString());
    m_storeHoldsTokens = kept;
    if (!kept)
        qWarning().noquote() << "OAuth: the tokens could not be kept in the keychain; the account stays signed in "
                                "until the application quits";
    // The cancelled read will not finish on its own, so storeRead is raised here for whoever is
    // waiting for it.
    if (wasReading)
        Q_EMIT storeRead();
    return kept;
}

void O0BaseAuth::forgetTokens()
{
    const bool wasReading = abandonStoreRead();
    // Taken before the members are cleared. It also covers a save that failed halfway, where
    // m_storeHoldsTokens is false but the store may have taken the access token.
    const bool hadTokens = !m_token.isEmpty() || !m_refreshToken.isEmpty();
    m_token.clear();
    m_refreshToken.clear();
    m_expires = QDateTime();
    m_extraTokens.clear();
    // The keychain is asked only when it may hold something, so signing out of an account that was never signed in
    // does not wake it.
    if (m_store && (m_storeHoldsTokens || hadTokens)) {
        // The flag goes first: setStore asks for tokens only when it is set, so an interrupted
        // removal still reads as signed out.
        m_store->setValue(kLinkedKey, QString());
        m_store->setValue(kExpiresKey, QString());
        m_store->setValue(kTokenKey, QString());
        m_store->setValue(kRefreshTokenKey, QString());
        m_storeHoldsTokens = false;
    }
    if (wasReading)
        Q_EMIT storeRead();
}

void O0BaseAuth::setLinked(bool linked)
{
    // Receivers hear of real changes only; setting the same state again is silent.
    if (m_linked == linked)
        return;
    m_linked = linked;
    Q_EMIT linkedChanged();
}
