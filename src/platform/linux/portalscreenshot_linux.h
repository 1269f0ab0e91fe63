#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

// One screenshot asked of the desktop portal, which takes it as the desktop's own screenshot key does and saves it
// where that key would. The portal answers a request with a handle and reports the outcome later as a signal on it;
// this object listens for that signal and deletes itself once it has come or the wait is over. Where there is no
// portal, or it cannot take screenshots on this desktop, the picture is grabbed from the X display instead.
class PortalScreenshot : public QObject
{
    Q_OBJECT

public:
    // Starts the request; the object lives until it is answered.
    static void take();

private Q_SLOTS:
    void onResponse(uint response, const QVariantMap& results);

private:
    PortalScreenshot();

    void send();
    void listenOn(const QString& requestPath);
    void stopListening();
    void grabInstead(const QString& reason);

    QString m_token;
    QString m_requestPath;
    QTimer m_patience;
};
