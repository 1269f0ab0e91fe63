#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// One OBS Studio input: an entry of an input list or the data of an input-created event. The application adds
// "inputMuted" from the mute answers and events it receives.
class OBSInput
{
public:
    explicit OBSInput(const QJsonObject& data = QJsonObject());

    QJsonObject getInputData() const { return m_data; }
    void setInputData(const QJsonObject& data) { m_data = data; }

    QString inputName() const;
    void setInputName(const QString& name);
    QString inputKind() const;
    void setInputKind(const QString& kind);
    QString unversionedInputKind() const;
    void setUnversionedInputKind(const QString& kind);
    QJsonObject inputSettings() const;
    void setInputSettings(const QJsonObject& settings);
    QJsonObject defaultInputSettings() const;
    void setDefaultInputSettings(const QJsonObject& settings);
    bool inputMuted() const;
    void setInputMuted(bool muted);

private:
    QJsonObject m_data;
};

Q_DECLARE_METATYPE(OBSInput)
