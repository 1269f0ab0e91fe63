#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QVariantList>

namespace vt::test {

// Records, in the order they are raised, the signals of one object whose names start with a prefix, with their
// arguments: what a set of QSignalSpy cannot tell is which of two signals came first. Direct connections only, so
// the signals must be raised on the recorder's thread.
class SignalSequence : public QObject
{
public:
    struct Entry
    {
        QByteArray name;
        QVariantList arguments;
    };

    explicit SignalSequence(QObject* sender, const QByteArray& namePrefix = "sig");

    QList<Entry> entries() const { return m_entries; }
    QList<QByteArray> names() const;
    void clear() { m_entries.clear(); }

    int qt_metacall(QMetaObject::Call call, int id, void** arguments) override;

private:
    QList<QMetaMethod> m_signals;
    QList<Entry> m_entries;
};

} // namespace vt::test
