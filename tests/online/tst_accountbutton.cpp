/*
 * Exercises the account button as a user meets it: its menu, its picture, its mouse and hover
 * behaviour and its calls on the account client. A test creates a VTUser and a VTUserButton on it,
 * waits out the client's start requests, drives the pair through direct calls, menu entries or
 * sent events, then compares menu texts, pixels and stored user data. The tests share a service
 * that init() replaces before every test run and a recorder of opened URLs that lives for the
 * whole test case. Tests of pure widget behaviour pass a null client instead.
 */
#include "appcore/languageutilities.h"
#include "appcore/packageenvelope.h"
#include "online/userbuttonpictures.h"
#include "online/vtuser.h"
#include "online/vtuserbutton.h"
#include "platform/crypto/qtaeshandler.h"
#include "profiles/utilities.h"
#include "support/fakeaccountservice.h"
#include "support/openedurls.h"
#include "support/testenvironment.h"

#include <QBuffer>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <memory>

namespace {

QString translation(const char* key, const QString& fallback)
{
    return LanguageUtilities::instance()->getTranslation(QLatin1String(key), fallback);
}

// The menu as the user reads it: the header's text, "-" for a separator, the other entries' texts.
QStringList menuTexts(const QMenu* menu)
{
    // The separator check comes first and the widget action second, because the header's words sit
    // in its label rather than in the action. A signed-in menu reads, for example, "header:Ada",
    // the view entry, "-" and the logout entry.
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            texts.append("-");
        else if (const auto* header = qobject_cast<const QWidgetAction*>(action))
            texts.append("header:" + qobject_cast<QLabel*>(header->defaultWidget())->text());
        else
            texts.append(action->text());
    }
    return texts;
}

// Returns the first action with exactly this text, or null if there is none. Callers trigger the
// result straight away, so the text has to be one the menu currently holds, in the current
// language.
QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// QImage equality also compares the pixel format, and a pixmap's own format depends on the
// platform. This helper and embedded() therefore both convert to ARGB32 before their results are
// compared.
QImage shown(const QLabel& label)
{
    return label.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage embedded(const char* base64)
{
    return QImage::fromData(QByteArray::fromBase64(base64), "PNG").convertToFormat(QImage::Format_ARGB32);
}

QByteArray redSquarePng(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes into `bytes`, so that array has to outlive it; save() encodes in memory
    // without a file.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Clicks the button with that mouse button and reports whether the menu opened, where and how wide.
struct MenuOpening
{
    bool opened = false;
    QPoint position;
    int minimumWidth = 0;
};

MenuOpening clickAndLook(VTUserButton& button, Qt::MouseButton mouseButton)
{
    // An opened menu runs its own event loop inside mouseClick(), which would block there. The
    // zero timer is therefore queued before the click: it fires inside that loop, records the
    // menu's state and closes it, so that mouseClick() can return. `look` is captured by reference
    // and has to stay alive until the timer has run.
    MenuOpening look;
    QMenu* menu = button.menu();
    QTimer::singleShot(0, menu, [&look, menu] {
        look.opened = menu->isVisible();
        look.position = menu->pos();
        look.minimumWidth = menu->minimumWidth();
        menu->close();
    });
    QTest::mouseClick(&button, mouseButton, Qt::NoModifier, QPoint(3, 3));
    if (!look.opened)
        QTest::qWait(0); // no menu ran an event loop: let the check run now, while `look` still exists
    return look;
}

} // namespace

// The account button with a client that talks to a loopback stand-in for the account service; the token is kept in a
// private Secret Service.
class TestAccountButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void theMenuFollowsTheLoginState();
    void entriesCallTheClientAndLogoutSavesTheSignedOutState();
    void withoutAClientTheMenuStillOpensAndDoesNothing();
    void aLocalSignOutShowsTheSignedOutLook();
    void onlyTheLeftButtonOpensTheMenuBelowTheButton_data();
    void onlyTheLeftButtonOpensTheMenuBelowTheButton();
    void theCornerRadiusFollowsTheWidthOnly_data();
    void theCornerRadiusFollowsTheWidthOnly();
    void theAvatarReplacesThePlaceholderAsACircle();
    void hoverChangesThePictureOnlyWhileSignedOut();
    void roundedCornersLeaveANullPixmapAlone();

private:
    static void waitForTheStartRequests(VTUser& user);

    // Replaced by init(), so answers set by one test do not leak into the next.
    std::unique_ptr<vt::test::FakeAccountService> m_service;
    std::unique_ptr<vt::test::OpenedUrls> m_opened;
};

