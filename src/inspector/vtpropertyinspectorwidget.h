#pragma once

// Stand-in until the property inspector is built: its slot records the call through CallRecorder
// (appcore/callrecorder.h); its signals are the real ones, raised by nothing yet.

#include <QJsonObject>
#include <QString>
#include <QWidget>

class VTActionCanvasLabel;

class VTPropertyInspectorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VTPropertyInspectorWidget(QWidget* parent = nullptr);

Q_SIGNALS:
    void sigSetSettings(const QString& context, const QJsonObject& settings);
    void sigSetState(const QString& context, int state);

public Q_SLOTS:
    void updatePropertyInspectorActionCanvasLabel(VTActionCanvasLabel* actionCanvasLabel);
};
