#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// OBS Studio's profiles, the answer to GetProfileList, read from the whole response message.
class OBSProfile
{
public:
    explicit OBSProfile(const QString& message = QString());

    QString currentProfileName() const;
    QList<QString> profiles() const;

private:
    QJsonObject m_data;
};
