// What the window shows of the keypads: a keypad connected or lost, and the switch of the current device. The
// connections themselves are KeypadConnections'.

#include "mainwindow/vantor.h"

#include "catalogue/vtactiontreewidget.h"
#include "catalogue/vtmultiactionconfigwidget.h"
#include "catalogue/vtsearchwidget.h"
#include "devices/vtactioncanvaswidget.h"
#include "devices/vtdevicedisplaywidget.h"
#include "editions/vtcoreconfiguration.h"
#include "inspector/vtpropertyinspectorwidget.h"
#include "online/vtstore.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"
#include "scenes/vtdeviceprofilemanagewidget.h"
#include "settings/vtsetting.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QMutexLocker>

void Vantor::onDeviceConnected(VTDevice* device)
{
    if (!device) {
        return;
    }
    const QString modelKey = device->getCurrentDeviceUUID();
    const QString displayName = VTCoreConfiguration::getDeviceInfoName(modelKey);
    if (modelKey == Utilities::getCurrentDevice()) {
        setDeviceStatusTitle(true);
        showDeviceInSettings(device);
        m_sceneWidget->updateDisplayDeviceList(displayName);
    } else {
        m_sceneWidget->setCurrentDisplayDevice(displayName);
    }
}

void Vantor::onDeviceDisconnected(VTDevice* device)
{
    if (device && device->getCurrentDeviceUUID() == Utilities::getCurrentDevice()) {
        showDeviceInSettings(device);
    }
}

void Vantor::clearCopiedAction()
{
    // Switching the device invalidates a copied key, but the user's own clipboard content is none of our business:
    // only the application's copied-action record is cleared.
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (data && data->objectName() == QLatin1String("vtCopyAction")) {
        clipboard->clear();
    }
}

void Vantor::onUsbDeviceChanged(const QString& displayName)
{
    QMutexLocker locker(&m_currentDeviceMutex);
    clearCopiedAction();

    QString modelKey = VTCoreConfiguration::getDeviceByDeviceInfoName(displayName);
    if (modelKey.isEmpty()) {
        modelKey = VTCoreConfiguration::getDeviceByDeviceInfoName(VTCoreConfiguration::getSupportedDefaultDevice());
    }
    Utilities::saveCurrentDevice(modelKey);

    QString profileName;
    QString profilePath;
    Utilities::getDeviceConfig(modelKey, profileName, profilePath);
    switchDeviceScene(modelKey, profileName, profilePath);

    m_canvas->updateCurrentWidgetDisplay(modelKey, QString(), false);
    m_canvas->isPluginHaveBeenDeleted(modelKey, QString(), QString());
    m_canvas->show();

    showInspectorMultiActionMode(false);
    m_propertyInspector->show();
    m_multiActionConfigWidget->setMultiActionPointer(nullptr);
    m_multiActionConfigWidget->hide();
    m_actionTree->onNormalSetup();
    m_propertyInspector->showSelectActionTipsWidget();
    m_searchWidget->onCurrentDeviceChanged(modelKey);
    m_canvas->stopAudioPlay(QString());

    m_sceneWidget->initProfileWidgetDisplay(modelKey);
    if (m_setting) {
        m_setting->initEditProfileWidget(modelKey);
    }
    if (m_store && m_store->isVisible()) {
        m_store->reloadStore();
    }

    VTDeviceDisplayWidget* view = m_canvas->getCurrentDisplayWidget();
    VTDevice* device = view ? view->getCurrentDevice() : nullptr;
    if (device) {
        setDeviceStatusTitle(device->isHidDeviceOpen());
    }
    showDeviceInSettings(device);
}
