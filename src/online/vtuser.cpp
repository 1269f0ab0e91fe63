/*
 * Keeps the account's token, details and sign-in flag, and asks the service about the user and the
 * products they own. A token arrives from storage in initUser or from callers, and when the
 * network is up sendRefreshBatch sends both queries. Every request is held in m_requests under its
 * own key until onReply or onReplyError drops it. A good user reply is only announced by signal:
 * the flag and the stored copies change in updateLoginState. A reply without the success code ends
 * in signOutLocally.
 */
#include "online/vtuser.h"

#include "appcore/downloader.h"
#include "appcore/packageenvelope.h"
#include "editions/vtcoreconfiguration.h"
#include "online/accountsite.h"
#include "online/vthttprequest.h"
#include "platform/crypto/qtaeshandler.h"
#include "plugins/pluginlaunchinfo.h"
#include "profiles/utilities.h"

#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QSettings>

#include <array>

namespace {

// These paths are used twice, to send a request and to recognise its reply in onReply, so both
// uses must share the constant.
const QString kUserInfo = QStringLiteral("/user/info");
const QString kOrderProduct = QStringLiteral("/client/order/product");
// The service's "code" of a reply that succeeded.
constexpr int kSuccessCode = 200;

// Empty text, broken JSON and a top-level array all give an empty object, so callers can look up
// values without checking first.
QJsonObject objectOf(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return document.isObject() ? document.object() : QJsonObject();
}

// Major, minor and patch as 32-bit numbers, build as a 64-bit one; what cannot be read counts as 0.
std::array<qint64, 4> versionParts(const QString& version)
{
    // "2.10" gives 2, 10, 0, 0 and "1.x.3" gives 1, 0, 3, 0; anything after the fourth part is
    // ignored.
    const QStringList parts = version.split(QLatin1Char('.'));
    std::array<qint64, 4> numbers {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const qint64 value = i < 3 ? qint64(parts.at(i).toInt(&ok)) : parts.at(i).toLongLong(&ok);
        numbers[size_t(i)] = ok ? value : 0;
    }
    return numbers;
}

} // namespace

// An unknown version on either side means no update is reported.
bool haveNewVersion(const QString& installedVersion, const QString& candidateVersion)
{
    if (installedVersion.isEmpty() || candidateVersion.isEmpty())
        return false;
    const auto installed = versionParts(installedVersion);
    const auto candidate = versionParts(candidateVersion);
    for (size_t i = 0; i < installed.size(); ++i) {
        if (installed[i] != candidate[i])
            return candidate[i] > installed[i];
    }
    return false;
}

VTUser::VTUser(QObject* parent)
    : QObject(parent)
    , m_transferTimeoutMs(VTHttpRequest::kDefaultTransferTimeoutMs)
{ }

VTUser::~VTUser()
{
    // The requests are created without a parent, so they must be released here. They are
    // disconnected first so that a late reply does not reach this object.
    for (const QPointer<VTHttpRequest>& request : std::as_const(m_requests)) {
        if (request) {
            request->disconnect(this);
            request->deleteLater();
        }
    }
}

void VTUser::initUser()
{
    // A settings store of the maker's name, beside the program's own.
    QSettings versionRecord(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Qenby System GmbH"),
        VTCoreConfiguration::getSoftwareName());
    versionRecord.setValue(QStringLiteral("last_started_software_version"), PluginLaunchInfo::getApplicationVersion());

    m_token = Utilities::getUserToken();
    // The saved details are available at once, even offline; m_isLogin is not touched here.
    m_info = objectOf(Utilities::getLocalUserInfo());
    Downloader probe;
    // Offline, the token is kept and nothing is sent, so a start without a network does not sign
    // the user out.
    if (probe.checkIsNetworkOnline())
        sendRefreshBatch();
}

QPointer<VTHttpRequest> VTUser::createHttpRequest()
{
    QString key;
    do {
        // Drawn again while the key is in use: a duplicate would replace the entry of a running
        // request, which could then no longer be released.
        key = Utilities::getRandomString(32, true, true);
    } while (m_requests.contains(key));
    auto* request = new VTHttpRequest;
    request->setTransferTimeoutMs(m_transferTimeoutMs);
    m_requests.insert(key, request);
    // Both handlers capture the key by value, which is how a reply finds the entry to drop.
    connect(request, &VTHttpRequest::onHttpRequestReturn, this,
        [this, key](const QString& interfaceAddress, const QString& requestType, const QString& productID,
            const QString& body) { onReply(key, interfaceAddress, requestType, productID, body); });
    connect(request, &VTHttpRequest::onHttpRequestReturnError, this,
        [this, key](const QString& interfaceAddress, QNetworkReply::NetworkError error, const QString& errorString) {
            onReplyError(key, interfaceAddress, error, errorString);
        });
    return request;
}

// m_token is held enciphered and is deciphered only for sending; without a token the library key
// is not fetched at all.
QString VTUser::decipheredToken() const
{
    if (m_token.isEmpty())
        return QString();
    return QtAESHandler(PackageEnvelope::libraryKey()).decryptECB(m_token);
}

// The two replies may come in either order, as onReply tells them apart by address.
void VTUser::sendRefreshBatch()
{
    const QString token = decipheredToken();
    if (const QPointer<VTHttpRequest> info = createHttpRequest())
        info->getHttpRequest(token, kUserInfo);
    if (const QPointer<VTHttpRequest> products = createHttpRequest())
        products->postHttpRequest(token, kOrderProduct, QStringLiteral("getAll"), QString());
}

void VTUser::createUser()
{
    Utilities::openWebUrl(AccountSite::page(QStringLiteral("/register?redirect_uri=true")));
}