void TestAccountButton::initTestCase()
{
    vt::test::prepareTestEnvironment();
    // A skip in initTestCase() skips every test function, so none of them touches the token store
    // without the private keyring.
    if (!qEnvironmentVariableIsSet("VT_TEST_KEYRING"))
        QSKIP("needs the private Secret Service of tests/platform/run-with-keyring.sh");
    m_opened = std::make_unique<vt::test::OpenedUrls>();
}

void TestAccountButton::init()
{
    // The service has to be running and entered in the settings before a test creates its VTUser,
    // because the client sends requests as soon as it starts. The empty token then makes the test
    // begin signed out, whatever the previous one stored.
    m_service = std::make_unique<vt::test::FakeAccountService>();
    QVERIFY(m_service->start());
    m_service->pointSettingsAtIt();
    QVERIFY(Utilities::saveUserToken(QString()));
}

// Call this right after creating the client, before anything else runs the event loop: a sign-out
// emitted before the spy exists is not counted, and the count would never reach two.
void TestAccountButton::waitForTheStartRequests(VTUser& user)
{
    // The client's start asks the service twice; its refusals sign out locally. Waits the keychain makes while the
    // state is saved would otherwise let them arrive in the middle of a test.
    QSignalSpy signedOut(&user, &VTUser::sigLocalSignOut);
    QTRY_COMPARE(signedOut.size(), 2);
}

void TestAccountButton::cleanupTestCase()
{
    m_opened.reset();
}

void TestAccountButton::theMenuFollowsTheLoginState()
{
    VTUser user;
    // Declared after the client, the button is destroyed before it.
    VTUserButton button(&user);
    waitForTheStartRequests(user);
    const QStringList signedOut {"header:" + translation("Account", "账户"), translation("CreateAccount", "创建账户"),
        translation("Login", "登录")};
    QCOMPARE(menuTexts(button.menu()), signedOut);
    QVERIFY(!button.menu()->actions().first()->isEnabled());
    QCOMPARE(shown(button), embedded(UserButtonPictures::signedOut));

    button.updateLoginState(true, {{"nickName", "Ada Lovelace"}});
    // The extra parentheses keep the commas of the braced list from being read as further macro
    // arguments.
    QCOMPARE(menuTexts(button.menu()),
        (QStringList {
            "header:Ada Lovelace", translation("ViewAccount", "查看账户"), "-", translation("Logout", "注销")}));
    QVERIFY(!button.menu()->actions().first()->isEnabled());
    // No "avatar": the placeholder stays.
    QCOMPARE(shown(button), embedded(UserButtonPictures::signedIn));
    QCOMPARE(button.pixmap().size(), QSize(64, 64));
    QVERIFY(user.isLogin());

    button.updateLoginState(false, {});
    QCOMPARE(menuTexts(button.menu()), signedOut);
    QVERIFY(!user.isLogin());
}

void TestAccountButton::entriesCallTheClientAndLogoutSavesTheSignedOutState()
{
    VTUser user;
    VTUserButton button(&user);
    waitForTheStartRequests(user);
    // Drops URLs recorded earlier, so the count of two below covers just these two entries. The
    // order in which they arrive is left open.
    m_opened->clear();
    entry(button.menu(), translation("Login", "登录"))->trigger();
    entry(button.menu(), translation("CreateAccount", "创建账户"))->trigger();
    QTRY_COMPARE(m_opened->urls().size(), 2);
    QVERIFY(m_opened->urls().contains(m_service->siteUrl() + "/login?redirect_uri=true"));
    QVERIFY(m_opened->urls().contains(m_service->siteUrl() + "/register?redirect_uri=true"));

    button.updateLoginState(true, {{"nickName", "Ada"}});
    // Signing in stores the user's data locally. This check proves there is something to erase, so
    // that the "{}" after the logout means a real change.
    QVERIFY(Utilities::getLocalUserInfo().contains("Ada"));
    entry(button.menu(), translation("Logout", "注销"))->trigger();
    QVERIFY(!user.isLogin());
    QCOMPARE(menuTexts(button.menu()).size(), 3);
    QCOMPARE(Utilities::getLocalUserInfo(), QString("{}"));
    QVERIFY(Utilities::getUserToken().isEmpty());
}

