#pragma once

// CallRecorder: the tests' record of calls that their fakes of other classes receive. A fake does nothing but
//     CallRecorder::record(QStringLiteral("VTPluginServer::willAppear"), {uuid, context, ...});
// and returns a neutral value. The name is "<Class>::<method>", the arguments are the call's own, in order.
//
// Tests observe the calls either through the history (calls(), count(), clear()) or through sigCalled. record() is
// safe from any thread (the multi-action worker calls stand-ins from its own thread); sigCalled is emitted on the
// calling thread, so a receiver that must run on the test's thread connects with a context object on that thread.

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariantList>

class CallRecorder : public QObject
{
    Q_OBJECT

public:
    struct Call
    {
        QString name;
        QVariantList args;
    };

    static CallRecorder* instance();
    static void record(const QString& name, const QVariantList& args = {});

    QList<Call> calls() const;
    // The calls of one name, in order; only their arguments.
    QList<QVariantList> calls(const QString& name) const;
    int count(const QString& name) const;
    void clear();

Q_SIGNALS:
    void sigCalled(const QString& name, const QVariantList& args);

private:
    explicit CallRecorder(QObject* parent = nullptr);

    mutable QMutex m_mutex;
    QList<Call> m_calls;
};
