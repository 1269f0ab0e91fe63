// The main window's slots for scenes, the shown device, the sub-windows and new key tiles.

#include "mainwindow/vantor.h"

#include "catalogue/vtactiontreewidget.h"
#include "catalogue/vtmultiactionconfigwidget.h"
#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/modelcatalogue.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/vtactionpropertyinspectorlabel.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "mainwindow/vantorsubwindowfactory.h"
#include "mainwindow/vtdebugger.h"
#include "online/vticonlibrary.h"
#include "online/vtstore.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"
#include "profiles/vtprofilemanager.h"
#include "scenes/vtdeviceprofilemanagewidget.h"
#include "settings/vtsetting.h"
#include "tiles/vtactioncanvaslabel.h"
#include "widgets/windowplacement.h"

namespace {

// Carries a scene choice from the slots into the profile store and back out to the canvas, the
// inspector and the scene panel, opens the secondary windows and wires freshly made tiles.
// Creating or selecting a scene runs through onProfileChanged, which stores and switches it and
// then redraws fully if its model is the current one. The canvas and the multi-action panel take
// turns in the same place, and the methods that swap them also set the inspector mode and the
// action tree. The panels must already have been built by initWidget.
void showAndRaise(QWidget* window)
{
    window->show();
    window->activateWindow();
    // show() leaves a minimised window minimised, so that bit is cleared here. The other bits
    // survive: maximised plus minimised becomes maximised plus active.
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->raise();
}

} // namespace

void Vantor::switchDeviceScene(const QString& modelKey, QString profileName, QString profilePath)
{
    // One missing half replaces both, so the id and the folder come from the same scene. A model
    // with no scenes keeps the values it was given, and those are still saved and switched to.
    if (profileName.isEmpty() || profilePath.isEmpty()) {
        const QList<ProfileInformation> scenes
            = VTProfileManager::instance()->getManifestProfileNameList().value(modelKey);
        if (!scenes.isEmpty()) {
            profileName = scenes.first().profileID;
            profilePath = scenes.first().folderPath;
        }
    }
    Utilities::saveDeviceConfig(modelKey, profileName, profilePath);
    VTProfileManager::instance()->switchProfile(modelKey, profileName, profilePath);
}

void Vantor::onProfileChanged(const ProfileInformation& information)
{
    onProfileChanged(information, true);
}

void Vantor::onProfileChanged(const ProfileInformation& information, bool notify)
{
    // The field called deviceUUID serves as the model key here: it is compared with the current
    // device and used to look up the model's scenes.
    const QString modelKey = information.deviceUUID;
    if (VTDeviceDisplayWidget* view = m_canvas->getCurrentDisplayWidget()) {
        VTDevice* device = view->getCurrentDevice();
        // Two cases get the disappear notice: the view's device is of this model, or it is not (or
        // there is none) but the model is the selected one. Only the first has a device to clear.
        // Both must run before switchDeviceScene, while the old scene is still active.
        if (device && device->getCurrentDeviceUUID() == modelKey) {
            // Models in this list keep what their keys show across the switch; the others are
            // wiped before the new scene arrives.
            if (!ModelCatalogue::instance().isInModelList(QStringLiteral("keepShownDataModels"), modelKey)) {
                device->clearAllData();
            }
            if (notify) {
                view->willDisappear();
            }
        } else if (notify && Utilities::getCurrentDevice() == modelKey) {
            view->willDisappear();
        }
    }

    QString profileName = information.profileID;
    QString profilePath = information.folderPath;
    // The names are passed by value, so a scene picked there in place of empty ones does not come
    // back to this method.
    switchDeviceScene(modelKey, profileName, profilePath);

    // The current model is redrawn and the multi-action panel is closed. Another model just has
    // its data refreshed, so a change to it does not disturb what the user is editing.
    if (Utilities::getCurrentDevice() == modelKey) {
        updateDisplay(modelKey);
        showActionCanvasWidget();
    } else {
        m_canvas->updateDisplayWidgetData(modelKey, QString());
        m_canvas->isPluginHaveBeenDeleted(modelKey, QString(), QString());
    }
}

