#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>
#include <QWidget>

class QLineEdit;

// The settings page of the network address a keypad model takes (hardware address, IPv4 address, mask, gateway),
// kept in "VantorDeviceAddress.json" (DeviceAddressFile), whose compact JSON the device settings upload sends to the
// device as it stands. The page saves a field after every edit, valid or not; a check icon in each field only shows
// whether the text is a complete address.
class VTDeviceAddress : public QWidget
{
    Q_OBJECT

public:
    explicit VTDeviceAddress(QWidget* parent = nullptr);

    // The file's reads and writes, as DeviceAddressFile does them.
    static QJsonDocument getDeviceAddress();
    static bool saveDeviceAddress(QJsonObject& address);
    static bool saveDeviceAddress(QJsonDocument& address);
    // The host's own hardware and IPv4 addresses ("" and "127.0.0.1" when it has none).
    static QString getMAC();
    static QString getIP();

    // Whole-text checks behind the icons.
    static bool isCompleteMac(const QString& text);
    static bool isCompleteIPv4(const QString& text);

    static QString filePath();

public Q_SLOTS:
    void macChanged(const QString& text);
    void ipChanged(const QString& text);
    void maskChanged(const QString& text);
    void gatewayChanged(const QString& text);

private:
    QLineEdit* addRow(const QString& label, const QString& placeholder, const QRegularExpression& typing,
        const QString& actionName, const QString& value, bool complete);
    void saveField(const QString& key, const QString& text, bool complete, const QString& actionName);
};
