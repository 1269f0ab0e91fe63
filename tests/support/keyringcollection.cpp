/*
 * Drives the login collection by blocking calls on the session bus, so a test sees the service's
 * own state. Calls to the service object go through secretsCall, and the methods turn a failed
 * reply into false or an empty string. Passing a secret in either direction first needs a session,
 * which openPlainSession opens; locking needs none.
 */
#include "support/keyringcollection.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace vt::test {

namespace {

const QString Collection = QStringLiteral("/org/freedesktop/secrets/collection/login");

// Blocks the thread for up to 10 seconds. An error or timeout comes back as a message of another
// type than ReplyMessage, so callers check the type before reading arguments.
QDBusMessage secretsCall(const QString& interface, const QString& method, const QVariantList& arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"), interface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
}

QDBusObjectPath openPlainSession()
{
    const QDBusMessage session = secretsCall(QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("OpenSession"), {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    // The reply carries the negotiation output first and the session's path second, hence the
    // check for two arguments. On failure the returned path is empty.
    if (session.type() != QDBusMessage::ReplyMessage || session.arguments().size() < 2)
        return {};
    return session.arguments().at(1).value<QDBusObjectPath>();
}

} // namespace

bool KeyringCollection::lock()
{
    const QDBusMessage reply = secretsCall(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"),
        {QVariant::fromValue(QList<QDBusObjectPath> {QDBusObjectPath(Collection)})});
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool KeyringCollection::unlockWithoutPrompt()
{
    const QDBusObjectPath session = openPlainSession();
    if (session.path().isEmpty())
        return false;
    QDBusArgument secret;
    // The Secret Service's secret structure is session, parameters, value, content type, in that
    // order. A plain session encrypts nothing, so the parameters are empty and the password goes
    // as its UTF-8 bytes.
    secret.beginStructure();
    secret << session << QByteArray() << KeyringCollection::password().toUtf8() << QStringLiteral("text/plain");
    secret.endStructure();
    const QDBusMessage reply = secretsCall(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
        QStringLiteral("UnlockWithMasterPassword"),
        {QVariant::fromValue(QDBusObjectPath(Collection)), QVariant::fromValue(secret)});
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString KeyringCollection::storedText(const QString& service, const QString& key)
{
    const QDBusObjectPath session = openPlainSession();
    QDBusArgument attributes;
    // Built by hand to get a map of string to string; a QVariantMap would be sent with variant
    // values, which is another D-Bus type.
    attributes.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    for (const auto& [name, value] : {std::pair {QStringLiteral("server"), service}, {QStringLiteral("user"), key}}) {
        attributes.beginMapEntry();
        attributes << name << value;
        attributes.endMapEntry();
    }
    attributes.endMap();
    const QDBusMessage found = secretsCall(QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("SearchItems"), {QVariant::fromValue(attributes)});
    if (found.type() != QDBusMessage::ReplyMessage || found.arguments().isEmpty())
        return {};
    // SearchItems lists unlocked items first and locked ones second. Only the first list is read,
    // so an entry that is locked gives an empty text.
    const auto items = qdbus_cast<QList<QDBusObjectPath>>(found.arguments().at(0));
    if (items.size() != 1)
        return {};
    // GetSecret belongs to the item's own object, so secretsCall, bound to the service's path,
    // cannot make this call.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), items.first().path(),
        QStringLiteral("org.freedesktop.Secret.Item"), QStringLiteral("GetSecret"));
    call.setArguments({QVariant::fromValue(session)});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    const QDBusArgument secret = reply.arguments().at(0).value<QDBusArgument>();
    QDBusObjectPath secretSession;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
    secret.beginStructure();
    secret >> secretSession >> parameters >> value >> contentType;
    secret.endStructure();
    return QString::fromUtf8(value);
}

} // namespace vt::test
