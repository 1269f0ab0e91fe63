#pragma once

#include "streaming/obs/obstransitionsettings.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// The scene transitions, the answer to GetSceneTransitionList, read from the whole response message.
class OBSTransition
{
public:
    explicit OBSTransition(const QString& message = QString());
    // From the "responseData" of a message already parsed.
    explicit OBSTransition(const QJsonObject& responseData);

    QString currentSceneTransitionName() const;
    QString currentSceneTransitionKind() const;
    QList<OBSTransitionSettings> transitions() const;

private:
    QJsonObject m_data;
};

Q_DECLARE_METATYPE(OBSTransition)
