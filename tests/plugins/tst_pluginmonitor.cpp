/*
 * Drives MonitorPluginProgressTool through its life as a single shared object: instance() yields
 * it, startThread() begins its passes, wakeUp() asks for another and release() ends it. Progress
 * is read by polling passCount(), because passes run apart from the test's own thread. Each test
 * ends by releasing the monitor, so the next one starts counting from zero.
 */
#include "plugins/monitorpluginprogresstool.h"
#include "plugins/vtpluginmanager.h"
#include "support/testenvironment.h"

#include <QSignalSpy>
#include <QTest>

class TstPluginMonitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        vt::test::prepareTestEnvironment();
        VTPluginManager::instance();
    }

    void releaseBeforeStart()
    {
        MonitorPluginProgressTool::instance();
        MonitorPluginProgressTool::release();
        // The monitor is already gone here, so the repeated call has to do nothing.
        MonitorPluginProgressTool::release();
    }

    void passesChangeNothingAndRaiseNothing()
    {
        PluginCode entry;
        entry.uuid = QStringLiteral("MONITORED");
        entry.folderName = QStringLiteral("com.example.monitored.vtPlugin");
        VTPluginManager::instance()->setPluginCode(entry.uuid, entry);
        MonitorPluginProgressTool* monitor = MonitorPluginProgressTool::instance();
        QSignalSpy restarts(monitor, &MonitorPluginProgressTool::sigPluginProgressNeedToRestart);
        monitor->startThread();
        // The wake-up is sent only after this first pass, so the second pass must come from
        // wakeUp() alone.
        QTRY_COMPARE(monitor->passCount(), 1);
        monitor->wakeUp();
        QTRY_COMPARE(monitor->passCount(), 2);
        QCOMPARE(restarts.size(), 0);
        QCOMPARE(VTPluginManager::instance()->getPluginCode(entry.uuid).folderName, entry.folderName);
        MonitorPluginProgressTool::release();
    }

    // Quick starts and stops, with wake-ups in between: no wake-up is lost and release never hangs.
    void fastStartAndStop()
    {
        for (int round = 0; round < 20; ++round) {
            MonitorPluginProgressTool* monitor = MonitorPluginProgressTool::instance();
            monitor->startThread();
            monitor->wakeUp();
            // One pass for the start and one for the wake-up, even if the wake-up arrives before
            // the first pass began.
            QTRY_VERIFY(monitor->passCount() >= 2);
            MonitorPluginProgressTool::release();
        }
    }

    // Released while a pass is under way (the registry lock held by another thread meanwhile).
    void releaseDuringAPass()
    {
        MonitorPluginProgressTool* monitor = MonitorPluginProgressTool::instance();
        // Taken before the start so that a pass needing the lock must wait, and given back before
        // release() so that the waiting pass can finish.
        VTPluginManager::releaseMutex.lock();
        monitor->startThread();
        VTPluginManager::releaseMutex.unlock();
        MonitorPluginProgressTool::release();
    }
};

QTEST_MAIN(TstPluginMonitor)
#include "tst_pluginmonitor.moc"