void VTUser::login()
{
    Utilities::openWebUrl(AccountSite::page(QStringLiteral("/login?redirect_uri=true")));
}

void VTUser::viewUserInfo()
{
    // The token stays out of the address: it would land in the browser's history. The site signs the user in.
    Utilities::openWebUrl(AccountSite::page(QStringLiteral("/login?page=userInfo")));
}

void VTUser::loginWidthToken(const QString& token)
{
    if (token.isEmpty())
        return;
    m_token = token;
    m_info = objectOf(Utilities::getLocalUserInfo());
    Downloader probe;
    if (probe.checkIsNetworkOnline())
        sendRefreshBatch();
}

// Only announces the sign-out; the token is cleared and the stored copies are overwritten when
// updateLoginState(false) runs.
void VTUser::logout()
{
    Q_EMIT sigUpdateLoginState(false, QJsonObject());
}

// An empty token still replaces the old one, but no request is sent for it.
void VTUser::setToken(const QPointer<QWebSocket>& socket, const QString& token)
{
    m_marketplaceSocket = socket;
    m_token = token;
    if (token.isEmpty())
        return;
    Downloader probe;
    if (probe.checkIsNetworkOnline())
        sendRefreshBatch();
}

void VTUser::updateLoginState(bool isLogin, const QJsonObject& accountInfo)
{
    m_isLogin = isLogin;
    m_info = accountInfo;
    // Must come before the save below, so that signing out overwrites the stored token with an
    // empty one.
    if (!isLogin)
        m_token.clear();
    if (!Utilities::saveUserToken(m_token))
        qWarning() << "Account: the sign-in could not be kept in the keychain; it lasts until the program ends";
    Utilities::saveLocalUserInfo(QString::fromUtf8(QJsonDocument(m_info).toJson(QJsonDocument::Compact)));
}

void VTUser::onGetPlugin(const QString& token, const QString& productID)
{
    if (token.isEmpty())
        return;
    // Both tokens are compared in enciphered form. loginWidthToken has to run first because it
    // replaces m_token, which decipheredToken() reads for the request below.
    if (token != m_token || !m_isLogin)
        loginWidthToken(token);
    if (const QPointer<VTHttpRequest> request = createHttpRequest())
        request->postHttpRequest(decipheredToken(), kOrderProduct, QStringLiteral("getPlugin"), productID);
}

// Works like onGetPlugin; the request type is what makes onReply read the "icons" list.
void VTUser::onGetIconPack(const QString& token, const QString& productID)
{
    if (token.isEmpty())
        return;
    if (token != m_token || !m_isLogin)
        loginWidthToken(token);
    if (const QPointer<VTHttpRequest> request = createHttpRequest())
        request->postHttpRequest(decipheredToken(), kOrderProduct, QStringLiteral("getIconPack"), productID);
}

void VTUser::dropRequest(const QString& key)
{
    // take() also removes the entry, so a second call with the same key does nothing. Deletion is
    // deferred because the callers run inside the request's own signal.
    const QPointer<VTHttpRequest> request = m_requests.take(key);
    if (request)
        request->deleteLater();
}

// A network failure leaves the sign-in as it is, unlike a reply that the service answers without
// success.
void VTUser::onReplyError(
    const QString& key, const QString& interfaceAddress, QNetworkReply::NetworkError error, const QString& errorString)
{
    qWarning().noquote() << QStringLiteral("Account: the request %1 failed (network error %2): %3")
                                .arg(interfaceAddress)
                                .arg(int(error))
                                .arg(errorString);
    dropRequest(key);
}

void VTUser::signOutLocally()
{
    // Read before the flag is cleared below, so that the message appears only if someone was
    // signed in.
    const bool wasSignedIn = m_isLogin;
    m_marketplaceSocket = nullptr;
    m_token.clear();
    m_info = QJsonObject();
    m_isLogin = false;
    if (wasSignedIn)
        qInfo() << "Account: the service did not accept the sign-in; signed out until the next start";
    // Emitted even if nobody was signed in. Unlike updateLoginState, nothing stored is changed
    // here, so the next initUser reads the saved token again.
    Q_EMIT sigLocalSignOut();
}

void VTUser::onReply(const QString& key, const QString& interfaceAddress, const QString& requestType,
    const QString& productID, const QString& body)
{
    // Dropped first, so that none of the early returns below leaves an entry behind.
    dropRequest(key);
    const QJsonObject reply = objectOf(body);
    // A body that is unreadable or has no code counts as 0, hence as not accepted.
    if (reply.value(QStringLiteral("code")).toInt(0) != kSuccessCode) {
        signOutLocally();
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (interfaceAddress == kUserInfo) {
        Q_EMIT sigUpdateLoginState(true, data);
        return;
    }
    if (interfaceAddress != kOrderProduct)
        return;
    Utilities::saveLocalUserProductInfo(QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact)));
    // A full list is used to look for updates of both kinds; the single requests pass their one
    // list on with the product asked for. A missing list arrives as an empty array.
    if (requestType == QLatin1String("getAll")) {
        tryToUpdatePlugins(data.value(QStringLiteral("plugins")).toArray());
        tryToUpdateIconPacks(data.value(QStringLiteral("icons")).toArray());
    } else if (requestType == QLatin1String("getPlugin")) {
        onRequestedItem(requestType, productID, data.value(QStringLiteral("plugins")).toArray());
    } else if (requestType == QLatin1String("getIconPack")) {
        onRequestedItem(requestType, productID, data.value(QStringLiteral("icons")).toArray());
    }
}

// True for both request types that concern plugins; any other, such as "getIconPack", gives false.
bool VTUser::isPluginRequest(const QString& requestType)
{
    return requestType == QLatin1String("getPlugin") || requestType == QLatin1String("downloadPlugin");
}
