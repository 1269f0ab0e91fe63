#include "streaming/obs/obspropertyinspector.h"

OBSPropertyInspector::OBSPropertyInspector(QWidget* parent)
    : QWidget(parent)
{ }

void OBSPropertyInspector::updatePropertyInspectorDisplay(
    const QString& actionUUID, const QString& context, const QJsonObject& settings)
{
    Q_UNUSED(actionUUID)
    Q_UNUSED(context)
    Q_UNUSED(settings)
}

void OBSPropertyInspector::keyDown(const QString& actionUUID, const QJsonObject& settings, bool isInMultiAction)
{
    Q_UNUSED(actionUUID)
    Q_UNUSED(settings)
    Q_UNUSED(isInMultiAction)
}

void OBSPropertyInspector::keyUp(const QString& actionUUID, const QJsonObject& settings, bool isInMultiAction)
{
    Q_UNUSED(actionUUID)
    Q_UNUSED(settings)
    Q_UNUSED(isInMultiAction)
}

void OBSPropertyInspector::willAppear(const QString& actionUUID, const QString& context, const QJsonObject& settings)
{
    Q_UNUSED(actionUUID)
    Q_UNUSED(context)
    Q_UNUSED(settings)
}

void OBSPropertyInspector::willDisappear(const QString& actionUUID, const QString& context)
{
    Q_UNUSED(actionUUID)
    Q_UNUSED(context)
}
