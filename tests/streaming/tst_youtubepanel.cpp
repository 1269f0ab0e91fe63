// The YouTube panel of the property inspector: the message counter and the text it passes on (cut without splitting
// a character), the busy flags that swallow a second press and always clear again, the account row's reading of the
// client's status texts, and logging out.

#include "appcore/languageutilities.h"
#include "streaming/youtube/youtube.h"
#include "streaming/youtube/youtubepluginwidget.h"
#include "support/fakeyoutubeprovider.h"
#include "support/testenvironment.h"
#include "youtubesignin.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <memory>

using vt::test::FakeYouTubeProvider;

namespace {

// completeSignIn() waits until the client reports exactly this address, and the account row is
// compared with it afterwards.
const QString kEmail = QStringLiteral("streamer@example.com");

// PanelParts finds widgets by these texts, so a text that differs from the panel's leaves a
// pointer null and complete() false.
QString translated(const char* key, const char* fallback)
{
    return LanguageUtilities::instance()->getTranslation(QString::fromUtf8(key), QString::fromUtf8(fallback));
}

// The label beside a row's caption (the caption found by its text or tool tip, which never change).
QLabel* besideCaption(QWidget& panel, const QString& captionText, const QString& captionTip = QString())
{
    // Two rows share the caption "操作结果：", so for those the tool tip decides which row is meant;
    // with an empty captionTip the tool tip is not looked at. The result is the first other label
    // with the same parent, or null when no caption matches or no matching caption has such a
    // neighbour.
    for (QLabel* caption : panel.findChildren<QLabel*>()) {
        if (caption->text() != captionText || (!captionTip.isEmpty() && caption->toolTip() != captionTip))
            continue;
        for (QLabel* label : caption->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (label != caption)
                return label;
        }
    }
    return nullptr;
}

// The panel's widgets, found as a user sees them.
struct PanelParts
{
    // The pointers belong to the panel and must not be used after it is gone. Labels with changing
    // text are reached through their captions, while the buttons and the counter are recognised by
    // their own text at this moment.
    explicit PanelParts(YouTubePluginWidget& panel)
        : client(panel.findChild<YouTube*>())
        , editor(panel.findChild<QTextEdit*>())
        , account(besideCaption(panel, translated("Account_", "账号：")))
        , chatResult(besideCaption(panel, translated("OperationResult_", "操作结果："),
              translated("ChatMessageOperationResultToolTips", "最后一次执行“聊天消息”操作返回的结果。")))
        , viewersResult(besideCaption(panel, translated("OperationResult_", "操作结果："),
              translated("ViewCountOperationResultToolTips", "最后一次执行“观众”操作返回的结果。")))
        , count(besideCaption(panel, translated("ViewersCounts_", "观众人数：")))
    {
        for (QPushButton* button : panel.findChildren<QPushButton*>()) {
            if (button->text() == translated("Login", "登录"))
                login = button;
            else if (button->text() == translated("Logout", "注销"))
                logout = button;
        }
        for (QLabel* label : panel.findChildren<QLabel*>()) {
            // The counter has no caption, so it is recognised by its limit, whatever number stands
            // before it: "0/200" and "10/200" both match.
            if (label->text().endsWith(QStringLiteral("/200")))
                counter = label;
        }
    }

    // Checked before a pointer is used, so that a renamed or missing widget fails the test instead
    // of crashing it.
    bool complete() const
    {
        return client && editor && login && logout && counter && account && chatResult && viewersResult && count;
    }

    YouTube* client = nullptr;
    QTextEdit* editor = nullptr;
    QLabel* account = nullptr;
    QLabel* chatResult = nullptr;
    QLabel* viewersResult = nullptr;
    QLabel* count = nullptr;
    // Set in the constructor's body only when a matching widget turns up, so the null here is what
    // complete() relies on.
    QPushButton* login = nullptr;
    QPushButton* logout = nullptr;
    QLabel* counter = nullptr;
};

} // namespace

// Each test, and each data row, gets its own provider from init() and ends with cleanup() dropping
// the stored link, so no test starts out signed in by the one before.
class TestYouTubePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void counterAndTheTextPassedOn_data();
    void counterAndTheTextPassedOn();
    void storedMessageFillsTheEditor();
    void blocksOfTheSelectedAction();
    void secondPressWhileBusySendsNothing();
    void busyFlagClearsWhenTheOperationEnds_data();
    void busyFlagClearsWhenTheOperationEnds();
    void emptyStoredMessageSendsTheEditorsTextCut();
    void accountRowReadsTheStatus_data();
    void accountRowReadsTheStatus();
    void logoutResetsTheRow();
    void linkedAccountWithoutEmailIsRefreshedWhenShown();

