/*
 * Packs an action and its plugin's data into a QMimeData and unpacks them again. The object name
 * set by create() is the mark that isRecord() looks for, and the four readers go through that test
 * before touching a property, so foreign drags and null pointers yield empty values.
 */
#include "actions/vtactiondragrecord.h"

#include <QMimeData>
#include <QVariant>

QMimeData* VTActionDragRecord::create(const QJsonObject& actionData, const QJsonObject& pluginData,
    const QString& pluginDirPath, const QString& pluginName)
{
    auto* mimeData = new QMimeData;
    mimeData->setObjectName(QString::fromLatin1(objectName));
    mimeData->setProperty(actionDataProperty, QVariant::fromValue(actionData));
    mimeData->setProperty(pluginDataProperty, QVariant::fromValue(pluginData));
    mimeData->setProperty(pluginDirPathProperty, QVariant::fromValue(pluginDirPath));
    mimeData->setProperty(pluginNameProperty, QVariant::fromValue(pluginName));
    return mimeData;
}

bool VTActionDragRecord::isRecord(const QMimeData* mimeData)
{
    // Null is ruled out first, so readers may be handed whatever a drop event offers.
    return mimeData && mimeData->objectName() == QLatin1String(objectName);
}

QJsonObject VTActionDragRecord::actionData(const QMimeData* mimeData)
{
    // A missing property or one of another type also ends as an empty object.
    return isRecord(mimeData) ? mimeData->property(actionDataProperty).toJsonObject() : QJsonObject();
}

QJsonObject VTActionDragRecord::pluginData(const QMimeData* mimeData)
{
    return isRecord(mimeData) ? mimeData->property(pluginDataProperty).toJsonObject() : QJsonObject();
}

QString VTActionDragRecord::pluginDirPath(const QMimeData* mimeData)
{
    return isRecord(mimeData) ? mimeData->property(pluginDirPathProperty).toString() : QString();
}

QString VTActionDragRecord::pluginName(const QMimeData* mimeData)
{
    return isRecord(mimeData) ? mimeData->property(pluginNameProperty).toString() : QString();
}
