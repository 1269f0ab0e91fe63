// The main window's calls into the scene panel, the catalogue, the search widget and the property inspector. The
// first three are plain panels until their classes are built, so their calls do nothing yet.

#include "mainwindow/vantor.h"

#include "appcore/utilities.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/vtpropertyinspectorwidget.h"

void Vantor::sceneSwitchToDefaultProfile(const QString& modelKey)
{
    Q_UNUSED(modelKey)
}

void Vantor::sceneSwitchProfile(const QString& modelKey, const QString& profileID)
{
    Q_UNUSED(modelKey)
    Q_UNUSED(profileID)
}

void Vantor::sceneUpdateDisplayDeviceList(const QString& displayName)
{
    Q_UNUSED(displayName)
}

void Vantor::sceneSetCurrentDisplayDevice(const QString& displayName)
{
    // The scene panel's device chooser raises the device switch when it does not show that device yet; without the
    // chooser, the switch runs directly so that a newly connected keypad still becomes the current device.
    if (VTCoreConfiguration::getDeviceByDeviceInfoName(displayName) != Utilities::getCurrentDevice()) {
        onUsbDeviceChanged(displayName);
    }
}

void Vantor::sceneInitProfileWidgetDisplay(const QString& modelKey)
{
    Q_UNUSED(modelKey)
}

void Vantor::sceneAddProfile(const ProfileInformation& information)
{
    Q_UNUSED(information)
}

void Vantor::sceneProfileAppIdentifierChanged(const ProfileInformation& information)
{
    Q_UNUSED(information)
}

void Vantor::sceneRenameProfile(const ProfileInformation& information)
{
    Q_UNUSED(information)
}

void Vantor::sceneDeleteProfile(const ProfileInformation& information)
{
    Q_UNUSED(information)
}

void Vantor::treeNormalSetup() { }

void Vantor::treeMultiActionsSetup() { }

void Vantor::treeKnobOperatingGroupSetup() { }

void Vantor::treeShowPlugin(const QString& pluginName, const QString& pluginsFolder)
{
    Q_UNUSED(pluginName)
    Q_UNUSED(pluginsFolder)
}

void Vantor::treeHidePlugin(const QString& pluginName, const QString& pluginsFolder)
{
    Q_UNUSED(pluginName)
    Q_UNUSED(pluginsFolder)
}

void Vantor::treeUpdatePlugin(const QString& pluginName, const QString& pluginsFolder)
{
    Q_UNUSED(pluginName)
    Q_UNUSED(pluginsFolder)
}

void Vantor::treeUninstallPlugin(const QString& pluginName, const QString& pluginsFolder)
{
    Q_UNUSED(pluginName)
    Q_UNUSED(pluginsFolder)
}

void Vantor::searchCurrentDeviceChanged(const QString& modelKey)
{
    Q_UNUSED(modelKey)
}

void Vantor::inspectorShowSelectActionTipsWidget()
{
    m_propertyInspector->showSelectActionTipsWidget();
}

void Vantor::inspectorClosePluginInstallerWindows()
{
    m_propertyInspector->closePluginInstallerWindows();
}

void Vantor::inspectorShowMultiActionConfigWidget(bool shown)
{
    if (shown) {
        m_propertyInspector->onShowMultiActionConfigWidget();
    } else {
        m_propertyInspector->onHideMultiActionConfigWidget();
    }
}
