#pragma once

#include "actions/audiooutputdevice.h"

#include <QIcon>
#include <QPushButton>

class QMenu;

// The audio output chooser of the soundboard page: the system's default output first, then every other output once,
// read afresh each time the menu opens. A stored output that no longer exists falls back to the default output.
// Without the multimedia module no output is listed.
class AudioOutputDeviceSelectButton : public QPushButton
{
    Q_OBJECT

public:
    explicit AudioOutputDeviceSelectButton(QWidget* parent = nullptr);
    ~AudioOutputDeviceSelectButton() override;

    // The default output when its description is the name, else the first output of that description, else null.
    static AudioOutputDevice findAudioOutputDeviceByName(const QString& name);
    void setCurrentDevice(const QString& name);
    AudioOutputDevice currentDevice() const { return m_currentDevice; }
    void updateMenu();
    QMenu* menu() const { return m_menu; }

Q_SIGNALS:
    void audioOutputDeviceChanged(AudioOutputDevice device);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showMenu();

    QMenu* m_menu = nullptr;
    AudioOutputDevice m_currentDevice;
    QIcon m_markIcon;
};
