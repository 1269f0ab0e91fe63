#pragma once

// The window's key router with its device open on a virtual keypad, for the tests that press a key on the keypad
// and watch what its action does.

#include "devices/vtactioncanvaswidget.h"
#include "editions/modelcatalogue.h"
#include "platform/device/vtdevice.h"
#include "profiles/utilities.h"
#include "tiles/vtactioncanvaslabel.h"
#include "virtualkeypad.h"

#include <QTest>

#include <memory>

namespace vt::test {

class RoutedKeypad
{
public:
    // Starts the keypad in the socket folder and opens it as the current device, showing its scene.
    RoutedKeypad(const QString& modelKey, const QString& serial, const QString& socketFolder)
        : keypad(modelKey, serial)
    {
        if (!keypad.start(socketFolder))
            return;
        // The router shows the scene of the device saved as current when it is made.
        Utilities::saveCurrentDevice(modelKey);
        m_router = std::make_unique<VTActionCanvasWidget>();
        const ModelCatalogue::Model* model = ModelCatalogue::instance().model(modelKey);
        VTDevice* device = m_router->onDeviceConnected(model->vendorId, model->productId, QString(), -1, -1);
        if (!device || !device->isHidDeviceOpen()
            || !QTest::qWaitFor([this] { return keypad.finishCount() >= 1; }, 10000))
            return;
        m_router->updateCurrentWidgetDisplay(modelKey, QString(), false);
        m_open = true;
    }
    ~RoutedKeypad()
    {
        if (m_router)
            m_router->closeAllDeviceConnected();
    }
    RoutedKeypad(const RoutedKeypad&) = delete;
    RoutedKeypad& operator=(const RoutedKeypad&) = delete;

    bool isOpen() const { return m_open; }
    // The key at the location, nullptr when the scene has none there.
    VTActionCanvasLabel* key(int location)
    {
        if (!m_router)
            return nullptr;
        for (VTActionCanvasLabel* tile : m_router->getAllActionCanvasLabel()) {
            if (tile->getLocation() == location)
                return tile;
        }
        return nullptr;
    }
    // Puts the action on the key, as a drop from the catalogue does.
    static ActionData place(VTActionCanvasLabel* key, const QString& uuid, const QString& name)
    {
        ActionData action;
        action.coordinates = ActionData::coordinatesKey(key->getColumn(), key->getRow());
        action.uuid = uuid;
        action.name = name;
        action.controller = key->getController();
        action.states = QJsonArray {QJsonObject {{"Title", QString()}}};
        key->setActionData(action);
        return action;
    }

    VirtualKeypad keypad;

private:
    std::unique_ptr<VTActionCanvasWidget> m_router;
    bool m_open = false;
};

} // namespace vt::test