void TestAccountButton::withoutAClientTheMenuStillOpensAndDoesNothing()
{
    // Created on the heap so that it can be destroyed while the button still exists. From here on
    // the button has to cope with a client that is gone: entries open no URL, yet the menu and its
    // header still work.
    auto* user = new VTUser;
    VTUserButton button(user);
    delete user;
    button.resize(40, 40);
    button.show();
    m_opened->clear();
    entry(button.menu(), translation("Login", "登录"))->trigger();
    QCOMPARE(clickAndLook(button, Qt::LeftButton).opened, true);
    button.updateLoginState(true, {{"nickName", "Ada"}});
    QCOMPARE(menuTexts(button.menu()).first(), QString("header:Ada"));
    QCOMPARE(m_opened->urls().size(), 0);
}

void TestAccountButton::aLocalSignOutShowsTheSignedOutLook()
{
    VTUser user;
    VTUserButton button(&user);
    waitForTheStartRequests(user);
    // Both answers have to be set before the login, which sends the requests that use them.
    m_service->setUserInfo(200, {{"nickName", "Ada"}});
    m_service->setProducts(200, {});
    QSignalSpy state(&user, &VTUser::sigUpdateLoginState);
    const QString token = QtAESHandler(PackageEnvelope::libraryKey()).encryptECB("tok");
    user.loginWidthToken(token);
    QVERIFY(state.wait(5000));
    QCOMPARE(menuTexts(button.menu()).first(), QString("header:Ada"));

    // From here the service answers product requests with 401 (unauthorized). The plugin request
    // meets that refusal, and the client signs out locally, which the button has to follow without
    // a call from the test.
    m_service->setProducts(401, {});
    QSignalSpy signedOut(&user, &VTUser::sigLocalSignOut);
    user.onGetPlugin(token, "p1");
    QVERIFY(signedOut.wait(5000));
    QCOMPARE(menuTexts(button.menu()).first(), "header:" + translation("Account", "账户"));
    QCOMPARE(shown(button), embedded(UserButtonPictures::signedOut));
}

void TestAccountButton::onlyTheLeftButtonOpensTheMenuBelowTheButton_data()
{
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("opens");

    // The expected minimum is the larger of the button's width and the text width plus 64. At 24
    // the text side wins, since it is at least 64; at 400 the button wins as long as the longest
    // text stays under 336 pixels.
    QTest::newRow("left, narrow button: text width decides") << int(Qt::LeftButton) << 24 << true;
    QTest::newRow("left, wide button: at least its width") << int(Qt::LeftButton) << 400 << true;
    QTest::newRow("right") << int(Qt::RightButton) << 40 << false;
    QTest::newRow("middle") << int(Qt::MiddleButton) << 40 << false;
}

void TestAccountButton::onlyTheLeftButtonOpensTheMenuBelowTheButton()
{
    QFETCH(int, mouseButton);
    QFETCH(int, width);
    QFETCH(bool, opens);

    VTUserButton button(nullptr);
    button.resize(width, 30);
    button.move(100, 100);
    button.show();
    // The button needs its final place on screen before the menu position is compared with it.
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    const MenuOpening look = clickAndLook(button, Qt::MouseButton(mouseButton));
    QCOMPARE(look.opened, opens);
    if (!opens)
        return;
    // The button is 30 high, so (0, 30) is the point directly below its left edge.
    QCOMPARE(look.position, button.mapToGlobal(QPoint(0, 30)));
    // Longest means most characters, not most pixels, and the first one wins a tie. The "header:"
    // mark added by menuTexts() is removed first, or it would count as seven extra characters.
    QString longest;
    for (QString text : menuTexts(button.menu())) {
        text.remove(QRegularExpression("^header:"));
        if (text.size() > longest.size())
            longest = text;
    }
    QCOMPARE(look.minimumWidth, qMax(width, button.menu()->fontMetrics().horizontalAdvance(longest) + 64));
}