private:
    // A panel whose client is signed in through its login button.
    std::unique_ptr<YouTubePluginWidget> signedInPanel();

    // Has to exist before a test makes its panel, because a client takes the provider's address
    // from the settings written when it starts.
    std::unique_ptr<FakeYouTubeProvider> m_provider;
};

void TestYouTubePanel::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, so none of them runs without the
    // keyring.
    QVERIFY2(vt::test::prepareYouTubeTests(), vt::test::kNeedsKeyring);
}

void TestYouTubePanel::init()
{
    m_provider = vt::test::startYouTubeProvider();
    QVERIFY(m_provider);
}

void TestYouTubePanel::cleanup()
{
    // The link is kept outside the client object, so a temporary client can remove it whatever
    // panel the test used. This comes before the reset, while the provider still exists.
    YouTube().logoutCurrentAccount();
    m_provider.reset();
}

// Gives null when a widget is missing or the sign-in does not complete, so callers verify the
// pointer first.
std::unique_ptr<YouTubePluginWidget> TestYouTubePanel::signedInPanel()
{
    auto panel = std::make_unique<YouTubePluginWidget>();
    PanelParts parts(*panel);
    if (!parts.complete())
        return nullptr;
    // Counted before the click, so that the address opened by the click is recognised as a new one
    // even if it is opened at once.
    const int before = int(FakeYouTubeProvider::openedAddresses().size());
    QTest::mouseClick(parts.login, Qt::LeftButton);
    if (!vt::test::completeSignIn(*parts.client, *m_provider, before, kEmail))
        return nullptr;
    return panel;
}

void TestYouTubePanel::counterAndTheTextPassedOn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("passedOn");

    // One character on screen but two UTF-16 units in a QString, and the limit of 200 counts
    // units.
    const QString smile = QStringLiteral("😀");
    QTest::newRow("short, with a pair") << QStringLiteral("Hi 👋") << QStringLiteral("Hi 👋");
    QTest::newRow("exactly 200") << QString(200, 'a') << QString(200, 'a');
    QTest::newRow("250 characters") << QString(250, 'a') << QString(200, 'a');
    // The pair takes units 200 and 201 of the text. A plain cut at 200 would keep half of it, so
    // the whole pair goes and 199 units remain.
    QTest::newRow("pair across the edge is left out whole")
        << QString(199, 'a') + smile + QString(50, 'b') << QString(199, 'a');
    // Here 198 + 2 is exactly 200, so the pair fits and only the b's are cut.
    QTest::newRow("pair ending at the edge is kept")
        << QString(198, 'a') + smile + QString(50, 'b') << QString(198, 'a') + smile;
}

void TestYouTubePanel::counterAndTheTextPassedOn()
{
    QFETCH(QString, typed);
    QFETCH(QString, passedOn);
    YouTubePluginWidget panel;
    PanelParts parts(panel);
    QVERIFY(parts.complete());
    QCOMPARE(parts.counter->text(), QStringLiteral("0/200"));
    QSignalSpy changed(&panel, &YouTubePluginWidget::chatMessageChanged);

    parts.editor->setFocus();
    parts.editor->insertPlainText(typed);
    QVERIFY(!changed.isEmpty());
    // Only the last emission is compared, since one insertion may lead to more than one.
    QCOMPARE(changed.constLast().value(0).toString(), passedOn);
    // The counter shows the length of the cut text, not of the typed one: 250 typed characters
    // give "200/200", and the pair across the edge gives "199/200".
    QCOMPARE(parts.counter->text(), QStringLiteral("%1/200").arg(passedOn.size()));
    // What was typed stays in the editor.
    QCOMPARE(parts.editor->toPlainText(), typed);
}

void TestYouTubePanel::storedMessageFillsTheEditor()
{
    YouTubePluginWidget panel;
    PanelParts parts(panel);
    QVERIFY(parts.complete());
    QSignalSpy changed(&panel, &YouTubePluginWidget::chatMessageChanged);
    // The second argument is the length of the text, 10 units.
    panel.setChatMessage(QStringLiteral("Going live"), 10);
    QCOMPARE(parts.editor->toPlainText(), QStringLiteral("Going live"));
    QCOMPARE(parts.counter->text(), QStringLiteral("10/200"));
    // Filling the editor from the stored message passes the text on once, not once for the setter
    // and again for the editor's change.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).value(0).toString(), QStringLiteral("Going live"));
}

