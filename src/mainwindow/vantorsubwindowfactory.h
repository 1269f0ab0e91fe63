#pragma once

class Updater;
class VTIconLibrary;
class VTSetting;
class VTStore;
class VTUploadDialog;

// Makes the main window's sub-windows of the subsystems that are not built yet, and the updater; tests give a factory
// of fakes that record what the main window asks of them, with an updater that finds no network.
class VantorSubWindowFactory
{
public:
    virtual ~VantorSubWindowFactory() = default;

    virtual VTUploadDialog* createUploadDialog();
    virtual VTSetting* createSetting();
    virtual VTStore* createStore();
    virtual Updater* createUpdater();
    virtual VTIconLibrary* createIconLibrary();
};
