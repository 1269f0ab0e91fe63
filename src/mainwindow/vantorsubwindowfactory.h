#pragma once

class VTIconLibrary;
class VTSetting;
class VTStore;
class VTUploadDialog;

// Makes the main window's sub-windows of the subsystems that are not built yet; tests give a factory of fakes that
// record what the main window asks of them.
class VantorSubWindowFactory
{
public:
    virtual ~VantorSubWindowFactory() = default;

    virtual VTUploadDialog* createUploadDialog();
    virtual VTSetting* createSetting();
    virtual VTStore* createStore();
    virtual VTIconLibrary* createIconLibrary();
};