void TestYouTubePanel::blocksOfTheSelectedAction()
{
    YouTubePluginWidget panel;
    PanelParts parts(panel);
    QVERIFY(parts.complete());
    // The panel is never shown, so isVisible() would be false for every widget. isVisibleTo()
    // tells whether the widget would appear if the panel were shown.
    QVERIFY(!parts.logout->isVisibleTo(&panel));
    panel.showChatMessageWidget();
    QVERIFY(parts.editor->isVisibleTo(&panel) && parts.chatResult->isVisibleTo(&panel));
    QVERIFY(!parts.count->isVisibleTo(&panel) && !parts.viewersResult->isVisibleTo(&panel));
    panel.showViewersCountsWidget();
    QVERIFY(!parts.editor->isVisibleTo(&panel) && !parts.chatResult->isVisibleTo(&panel));
    QVERIFY(parts.count->isVisibleTo(&panel) && parts.viewersResult->isVisibleTo(&panel));
    // The account row belongs to neither block and stays in view with both actions.
    QVERIFY(parts.account->isVisibleTo(&panel));
}

void TestYouTubePanel::secondPressWhileBusySendsNothing()
{
    std::unique_ptr<YouTubePluginWidget> panel = signedInPanel();
    QVERIFY(panel);
    PanelParts parts(*panel);
    QSignalSpy chat(parts.client, &YouTube::updateSendChatMessageRequestResult);
    QSignalSpy viewers(parts.client, &YouTube::updateGetViewersCountsRequestResult);
    QSignalSpy counts(panel.get(), &YouTubePluginWidget::viewersCountsChanged);

    // No event loop runs between this call and the second one, so the first message is certainly
    // still under way when the second press comes.
    panel->sendChatMessage(QStringLiteral("Hello"));
    QCOMPARE(parts.chatResult->toolTip(),
        translated("ExecutingChatMessageOperationToolTips", "正在执行“聊天消息”操作，请稍候..."));
    panel->sendChatMessage(QStringLiteral("Hello"));
    QTRY_COMPARE(chat.size(), 1);
    // Waits a little longer for a second result; false means that none came.
    QVERIFY(!chat.wait(300));
    // The provider's own count shows that the second press made no request, not merely that its
    // result was kept quiet.
    QCOMPARE(m_provider->chatBodies().size(), 1);
    QCOMPARE(parts.chatResult->toolTip(), QStringLiteral("Send chat message successfully!"));

    panel->showViewersCounts();
    // The viewers row has its busy text in the label itself, where the chat row was checked
    // through its tool tip.
    QCOMPARE(parts.viewersResult->text(),
        translated("ExecutingViewCountOperationToolTips", "正在执行“观众”操作，请稍候..."));
    panel->showViewersCounts();
    QTRY_COMPARE(viewers.size(), 1);
    QCOMPARE(m_provider->count("GET", FakeYouTubeProvider::videosPath()), 1);
    QCOMPARE(parts.count->text(), QStringLiteral("1234"));
    // The number is passed on once, although the button was pressed twice.
    QCOMPARE(counts.size(), 1);
    QCOMPARE(counts.at(0).value(0).toString(), QStringLiteral("1234"));
}

void TestYouTubePanel::busyFlagClearsWhenTheOperationEnds_data()
{
    QTest::addColumn<QString>("silentPath");
    QTest::addColumn<bool>("replaceByViewerCount");
    QTest::addColumn<QString>("firstResult");

    // An empty path means that the provider answers everything.
    QTest::newRow("answered") << QString() << false << QStringLiteral("Send chat message successfully!");
    // The message is held up at the broadcasts request, before anything is posted, so the result
    // can say for certain that it was not sent.
    QTest::newRow("replaced by a viewer count")
        << FakeYouTubeProvider::broadcastsPath() << true
        << QStringLiteral("The chat message was not sent: another YouTube operation started before it ended.");
    // Here the post itself goes unanswered. The provider may have taken the message, so the result
    // says that its fate is unknown.
    QTest::newRow("no answer in time")
        << FakeYouTubeProvider::chatPath() << false
        << QStringLiteral("It is unknown whether the chat message was sent: no answer arrived within 3 seconds.");
}

