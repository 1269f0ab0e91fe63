/*
 * Default makers of the main window's sub-windows. Each call allocates a new object without a
 * parent and returns the raw pointer; nothing here keeps or deletes it.
 */
#include "mainwindow/vantorsubwindowfactory.h"

#include "mainwindow/vtsettingscenepage.h"
#include "online/updater.h"
#include "online/vticonlibrary.h"
#include "online/vtstore.h"
#include "settings/vtuploaddialog.h"

VTUploadDialog* VantorSubWindowFactory::createUploadDialog()
{
    return new VTUploadDialog;
}

VTSetting* VantorSubWindowFactory::createSetting()
{
    return new VTSettingScenePage;
}

VTStore* VantorSubWindowFactory::createStore()
{
    return new VTStore;
}

Updater* VantorSubWindowFactory::createUpdater()
{
    return new Updater;
}

VTIconLibrary* VantorSubWindowFactory::createIconLibrary()
{
    return new VTIconLibrary;
}
