/*
 * Plays a D-Bus object by taking each method call to its path in handleMessage(). A call is first
 * recorded with its arguments made plain, then answered from the table of scripted answers, then
 * passed to a reaction if one is set. Answers and reactions are looked up by member name alone, so
 * methods of the same name on two interfaces share them.
 */
#include "support/fakebusservice.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QStringList>

namespace vt::test {

namespace {

// Removes one layer only: a variant yields its content as it is. Of the types that arrive as
// QDBusArgument, just a{sv} becomes a map, and the others are returned unchanged.
QVariant plain(const QVariant& value)
{
    if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const auto argument = value.value<QDBusArgument>();
        if (argument.currentSignature() == QLatin1String("a{sv}"))
            return qdbus_cast<QVariantMap>(argument);
    }
    return value;
}

// QVariantMap iterates in key order, so the text doesn't depend on the order sent: b = true and a
// = "x" give {a="x",b=true}.
QString written(const QVariant& value)
{
    if (value.userType() == QMetaType::QVariantMap) {
        QStringList entries;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            entries.append(it.key() + QLatin1Char('=') + written(it.value()));
        return QLatin1Char('{') + entries.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    if (value.userType() == QMetaType::QString)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    return value.toString();
}

} // namespace

FakeBusService::FakeBusService(const QString& address, const QString& service, const QString& path)
    : m_connectionName(QStringLiteral("fake ") + service)
{
    QDBusConnection connection = QDBusConnection::connectToBus(address, m_connectionName);
    // The object is registered before the name is claimed, so a caller that sees the name also
    // finds the object. A failed step skips the rest.
    m_registered = connection.isConnected() && connection.registerVirtualObject(path, this)
        && connection.registerService(service);
}

FakeBusService::~FakeBusService()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void FakeBusService::answer(const QString& member, const QVariantList& values)
{
    m_answers.insert(member, Answer {values, {}, {}, false});
}

void FakeBusService::refuse(const QString& member, const QString& errorName, const QString& text)
{
    m_answers.insert(member, Answer {{}, errorName, text.isEmpty() ? errorName : text, false});
}

void FakeBusService::stayQuiet(const QString& member)
{
    m_answers.insert(member, Answer {{}, {}, {}, true});
}

void FakeBusService::react(const QString& member, Reaction reaction)
{
    m_reactions.insert(member, std::move(reaction));
}

QString FakeBusService::trace() const
{
    QStringList parts;
    for (const Call& call : calls) {
        QStringList arguments;
        for (const QVariant& argument : call.arguments)
            arguments.append(written(argument));
        parts.append(call.interface + QLatin1Char('.') + call.member + QLatin1Char('(')
            + arguments.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    return parts.join(QLatin1Char(' '));
}

bool FakeBusService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    Call call {message.interface(), message.member(), {}, message};
    for (const QVariant& argument : message.arguments())
        call.arguments.append(plain(argument));
    calls.append(call);
    // A member without a script gets a default Answer, which has no error and no values and so
    // leads to the empty reply.
    const Answer answer = m_answers.value(message.member());
    // True tells Qt the call was handled; with false it would send an error reply itself.
    // Returning here also skips the reaction.
    if (answer.quiet)
        return true;
    // This copy refers to the same connection and gives the reaction the non-const reference it
    // takes.
    QDBusConnection replying(connection);
    if (!answer.errorName.isEmpty())
        replying.send(message.createErrorReply(answer.errorName, answer.errorText));
    else
        replying.send(message.createReply(answer.values));
    if (const auto reaction = m_reactions.constFind(message.member()); reaction != m_reactions.cend())
        reaction.value()(call, replying);
    return true;
}

} // namespace vt::test
