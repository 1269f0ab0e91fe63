#pragma once

// A virtual keypad in this process and a device object opened on it, for the benchmarks that time a path from the
// device object to what the keypad received.

#include "platform/device/vtdevice.h"
#include "virtualkeypad.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace vt::bench {

class VirtualKeypadDevice
{
public:
    // Starts the keypad (after configure has set what it answers) and opens the device on it. Null when both are up,
    // otherwise why the benchmark cannot run.
    const char* open(const QString& modelKey, const std::function<void(VirtualKeypad&)>& configure = {})
    {
        qputenv("VANTOR_VIRTUAL_DEVICES", QFile::encodeName(m_folder.path()));
        m_keypad = std::make_unique<VirtualKeypad>(modelKey, QStringLiteral("BENCH"));
        m_keypad->setRecordCommands(false);
        if (configure)
            configure(*m_keypad);
        if (!m_keypad->start(m_folder.path()))
            return "the virtual keypad did not start";
        m_device = std::make_unique<VTDevice>(nullptr);
        m_device->setCurrentDeviceUUID(modelKey);
        if (!m_device->openHidDevice(m_keypad->model()->vendorId, m_keypad->model()->productId, QString()))
            return "the device did not open";
        return nullptr;
    }

    VirtualKeypad& keypad() { return *m_keypad; }
    VTDevice& device() { return *m_device; }
    // The keypad's socket folder, which also holds whatever the benchmark writes for the run.
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<VirtualKeypad> m_keypad;
    // Closed and gone before the keypad it writes to.
    std::unique_ptr<VTDevice> m_device;
};

} // namespace vt::bench
