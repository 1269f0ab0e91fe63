/*
 * Keeps one list of recorded calls for the whole process. record() appends to it from any thread,
 * and the readers hand out copies taken under the same mutex.
 */
#include "support/callrecorder.h"

#include <QMutexLocker>

CallRecorder::CallRecorder(QObject* parent)
    : QObject(parent)
{ }

CallRecorder* CallRecorder::instance()
{
    // Never destroyed: stand-ins may still record from worker threads while the application shuts down.
    static CallRecorder* recorder = new CallRecorder;
    return recorder;
}

void CallRecorder::record(const QString& name, const QVariantList& args)
{
    CallRecorder* recorder = instance();
    {
        // Released before the signal is emitted: the mutex is not recursive, so a receiver that
        // asks for calls() would otherwise block for ever.
        QMutexLocker locker(&recorder->m_mutex);
        recorder->m_calls.append({name, args});
    }
    Q_EMIT recorder->sigCalled(name, args);
}

QList<CallRecorder::Call> CallRecorder::calls() const
{
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

QList<QVariantList> CallRecorder::calls(const QString& name) const
{
    QMutexLocker locker(&m_mutex);
    QList<QVariantList> result;
    for (const Call& call : m_calls) {
        if (call.name == name)
            result.append(call.args);
    }
    return result;
}

int CallRecorder::count(const QString& name) const
{
    return static_cast<int>(calls(name).size());
}

void CallRecorder::clear()
{
    QMutexLocker locker(&m_mutex);
    m_calls.clear();
}
