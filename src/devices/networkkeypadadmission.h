#pragma once

#include <QPointer>
#include <QString>
#include <QTcpSocket>

// Network keypads are admitted only when the device list of the content server names their vendor id, product id
// and device id exactly. The list is read with a time limit, so a server that does not answer keeps no device waiting.
class NetworkKeypadAdmission
{
public:
    // Waits for the device list in a local event loop, during which the device may go away. A refused device is
    // closed and logged; false also when it went away meanwhile.
    static bool admit(
        const QPointer<QTcpSocket>& client, const QString& vendorId, const QString& productId, const QString& deviceId);
    // The model of a network keypad's hexadecimal vendor and product id; empty when the catalogue has none.
    static QString modelKey(const QString& vendorId, const QString& productId);
};
