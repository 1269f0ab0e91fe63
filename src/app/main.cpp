/*
 * Hands the command line to VantorStartup::run() and returns its result as exit code.
 */
#include "mainwindow/vantorstartup.h"

int main(int argc, char* argv[])
{
    return VantorStartup::run(argc, argv);
}
