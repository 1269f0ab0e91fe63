// The main window's calls into the catalogue, the search widget and the property inspector. The first two are plain
// panels until their classes are built, so their calls do nothing yet.

#include "mainwindow/vantor.h"

#include "inspector/vtpropertyinspectorwidget.h"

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
