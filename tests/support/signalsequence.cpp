#include "signalsequence.h"

#include <QMetaObject>

namespace vt::test {

SignalSequence::SignalSequence(QObject* sender, const QByteArray& namePrefix)
{
    const QMetaObject* meta = sender->metaObject();
    // Each recorded signal is connected to a slot number of its own past QObject's methods, which qt_metacall below
    // receives; that is how QSignalSpy listens without a meta-object of its own.
    const int firstSlot = QObject::staticMetaObject.methodCount();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal || !method.name().startsWith(namePrefix))
            continue;
        QMetaObject::connect(sender, i, this, firstSlot + int(m_signals.size()), Qt::DirectConnection);
        m_signals.append(method);
    }
}

QList<QByteArray> SignalSequence::names() const
{
    QList<QByteArray> result;
    for (const Entry& entry : m_entries)
        result.append(entry.name);
    return result;
}

int SignalSequence::qt_metacall(QMetaObject::Call call, int id, void** arguments)
{
    id = QObject::qt_metacall(call, id, arguments);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (id < int(m_signals.size())) {
        const QMetaMethod& signal = m_signals.at(id);
        Entry entry {signal.name(), {}};
        for (int i = 0; i < signal.parameterCount(); ++i)
            entry.arguments.append(QVariant(signal.parameterMetaType(i), arguments[i + 1]));
        m_entries.append(entry);
    }
    return -1;
}

} // namespace vt::test
