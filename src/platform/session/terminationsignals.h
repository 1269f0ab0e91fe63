#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (the end of the user's session, a shutdown, Ctrl+C in a terminal) into a signal on the
// main thread, so the program quits through its ordinary quit path instead of dying with devices open.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    void onReadable();

    QSocketNotifier* m_notifier = nullptr;
};
