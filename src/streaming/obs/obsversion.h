#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// What OBS Studio tells of itself, the answer to GetVersion, read from the whole response message.
class OBSVersion
{
public:
    explicit OBSVersion(const QString& message = QString());
    // From the "responseData" of a message already parsed.
    explicit OBSVersion(const QJsonObject& responseData);

    // The obs-websocket version ("obsWebSocketVersion").
    QString pluginVersion() const;
    QString obsVersion() const;
    double rpcVersion() const;
    QList<QString> availableRequests() const;
    QList<QString> supportedImageFormats() const;
    QString platform() const;
    QString platformDescription() const;

private:
    QJsonObject m_data;
};

Q_DECLARE_METATYPE(OBSVersion)
