#pragma once

#include "platform/monitor/applicationtomonitor.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class QThread;
class QTimer;

// Watches the applications each plugin asked for and reports when one of them starts or ends. The process table
// is read on the monitor's own thread every few seconds, only while something is watched; the signal is raised on
// that thread, so receivers in other threads get it queued.
class MonitorApplicationsTool : public QObject
{
    Q_OBJECT

public:
    static constexpr int defaultScanIntervalMs = 2000;

    static MonitorApplicationsTool* instance(QObject* parent = nullptr);
    static void release();

    void startThread();
    // Replaces what the identifier watched; each record says whether the application ran when the watch began, so
    // only later changes are reported.
    void addMonitorApplication(const QString& identifier, const QList<ApplicationToMonitor>& applications);
    void removeMonitorApplication(const QString& identifier);
    QList<ApplicationToMonitor> monitoredApplications(const QString& identifier) const;

    void setScanInterval(int milliseconds);

Q_SIGNALS:
    // identifier, application, launched (false: terminated).
    void applicationLaunchedStateChanged(const QString& identifier, const QString& application, bool launched);

private:
    explicit MonitorApplicationsTool(QObject* parent);
    ~MonitorApplicationsTool() override;

    void scan();

    mutable QMutex m_mutex;
    QHash<QString, QList<ApplicationToMonitor>> m_watched;
    QThread* m_thread = nullptr;
    QTimer* m_timer = nullptr;
    int m_scanInterval = defaultScanIntervalMs;
};
