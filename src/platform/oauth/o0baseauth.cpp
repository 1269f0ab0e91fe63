#include "platform/oauth/o0baseauth.h"

#include "platform/oauth/o0abstractstore.h"

#include <QDebug>

namespace {

const QString kLinkedKey = QStringLiteral("linked");
const QString kTokenKey = QStringLiteral("token");
const QString kRefreshTokenKey = QStringLiteral("refreshtoken");
const QString kExpiresKey = QStringLiteral("expires");

} // namespace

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
    m_store->setParent(this);
    m_linked = false;
    m_storeHoldsTokens = m_store->value(kLinkedKey) == QLatin1String("1");
    if (!m_storeHoldsTokens)
        return;
    m_token = m_store->value(kTokenKey);
    m_refreshToken = m_store->value(kRefreshTokenKey);
    const qint64 expiresSecs = m_store->value(kExpiresKey).toLongLong();
    m_expires = expiresSecs > 0 ? QDateTime::fromSecsSinceEpoch(expiresSecs) : QDateTime();
    // Without its refresh token a stored account cannot be used again: the keychain lost it, or refuses it.
    m_linked = !m_refreshToken.isEmpty();
    if (!m_linked)
        qWarning().noquote() << "OAuth: the stored sign-in has no refresh token in the keychain; sign in again";
}

bool O0BaseAuth::keepTokens(
    const QString& token, const QString& refreshToken, const QDateTime& expires, const QVariantMap& extraTokens)
{
    m_token = token;
    m_refreshToken = refreshToken;
    m_expires = expires;
    m_extraTokens = extraTokens;
    if (!m_store)
        return false;
    const bool kept = m_store->setValue(kTokenKey, token) && m_store->setValue(kRefreshTokenKey, refreshToken);
    m_store->setValue(kExpiresKey, expires.isValid() ? QString::number(expires.toSecsSinceEpoch()) : QString());
    m_store->setValue(kLinkedKey, kept ? QStringLiteral("1") : QString());
    m_storeHoldsTokens = kept;
    if (!kept)
        qWarning().noquote() << "OAuth: the tokens could not be kept in the keychain; the account stays signed in "
                                "until the application quits";
    return kept;
}

void O0BaseAuth::forgetTokens()
{
    const bool hadTokens = !m_token.isEmpty() || !m_refreshToken.isEmpty();
    m_token.clear();
    m_refreshToken.clear();
    m_expires = QDateTime();
    m_extraTokens.clear();
    // The keychain is asked only when it may hold something, so signing out of an account that was never signed in
    // does not wake it.
    if (!m_store || (!m_storeHoldsTokens && !hadTokens))
        return;
    m_store->setValue(kLinkedKey, QString());
    m_store->setValue(kExpiresKey, QString());
    m_store->setValue(kTokenKey, QString());
    m_store->setValue(kRefreshTokenKey, QString());
    m_storeHoldsTokens = false;
}

void O0BaseAuth::setLinked(bool linked)
{
    if (m_linked == linked)
        return;
    m_linked = linked;
    Q_EMIT linkedChanged();
}
