#pragma once

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

// One scene transition: the answer to GetCurrentSceneTransition, or one entry of a transition list.
class OBSTransitionSettings
{
public:
    explicit OBSTransitionSettings(const QJsonObject& data = QJsonObject());

    QString transitionName() const;
    QString transitionKind() const;
    int transitionDuration() const;
    bool transitionFixed() const;
    bool transitionConfigurable() const;
    QJsonObject transitionSettings() const;

private:
    QJsonObject m_data;
};

Q_DECLARE_METATYPE(OBSTransitionSettings)
