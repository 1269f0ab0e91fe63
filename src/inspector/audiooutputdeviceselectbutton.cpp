/*
 * Lets the user pick an audio output by its description and signals the device found for it. A
 * left press sets the menu's minimum width and the release opens it, after the entries have been
 * rebuilt from the current outputs. The button's text serves as the selection: it decides which
 * entry is marked and whether a pick is a change. The mouse handlers don't call the base class, so
 * a mouse click doesn't send clicked().
 */
#include "inspector/audiooutputdeviceselectbutton.h"

#include "actions/mediaplayer.h"
#include "actions/multimediamodule.h"
#include "inspector/choosermenustyle.h"
#include "widgets/inspectortext.h"

#include <QMenu>
#include <QMouseEvent>

using vt::inspector::translated;

AudioOutputDeviceSelectButton::AudioOutputDeviceSelectButton(QWidget* parent)
    : QPushButton(parent)
    , m_menu(new QMenu)
    , m_markIcon(QStringLiteral(":/images/selected.png"))
{
    setStyleSheet(vt::inspector::chooserButtonStyle());
    m_menu->setStyleSheet(vt::inspector::chooserMenuStyle());
    setToolTip(translated("SelectAudioOutputDevice", "选择音频输出设备"));
}

AudioOutputDeviceSelectButton::~AudioOutputDeviceSelectButton()
{
    m_menu->clear();
    // The menu was created without a parent, so nothing else deletes it.
    delete m_menu;
}

AudioOutputDevice AudioOutputDeviceSelectButton::findAudioOutputDeviceByName(const QString& name)
{
    return MediaPlayer::outputDeviceNamed(name);
}

void AudioOutputDeviceSelectButton::setCurrentDevice(const QString& name)
{
    m_currentDevice = findAudioOutputDeviceByName(name);
    // Only the fallback is signalled, so listeners learn that the named output was replaced; the
    // signal goes out before the button's text changes.
    if (m_currentDevice.isNull()) {
        m_currentDevice = MultimediaModule::defaultAudioOutput();
        Q_EMIT audioOutputDeviceChanged(m_currentDevice);
    }
    setText(m_currentDevice.description);
}

void AudioOutputDeviceSelectButton::updateMenu()
{
    m_menu->clear();
    m_menu->addAction(MultimediaModule::defaultAudioOutput().description);
    m_menu->addSeparator();
    const QList<AudioOutputDevice> outputs = MultimediaModule::audioOutputs();
    for (const AudioOutputDevice& device : outputs) {
        const QString& description = device.description;
        bool listed = false;
        // A pick is resolved by description alone, so outputs sharing one get a single entry.
        for (QAction* action : m_menu->actions())
            listed = listed || action->text() == description;
        if (!listed)
            m_menu->addAction(description);
    }
    for (QAction* action : m_menu->actions()) {
        // Separators are actions too and must not be taken for the current entry.
        if (!action->isSeparator() && action->text() == text()) {
            action->setIcon(m_markIcon);
            m_menu->setDefaultAction(action);
            break;
        }
    }
}

void AudioOutputDeviceSelectButton::mousePressEvent(QMouseEvent* event)
{
    // If the widths differ, a button 200 pixels wide asks for a menu of at least 264.
    if (event->button() == Qt::LeftButton && m_menu->width() != width())
        m_menu->setMinimumWidth(width() + 64);
}

void AudioOutputDeviceSelectButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        showMenu();
}

void AudioOutputDeviceSelectButton::showMenu()
{
    updateMenu();
    m_menu->adjustSize();
    QAction* picked = m_menu->exec(mapToGlobal(QPoint(0, height())));
    if (!picked || picked->text() == text())
        return;
    setText(picked->text());
    Q_EMIT audioOutputDeviceChanged(findAudioOutputDeviceByName(picked->text()));
}