void TestYouTubePanel::busyFlagClearsWhenTheOperationEnds()
{
    QFETCH(QString, silentPath);
    QFETCH(bool, replaceByViewerCount);
    QFETCH(QString, firstResult);
    std::unique_ptr<YouTubePluginWidget> panel = signedInPanel();
    QVERIFY(panel);
    PanelParts parts(*panel);
    QSignalSpy chat(parts.client, &YouTube::updateSendChatMessageRequestResult);
    if (!silentPath.isEmpty())
        m_provider->setSilent(silentPath, true);

    panel->sendChatMessage(QStringLiteral("first"));
    if (replaceByViewerCount) {
        // The viewer count may start only once the message's request has reached the provider;
        // otherwise there might be no running operation to replace.
        QTRY_COMPARE(m_provider->count("GET", silentPath), 1);
        // Lifted before the viewer count starts, so that silence on this path cannot hold up the
        // new operation as well.
        m_provider->setSilent(silentPath, false);
        panel->showViewersCounts();
    }
    // The unanswered row ends only when the client's own time limit expires, so the wait is that
    // limit plus 3000 ms instead of the macro's usual five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(chat.size(), 1, YouTube::kRequestTimeoutMs + 3000);
    QCOMPARE(parts.chatResult->toolTip(), firstResult);

    // In the unanswered row the path is still silent here and would stop the second message too.
    m_provider->setSilent(silentPath, false);
    panel->sendChatMessage(QStringLiteral("second"));
    // A busy flag left set would swallow the second press, and the count would stay at 1.
    QTRY_COMPARE(chat.size(), 2);
    QCOMPARE(parts.chatResult->toolTip(), QStringLiteral("Send chat message successfully!"));
    // The last body is taken rather than a fixed index, because the rows differ in whether the
    // first message was ever posted.
    const QByteArray lastPost = m_provider->chatBodies().constLast();
    QVERIFY(lastPost.contains("\"second\""));
}

void TestYouTubePanel::emptyStoredMessageSendsTheEditorsTextCut()
{
    std::unique_ptr<YouTubePluginWidget> panel = signedInPanel();
    QVERIFY(panel);
    PanelParts parts(*panel);
    QSignalSpy chat(parts.client, &YouTube::updateSendChatMessageRequestResult);
    // 251 units in all, with the pair lying across the limit at 200, so the text sent must end
    // before the pair.
    parts.editor->setPlainText(QString(199, 'a') + QStringLiteral("😀") + QString(50, 'b'));

    // An empty argument makes the panel take the text from its editor.
    panel->sendChatMessage(QString());
    QTRY_COMPARE(chat.size(), 1);
    const QJsonObject posted = QJsonDocument::fromJson(m_provider->chatBodies().value(0)).object();
    QCOMPARE(posted.value("snippet")["textMessageDetails"]["messageText"].toString(), QString(199, 'a'));

    // With an empty editor the client's own refusal is the result.
    parts.editor->clear();
    panel->sendChatMessage(QString());
    // Compared without waiting: the refusal is reported before sendChatMessage() returns. The body
    // count below stays at 1, so nothing went out.
    QCOMPARE(chat.size(), 2);
    QCOMPARE(parts.chatResult->toolTip(), translated("ChatMessageCannotBeEmpty", "聊天消息不能为空！"));
    QCOMPARE(m_provider->chatBodies().size(), 1);
}

void TestYouTubePanel::accountRowReadsTheStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("isAccount");

    QTest::newRow("e-mail") << kEmail << true;
    QTest::newRow("long e-mail") << QStringLiteral("a.very.long.name.of.a.streaming.channel.owner@example.com") << true;
    QTest::newRow("failure to fetch") << QStringLiteral("Unable to get google user information! Error: 4") << false;
    // Long enough to be elided in a panel 400 pixels wide, which tells the label's text and its
    // tool tip apart.
    QTest::newRow("long failure") << QStringLiteral("Unable to get google user information! ") + QString(300, 'x')
                                  << false;
    QTest::newRow("empty answer") << QStringLiteral("Account response is undefined or null.") << false;
    // The progress text comes in three forms, and each must be recognised whatever language the
    // panel is running in.
    QTest::newRow("progress, this language") << translated("LoggingInPleaseWait", "正在登录，请稍候...") << false;
    QTest::newRow("progress, fallback") << QStringLiteral("正在登录，请稍候...") << false;
    QTest::newRow("progress, plain English") << QStringLiteral("Logging in, please wait...") << false;
    // Any text without one of the known beginnings counts as an account, so the same words with a
    // small "u" are taken for a name.
    QTest::newRow("beginnings are compared case-sensitively")
        << QStringLiteral("unable to get google user information!") << true;
}

