/*
 * Shows the account state as a round picture and opens a menu of account actions on a left click.
 * The button keeps no sign-in state of its own: the client's signals lead to showLoginState, which
 * rebuilds the menu and picture, and the hover handlers ask the client. Menu entries call straight
 * back into the client. A signed-in account with an avatar address also starts a download, whose
 * picture replaces the built-in one when it arrives.
 */
#include "online/vtuserbutton.h"

#include "appcore/downloader.h"
#include "appcore/languageutilities.h"
#include "online/userbuttonpictures.h"
#include "online/vtuser.h"
#include "profiles/utilities.h"
#include "widgets/roundedcorners.h"

#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QWidgetAction>

namespace {

const char* const kMenuStyle
    = "QMenu { background-color: rgb(71, 71, 71); padding: 4px 8px 4px 8px; }QMenu::spearator { height: 2px; }"
      "QMenu::item { color: rgb(255, 255, 255); background-color: rgb(71, 71, 71); padding: 6px 3px 6px 3px; "
      "text-align: center; }QMenu::item:selected { background-color: rgb(0, 120, 255); }QMenu::item QLabel { color: "
      "rgb(150, 150, 150); background-color: rgb(71, 71, 71); padding: 6px 3px 6px 3px; }";

QPixmap embeddedPicture(const char* base64)
{
    QPixmap pixmap;
    pixmap.loadFromData(QByteArray::fromBase64(QByteArray(base64)), "PNG");
    return pixmap;
}

// A header made by addHeader keeps its text in a label, not in the action, so measuring
// action->text() alone would miss it.
QString entryText(const QAction* action)
{
    if (const auto* widgetAction = qobject_cast<const QWidgetAction*>(action)) {
        if (const auto* label = qobject_cast<const QLabel*>(widgetAction->defaultWidget()))
            return label->text();
    }
    return action->text();
}

} // namespace

VTUserButton::VTUserButton(const QPointer<VTUser>& user, QWidget* parent)
    : QLabel(parent)
    , m_menu(new QMenu(this))
    , m_user(user)
{
    setScaledContents(true);
    setAlignment(Qt::AlignCenter);
    m_menu->setStyleSheet(QLatin1String(kMenuStyle));
    // Gives the button a picture and menu before the client has reported anything, and also when
    // there is no client.
    showLoginState(false, QJsonObject());
    if (m_user) {
        connect(m_user, &VTUser::sigUpdateLoginState, this, &VTUserButton::updateLoginState);
        // The client forgot a refused sign-in without saving it; only the look follows.
        connect(m_user, &VTUser::sigLocalSignOut, this, [this] { showLoginState(false, QJsonObject()); });
        // Called after both connections, so a state reported during initUser already reaches the
        // button.
        m_user->initUser();
    }
}

VTUserButton::~VTUserButton()
{
    m_menu->clear();
    m_menu->deleteLater();
}

// One fixed file: a later avatar is saved under the same path as the earlier one.
QString VTUserButton::avatarPath()
{
    return QDir::toNativeSeparators(Utilities::getAppDataLocation() + QStringLiteral("/space/avatar.png"));
}

void VTUserButton::setToken(const QPointer<QWebSocket>& socket, const QString& token)
{
    if (m_user)
        m_user->setToken(socket, token);
}

// Hands the state to the client first and then changes the look. A local sign-out bypasses this
// and goes to showLoginState directly.
void VTUserButton::updateLoginState(bool isLogin, const QJsonObject& accountInfo)
{
    if (m_user)
        m_user->updateLoginState(isLogin, accountInfo);
    showLoginState(isLogin, accountInfo);
}

void VTUserButton::showLoginState(bool isLogin, const QJsonObject& accountInfo)
{
    // The menu owns its actions, so clearing it also deletes the old entries, and repeated calls
    // do not pile them up.
    m_menu->clear();
    if (isLogin) {
        // Stands in until the avatar is there, and stays if the account has none or the download
        // fails.
        setPixmap(embeddedPicture(UserButtonPictures::signedIn));
        const QString avatar = accountInfo.value(QStringLiteral("avatar")).toString();
        addHeader(accountInfo.value(QStringLiteral("nickName")).toString());
        addEntry("ViewAccount", QStringLiteral("查看账户"), &VTUser::viewUserInfo);
        m_menu->addSeparator();
        addEntry("Logout", QStringLiteral("注销"), &VTUser::logout);
        if (!avatar.isEmpty())
            downloadAvatar(avatar);
        return;
    }
    addHeader(LanguageUtilities::instance()->getTranslation(QStringLiteral("Account"), QStringLiteral("账户")));
    addEntry("CreateAccount", QStringLiteral("创建账户"), &VTUser::createUser);
    addEntry("Login", QStringLiteral("登录"), &VTUser::login);
    setPixmap(embeddedPicture(UserButtonPictures::signedOut));
}