void Vantor::updateDisplay(const QString& modelKey)
{
    QString shown = modelKey;
    // A model this edition does not support is replaced by the default one, which is also saved as
    // the current device so that the stored choice and the display agree.
    if (!Utilities::isSoftwareSupportDevice(shown)) {
        shown = VTCoreConfiguration::getDeviceByDeviceInfoName(VTCoreConfiguration::getSupportedDefaultDevice());
        Utilities::saveCurrentDevice(shown);
    }
    m_canvas->updateCurrentWidgetDisplay(shown, QString(), true);
    m_canvas->isPluginHaveBeenDeleted(shown, QString(), QString());
    // The inspector may still describe a tile of the previous scene, so it goes back to its hint
    // page.
    m_propertyInspector->showSelectActionTipsWidget();
}

void Vantor::onCreateProfile()
{
    const ProfileData data = VTProfileManager::instance()->createProfile(Utilities::getCurrentDevice(), QString());
    const ProfileInformation information(data.folderName, data.folderPath, data.deviceUUID, data.name, QString());
    onProfileChanged(information, true);
    m_sceneWidget->onAddProfile(information);
    // The window is not created just for this: settingWindow() loads the model's scenes when it is
    // first built, so a later window catches up by itself.
    if (m_setting) {
        m_setting->updateProfileEditWidgetDisplay(information, false);
    }
}

void Vantor::onProfileAppIdentifierChanged(const ProfileInformation& information)
{
    m_sceneWidget->onProfileAppIdentifierChanged(information);
}

void Vantor::onRenameProfile(const ProfileInformation& information)
{
    m_sceneWidget->onRenameProfile(information);
    VTProfileManager::instance()->renameManifestProfileName(information);
}

void Vantor::onRemoveProfile(const ProfileInformation& information)
{
    // The panel is told while the store still holds the scene; the manifest entry follows, and the
    // profile itself goes last.
    m_sceneWidget->onDeleteProfile(information);
    VTProfileManager::instance()->removeManifestProfileName(information);
    VTProfileManager::instance()->deleteProfile(information.profileID);
}

void Vantor::onSelectProfile(const ProfileInformation& information)
{
    onProfileChanged(information, true);
}

void Vantor::showDebuggerWindow()
{
    if (m_debugger) {
        showAndRaise(m_debugger);
    }
}

void Vantor::showSettingWindow()
{
    // The first call may build the window, and the second returns the same one. Placing it before
    // it is shown keeps it from appearing elsewhere and then jumping.
    WindowPlacement::centreOver(settingWindow(), this);
    showAndRaise(settingWindow());
}

void Vantor::showStoreWindow(const QString& parameter)
{
    if (!m_store) {
        return;
    }
    // An open store is brought forward but not left at that: it is centred again and given the new
    // parameter like a closed one.
    if (m_store->isVisible()) {
        m_store->activateWindow();
        m_store->raise();
    }
    WindowPlacement::centreOver(m_store, this);
    m_store->loadStore(parameter);
}

void Vantor::showIconLibraryWindow()
{
    m_iconLibrary = m_factory->createIconLibrary();
    VTIconLibrary* library = m_iconLibrary;
    // The handler holds its own window rather than reading the member. If window A is released
    // after B was opened, A is deleted and the member still points to B. Deletion is deferred
    // because the signal comes from the window being deleted.
    connect(library, &VTIconLibrary::sigReleaseIconLibrary, this, [this, library] {
        library->deleteLater();
        if (m_iconLibrary == library) {
            m_iconLibrary = nullptr;
        }
    });
    connect(
        library, &VTIconLibrary::sigUninstallIconLibrary, this, &Vantor::onUninstallUpdateVantorStoreDownloadedData);
    connect(library, &VTIconLibrary::sigUpdateActionIcon, m_propertyInspector->getActionPropertyInspectorLabel(),
        &VTActionPropertyInspectorLabel::loadCustomImage);
    WindowPlacement::centreOver(library, this);
    library->show();
}

