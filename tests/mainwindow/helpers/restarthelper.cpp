// vt-restart-helper: the application's start-up sequence, restarting itself once a second after its first show. The
// marker file named by VT_RESTART_MARKER tells the restarted process that the restart has happened. Every start says
// "vt-restart-helper shown" on its standard output once its window is up.

#include "mainwindow/vantor.h"
#include "mainwindow/vantorstartup.h"

#include <QFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    return VantorStartup::run(argc, argv, [](Vantor* window) {
        std::fputs("vt-restart-helper shown\n", stdout);
        std::fflush(stdout);
        QFile marker(qEnvironmentVariable("VT_RESTART_MARKER"));
        if (marker.exists() || !marker.open(QIODevice::WriteOnly)) {
            return;
        }
        marker.close();
        QTimer::singleShot(1000, window, &Vantor::restartApp);
    });
}