void TestAccountButton::theCornerRadiusFollowsTheWidthOnly_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("radius");
    // The radius is half the width in whole pixels, whatever the height: 80 gives 40, 40 gives 20
    // and 65 gives 32.
    QTest::newRow("80 x 40") << QSize(80, 40) << 40;
    QTest::newRow("40 x 80") << QSize(40, 80) << 20;
    QTest::newRow("odd width") << QSize(65, 65) << 32;
}

void TestAccountButton::theCornerRadiusFollowsTheWidthOnly()
{
    QFETCH(QSize, size);
    QFETCH(int, radius);
    VTUserButton button(nullptr);
    button.resize(size);
    // Qt holds back the resize event of a hidden widget until it is shown, so the style sheet is
    // read only after this.
    button.show();
    QVERIFY(button.styleSheet().contains(QStringLiteral("border-radius: %1px;").arg(radius)));
}

void TestAccountButton::theAvatarReplacesThePlaceholderAsACircle()
{
    m_service->http().serve("/avatar.png", redSquarePng(40), false, "image/png");
    VTUser user;
    VTUserButton button(&user);
    waitForTheStartRequests(user);
    button.updateLoginState(true, {{"nickName", "Ada"}, {"avatar", m_service->http().url("/avatar.png").toString()}});
    // The download finishes later, hence the retrying check. The placeholder is 64 x 64, so a size
    // of 40 x 40 proves the avatar has arrived.
    QTRY_COMPARE(button.pixmap().size(), QSize(40, 40));
    const QImage avatar = shown(button);
    // The circle has radius 20 around the centre, while a corner lies about 28 away and must be
    // transparent. qRgb() includes full alpha, so the check at the centre also demands an opaque
    // pixel.
    QCOMPARE(qAlpha(avatar.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(avatar.pixel(39, 39)), 0);
    QCOMPARE(avatar.pixel(20, 20), qRgb(255, 0, 0));
    QVERIFY(QFileInfo(VTUserButton::avatarPath()).isFile());
}

void TestAccountButton::hoverChangesThePictureOnlyWhileSignedOut()
{
    VTUser user;
    VTUserButton button(&user);
    waitForTheStartRequests(user);
    button.resize(64, 64);
    button.show();
    // Enter and leave are sent by hand, so the result does not depend on where the real pointer
    // is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(shown(button), embedded(UserButtonPictures::hover));
    QCOMPARE(button.pixmap().size(), QSize(32, 32));
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(shown(button), embedded(UserButtonPictures::signedOut));

    button.updateLoginState(true, {{"nickName", "Ada"}});
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(shown(button), embedded(UserButtonPictures::signedIn));
    QApplication::sendEvent(&button, &leave);
    QCOMPARE(shown(button), embedded(UserButtonPictures::signedIn));
}

void TestAccountButton::roundedCornersLeaveANullPixmapAlone()
{
    QPixmap none;
    VTUserButton::addRoundedCorners(none, 5, 5);
    QVERIFY(none.isNull());
    // With radius 10 on a height of 20 the ends become half circles. Pixel (0, 0) is about 14 from
    // the arc's centre at (10, 10) and is cut away, while (30, 10) lies in the middle and keeps
    // its colour.
    QPixmap wide(60, 20);
    wide.fill(Qt::blue);
    VTUserButton::addRoundedCorners(wide, 10, 10);
    const QImage rounded = wide.toImage();
    QCOMPARE(qAlpha(rounded.pixel(0, 0)), 0);
    QCOMPARE(rounded.pixel(30, 10), qRgb(0, 0, 255));
}

// Supplies main() with the application object that widgets and pixmaps need. The moc output is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestAccountButton)
#include "tst_accountbutton.moc"