void Vantor::onConnectActionCanvasLabelSignal(QList<VTActionCanvasLabel*> labels)
{
    VTPropertyInspectorWidget* inspector = m_propertyInspector;
    // Each tile should pass through here once. These are plain connections, so a second pass would
    // deliver each signal twice.
    for (VTActionCanvasLabel* tile : labels) {
        connect(tile, &VTActionCanvasLabel::sigKeyDownForPrivatePluginAction, inspector,
            &VTPropertyInspectorWidget::sigKeyDownForPrivatePluginAction);
        connect(tile, &VTActionCanvasLabel::sigKeyUpForPrivatePluginAction, inspector,
            &VTPropertyInspectorWidget::sigKeyUpForPrivatePluginAction);
        connect(tile, &VTActionCanvasLabel::sigWillAppearForPrivatePluginAction, inspector,
            &VTPropertyInspectorWidget::sigWillAppearForPrivatePluginAction);
        connect(tile, &VTActionCanvasLabel::sigWillDisappearForPrivatePluginAction, inspector,
            &VTPropertyInspectorWidget::sigWillDisappearForPrivatePluginAction);
        connect(tile, &VTActionCanvasLabel::sigShowSelectActionTipsWidget, inspector,
            &VTPropertyInspectorWidget::showSelectActionTipsWidget);
        connect(tile, &VTActionCanvasLabel::sigShowAddActionTipsWidget, inspector,
            &VTPropertyInspectorWidget::showAddActionTipsWidget);
        connect(tile, &VTActionCanvasLabel::sigShowActionPropertyInspectorWidget, inspector,
            &VTPropertyInspectorWidget::showActionPropertyInspectorWidget);
        connect(tile, &VTActionCanvasLabel::tryToUpdateChoosingLabelPixmap, inspector,
            &VTPropertyInspectorWidget::updatePropertyInspectorActionCanvasLabelPixmap);
        connect(tile, &VTActionCanvasLabel::sigSendYouTubeChatMessage, inspector,
            &VTPropertyInspectorWidget::sendYouTubeChatMessage);
        connect(tile, &VTActionCanvasLabel::sigGetYouTubeViewersCounts, inspector,
            &VTPropertyInspectorWidget::getYouTubeViewersCounts);
        // The one connection that runs the other way: a new viewer count from the inspector
        // reaches all connected tiles.
        connect(inspector, &VTPropertyInspectorWidget::viewersCountsChanged, tile,
            &VTActionCanvasLabel::setYouTubeViewersCounts);
        connect(tile, &VTActionCanvasLabel::doubleClickedMultiAction, this, &Vantor::showMultiActionConfigWidget);
        connect(tile, &VTActionCanvasLabel::doubleClickedKnobOperatingGroupAction, this,
            &Vantor::showKnobOperatingGroupActionConfigWidget);
    }
}

void Vantor::showMultiActionConfigWidget(VTActionCanvasLabel* tile)
{
    // The canvas and the panel share one layout cell area, so the canvas is hidden before the
    // panel is shown. showActionCanvasWidget undoes this.
    m_canvas->hide();
    showInspectorMultiActionMode(true);
    m_propertyInspector->show();
    m_multiActionConfigWidget->setTextIndex(0);
    m_multiActionConfigWidget->setMultiActionPointer(tile);
    m_multiActionConfigWidget->show();
    m_actionTree->onMulticationsSetup();
}

void Vantor::showKnobOperatingGroupActionConfigWidget(VTActionCanvasLabel* tile)
{
    m_canvas->hide();
    showInspectorMultiActionMode(true);
    m_propertyInspector->show();
    // Text index 1 and the knob setup of the tree are what set this apart from the multi-action
    // case, which uses 0.
    m_multiActionConfigWidget->setTextIndex(1);
    m_multiActionConfigWidget->setMultiActionPointer(tile);
    m_multiActionConfigWidget->show();
    m_actionTree->onKnobOperatingGroupActionSetup();
}

void Vantor::showActionCanvasWidget()
{
    m_canvas->show();
    showInspectorMultiActionMode(false);
    m_propertyInspector->show();
    // The panel lets go of its tile, so it holds no pointer to one that a later scene change may
    // destroy.
    m_multiActionConfigWidget->setMultiActionPointer(nullptr);
    m_multiActionConfigWidget->hide();
    m_actionTree->onNormalSetup();
}
