#pragma once

#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWebSocket>

class Downloader;
class QMenu;
class VTUser;

// The account control: a round picture (the user's avatar, or an account icon while signed out) that opens a menu of
// account actions when clicked with the left button. Every change of the login state passes through it and is saved
// by it through the client; without a client (or once it is gone) the menu still opens and its entries do nothing.
class VTUserButton : public QLabel
{
    Q_OBJECT

public:
    VTUserButton(const QPointer<VTUser>& user, QWidget* parent = nullptr);
    ~VTUserButton() override;

    void setToken(const QPointer<QWebSocket>& socket, const QString& token);
    static void addRoundedCorners(QPixmap& pixmap, qreal xRadius, qreal yRadius);

    QMenu* menu() const { return m_menu; }
    // "<AppData>/space/avatar.png", native separators.
    static QString avatarPath();

public Q_SLOTS:
    void updateLoginState(bool isLogin, const QJsonObject& accountInfo);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showLoginState(bool isLogin, const QJsonObject& accountInfo);
    void addHeader(const QString& text);
    void addEntry(const char* key, const QString& fallback, void (VTUser::*operation)());
    void downloadAvatar(const QString& address);
    void onAvatarDownloaded(Downloader* downloader);
    bool isSignedOut() const;

    QMenu* m_menu = nullptr;
    QPointer<VTUser> m_user;
};
