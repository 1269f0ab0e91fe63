/*
 * Starts the keypad in a temporary folder, opens the tiles' device with the model's identifiers
 * and waits for its write thread. A failed start or opening leaves isOpen() false, so a test
 * checks it first.
 */
#pragma once

// A tile fixture whose device object is open on an in-process virtual keypad of the model.

#include "editions/modelcatalogue.h"
#include "tiles/tilefixture.h"
#include "virtualkeypad.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace vt::test {

class DeviceFixture
{
public:
    explicit DeviceFixture(const QString& modelKey)
        : tiles(modelKey)
        , keypad(modelKey, QStringLiteral("S1"))
    {
        qputenv("VANTOR_VIRTUAL_DEVICES", m_folder.path().toLocal8Bit());
        if (!keypad.start(m_folder.path()))
            return;
        VTDevice* device = tiles.device.get();
        // The spy must exist before the device opens, or an early start signal would be missed.
        QSignalSpy started(device, &VTDevice::sigWriteThreadHasStarted);
        const ModelCatalogue::Model* model = keypad.model();
        device->openHidDevice(model->vendorId, model->productId, QString(), model->usagePage, model->usage);
        m_open = device->isHidDeviceOpen() && started.wait(5000);
    }

    bool isOpen() const { return m_open; }
    VTDevice* device() { return tiles.device.get(); }

private:
    // Declared first and so destroyed last: the folder outlives the keypad and the tiles.
    QTemporaryDir m_folder;
    bool m_open = false;

public:
    TileFixture tiles;
    VirtualKeypad keypad;
};

} // namespace vt::test
