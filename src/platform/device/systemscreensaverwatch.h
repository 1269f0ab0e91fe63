#pragma once

#include <QDBusConnection>
#include <QObject>

// Follows the desktop's screen saver on the session bus (the freedesktop and GNOME "ActiveChanged" signals), for
// keypads whose screen-off time is set to follow the system.
class SystemScreenSaverWatch : public QObject
{
    Q_OBJECT
public:
    explicit SystemScreenSaverWatch(const QDBusConnection& bus, QObject* parent = nullptr);

    bool isWatching() const { return m_watching; }

Q_SIGNALS:
    void activeChanged(bool active);

private Q_SLOTS:
    void onActiveChanged(bool active);

private:
    bool m_watching = false;
};