void TestYouTubePanel::accountRowReadsTheStatus()
{
    QFETCH(QString, status);
    QFETCH(bool, isAccount);
    YouTubePluginWidget panel;
    // Gives the account label a definite width, on which the elided text depends.
    panel.resize(400, 300);
    PanelParts parts(panel);
    QVERIFY(parts.complete());

    // Emitting the client's signal directly tests the row's reading of a text without a sign-in or
    // any request.
    Q_EMIT parts.client->updateLoginStatus(status);
    // Exactly one of the two buttons is offered: logout for an account, login for any other
    // status.
    QCOMPARE(!parts.login->isVisibleTo(&panel), isAccount);
    QCOMPARE(parts.logout->isVisibleTo(&panel), isAccount);
    if (isAccount) {
        // An account is shown whole, even the long one, and needs no tool tip. Other statuses are
        // elided in the label and kept in full in the tool tip.
        QCOMPARE(parts.account->text(), status);
        QVERIFY(parts.account->toolTip().isEmpty());
        return;
    }
    QCOMPARE(parts.account->toolTip(), status);
    // Worked out with the label's own font and current width, so the expected text fits whatever
    // font the test machine has.
    const QString shown = parts.account->fontMetrics().elidedText(status, Qt::ElideRight, parts.account->width());
    QCOMPARE(parts.account->text(), shown);
}

void TestYouTubePanel::logoutResetsTheRow()
{
    std::unique_ptr<YouTubePluginWidget> panel = signedInPanel();
    QVERIFY(panel);
    PanelParts parts(*panel);
    QCOMPARE(parts.account->text(), kEmail);
    QVERIFY(parts.logout->isVisibleTo(panel.get()));

    QTest::mouseClick(parts.logout, Qt::LeftButton);
    // Compared straight after the click: logging out resets the row without waiting for an answer.
    QCOMPARE(parts.account->text(), translated("PleaseLogin", "请登录"));
    QVERIFY(parts.account->toolTip().isEmpty());
    QVERIFY(parts.login->isVisibleTo(panel.get()));
    QVERIFY(!parts.logout->isVisibleTo(panel.get()));
    QVERIFY(!parts.client->getLinkedStatus());

    // Without a link the request fails at once. The failure also reaches the account row as a
    // status, which must leave the login button on offer.
    panel->showViewersCounts();
    QCOMPARE(parts.viewersResult->toolTip(), QStringLiteral("ERROR: Application is not linked!"));
    QCOMPARE(parts.account->toolTip(), QStringLiteral("User login failure!"));
    QVERIFY(parts.login->isVisibleTo(panel.get()));
}

void TestYouTubePanel::linkedAccountWithoutEmailIsRefreshedWhenShown()
{
    // Not linked: showing the panel opens no browser.
    const int before = int(FakeYouTubeProvider::openedAddresses().size());
    YouTubePluginWidget().doOAuth();
    QCOMPARE(FakeYouTubeProvider::openedAddresses().size(), before);

    // The temporary panel is destroyed at the end of this statement, but the link it made stays
    // stored for the next client.
    QVERIFY(signedInPanel());
    // As after a restart: linked, the e-mail not fetched yet.
    YouTubePluginWidget restarted;
    PanelParts parts(restarted);
    QVERIFY(parts.complete());
    // The link alone does not change the row; the login button stays until an e-mail has been
    // reported.
    QVERIFY(parts.login->isVisibleTo(&restarted));
    restarted.doOAuth();
    QTRY_COMPARE(parts.account->text(), kEmail);
    QVERIFY(parts.logout->isVisibleTo(&restarted));
    // The e-mail was fetched with one refreshed token, not through a new sign-in in the browser.
    QCOMPARE(m_provider->tokenRequests(QStringLiteral("refresh_token")), 1);
    // Once the e-mail is known, showing the panel again asks for nothing.
    restarted.doOAuth();
    QCOMPARE(m_provider->tokenRequests(QStringLiteral("refresh_token")), 1);
}

// Supplies the QApplication that widgets need. The .moc include below it is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestYouTubePanel)
#include "tst_youtubepanel.moc"
