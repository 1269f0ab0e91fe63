#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

namespace vt::test {

// A desktop service played by the test on a bus: it owns its name on a connection of its own, writes down every
// call to its object ("Interface.Member(arguments)"), and answers each method with what the test set for it: by
// default an empty reply, else the values given, a D-Bus error, or nothing at all (a service that hangs).
class FakeBusService : public QDBusVirtualObject
{

public:
    struct Call
    {
        QString interface;
        QString member;
        // Dictionaries arrive as QVariantMap and variants unwrapped, so a test compares plain values.
        QVariantList arguments;
        QDBusMessage message;
    };
    // Runs once the call has been answered, for a service that reports later (a signal).
    using Reaction = std::function<void(const Call& call, QDBusConnection& connection)>;

    FakeBusService(const QString& address, const QString& service, const QString& path);
    ~FakeBusService() override;

    bool isRegistered() const { return m_registered; }
    void answer(const QString& member, const QVariantList& values);
    void refuse(const QString& member, const QString& errorName, const QString& text = QString());
    void stayQuiet(const QString& member);
    void react(const QString& member, Reaction reaction);

    QList<Call> calls;
    // The calls written as "Interface.Member(argument, ...)", joined by spaces.
    QString trace() const;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    struct Answer
    {
        QVariantList values;
        QString errorName;
        QString errorText;
        bool quiet = false;
    };

    QString m_connectionName;
    QHash<QString, Answer> m_answers;
    QHash<QString, Reaction> m_reactions;
    bool m_registered = false;
};

} // namespace vt::test
