#pragma once

#include <QJsonObject>
#include <QString>

// An output's state as a state-changed message reports it.
class OBSOutputStateChanged
{
public:
    explicit OBSOutputStateChanged(const QString& message = QString());

    bool outputActive() const;
    QString outputPath() const;
    QString outputState() const;

private:
    QJsonObject m_data;
};