void VTUserButton::addHeader(const QString& text)
{
    auto* header = new QWidgetAction(m_menu);
    // The action takes ownership of the label, which therefore needs no parent. Being disabled,
    // the header cannot be chosen.
    header->setDefaultWidget(new QLabel(text));
    header->setEnabled(false);
    m_menu->addAction(header);
}

// The operation is a member function of the client, called on click. The client is tested at that
// moment because it may be gone while the menu still exists.
void VTUserButton::addEntry(const char* key, const QString& fallback, void (VTUser::*operation)())
{
    const QString text = LanguageUtilities::instance()->getTranslation(QLatin1String(key), fallback);
    m_menu->addAction(text, this, [this, operation] {
        if (m_user)
            (m_user.data()->*operation)();
    });
}

void VTUserButton::downloadAvatar(const QString& address)
{
    auto* downloader = new Downloader(this);
    if (!downloader->checkIsNetworkOnline()) {
        delete downloader;
        return;
    }
    // The folder has to exist before the downloader writes the avatar into it.
    QDir().mkpath(QFileInfo(avatarPath()).absolutePath());
    connect(
        downloader, &Downloader::sigDownloadCompleted, this, [this, downloader] { onAvatarDownloaded(downloader); });
    // On failure the placeholder stays; the downloader goes now rather than with the button.
    connect(downloader, &Downloader::sigDownloadError, downloader, &QObject::deleteLater);
    downloader->readyToDownload(address, avatarPath(), 4, true);
}

void VTUserButton::onAvatarDownloaded(Downloader* downloader)
{
    QPixmap avatar(avatarPath());
    // Whole pixels: a square picture becomes a circle.
    const int xRadius = avatar.width() / 2;
    // A 200 by 200 picture gets radii of 100 and 100, a circle; 200 by 100 gets 100 and 50, an
    // ellipse.
    const int yRadius = avatar.height() / 2;
    addRoundedCorners(avatar, xRadius, yRadius);
    setPixmap(avatar);
    // Deferred because this runs inside the downloader's own signal.
    downloader->deleteLater();
}

// Also false when the client is gone, so hovering then leaves the picture alone.
bool VTUserButton::isSignedOut() const
{
    return m_user && !m_user->isLogin();
}

void VTUserButton::enterEvent(QEnterEvent* event)
{
    if (isSignedOut())
        setPixmap(embeddedPicture(UserButtonPictures::hover));
    QLabel::enterEvent(event);
}

void VTUserButton::leaveEvent(QEvent* event)
{
    // Asked again on leaving: if the sign-in completed while the pointer was over the button, the
    // new picture must not be overwritten.
    if (isSignedOut())
        setPixmap(embeddedPicture(UserButtonPictures::signedOut));
    QLabel::leaveEvent(event);
}

void VTUserButton::mouseReleaseEvent(QMouseEvent* event)
{
    const QList<QAction*> entries = m_menu->actions();
    if (event->button() != Qt::LeftButton || entries.isEmpty())
        return;
    // Longest by number of characters, which stands for the widest text; only that one is measured
    // in pixels.
    QString longest;
    for (const QAction* entry : entries) {
        const QString text = entryText(entry);
        if (text.size() > longest.size())
            longest = text;
    }
    // At least as wide as the button: with a button of 40 pixels and a text of 100, the menu gets
    // max(40, 164) = 164.
    m_menu->setMinimumWidth(qMax(width(), m_menu->fontMetrics().horizontalAdvance(longest) + 64));
    m_menu->adjustSize();
    // Opens at the button's lower left corner and returns once the menu is closed.
    m_menu->exec(mapToGlobal(QPoint(0, height())));
}

void VTUserButton::resizeEvent(QResizeEvent* event)
{
    // Half the width as radius keeps a square button round at any size: 48 pixels wide gives 24.
    setStyleSheet(QStringLiteral("QLabel { background-color: transparent; border: none; border-radius: %1px; }")
                      .arg(width() / 2));
    QWidget::resizeEvent(event);
}

// Cuts the given pixmap in place, so the label has to receive it afterwards.
void VTUserButton::addRoundedCorners(QPixmap& pixmap, qreal xRadius, qreal yRadius)
{
    RoundedCorners::cut(pixmap, xRadius, yRadius);
}
