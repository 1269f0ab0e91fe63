/*
 * Builds the panel's rows and passes text between them and the client it creates. A chat or viewer
 * operation sets its busy flag, shows a progress text and calls the client; the client's result
 * signal later replaces that text and clears the flag. Edits in the message box are cut, counted
 * and announced through chatMessageChanged, and a viewer count is shown and passed on through
 * viewersCountsChanged. The account row follows the client's status signal, which carries
 * progress, failures and the signed-in account alike, so the text itself decides which of the two
 * buttons is shown.
 */
#include "streaming/youtube/youtubepluginwidget.h"

#include "streaming/youtube/youtube.h"
#include "widgets/inspectorcaption.h"
#include "widgets/inspectortext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

using vt::inspector::captionLabel;
using vt::inspector::translated;

namespace {

// Gives the counter's text, so an empty message reads "0/200" and a full one "200/200".
QString counterText(int length)
{
    return QStringLiteral("%1/%2").arg(length).arg(YouTubePluginWidget::kMaximumMessageLength);
}

// The layout is installed on owner by its constructor and belongs to it from then on.
QHBoxLayout* rowLayout(QWidget* owner)
{
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QLabel* resultLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFixedHeight(24);
    // showElided cuts a text to the label's current width, and the constructor calls it before any
    // layout has run. Without this size the first texts would be cut to the default width of a new
    // child widget.
    label->resize(290, 24);
    return label;
}

} // namespace

YouTubePluginWidget::YouTubePluginWidget(QWidget* parent)
    : QWidget(parent)
    , m_client(new YouTube(this))
{
    // The rows come first: the two result calls below write into labels made here, and the
    // connections need the buttons and the editor to exist.
    buildRows();
    updateChatMessageRequestResult(translated("NonExecutionChatMessageOperation", "未执行“聊天消息”操作。"));
    updateViewersCountsRequestResult(translated("NonExecutionViewCountOperation", "未执行“观众”操作。"));

    connect(m_login, &QPushButton::clicked, m_client, [this] { m_client->doOAuth(O2::GrantFlowAuthorizationCode); });
    connect(m_logout, &QPushButton::clicked, this, &YouTubePluginWidget::onLogout);
    connect(m_messageEditor, &QTextEdit::textChanged, this, &YouTubePluginWidget::onMessageEdited);
    connect(m_client, &YouTube::linkingFailed, this, &YouTubePluginWidget::onLinkingFailed);
    connect(m_client, &YouTube::linkingSucceeded, this, &YouTubePluginWidget::onLinkingSucceeded);
    connect(m_client, &YouTube::updateLoginStatus, this, &YouTubePluginWidget::onLoginStatus);
    connect(m_client, &YouTube::updateViewersCounts, this, &YouTubePluginWidget::updateViewersCounts);
    connect(m_client, &YouTube::updateGetViewersCountsRequestResult, this,
        &YouTubePluginWidget::updateViewersCountsRequestResult);
    connect(m_client, &YouTube::updateSendChatMessageRequestResult, this,
        &YouTubePluginWidget::updateChatMessageRequestResult);

    // Set once on the panel, these type selectors also reach the labels, buttons and editor inside
    // it.
    setStyleSheet(QStringLiteral(
        "QLabel { color: rgb(255, 255, 255); border: none; }QPushButton { color: rgb(255, 255, 255); "
        "background-color: rgb(50, 50, 50); border: 1px solid rgb(71, 71, 71); border-radius: 5px 5px 0px 0px; "
        "}QPushButton:hover { background-color: rgb(60, 60, 60); }QTextEdit { color: rgb(255, 255, 255); border: "
        "1px solid rgb(122, 122, 122); }"));
}

YouTubePluginWidget::~YouTubePluginWidget() = default;

void YouTubePluginWidget::buildRows()
{
    auto* panelLayout = new QVBoxLayout(this);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    auto* accountRow = new QWidget(this);
    QHBoxLayout* account = rowLayout(accountRow);
    account->addWidget(captionLabel(translated("Account_", "账号："), accountRow));
    m_accountStatus = new QLabel(translated("PleaseLogin", "请登录"), accountRow);
    m_accountStatus->setFixedHeight(24);
    // The stretch lets the status text take the width that the caption and the fixed-size buttons
    // leave.
    account->addWidget(m_accountStatus, 2);
    m_login = new QPushButton(translated("Login", "登录"), accountRow);
    m_login->setFixedSize(60, 24);
    m_login->setToolTip(translated("LoginYouTube", "登录YouTube账号"));
    account->addWidget(m_login);
    m_logout = new QPushButton(translated("Logout", "注销"), accountRow);
    m_logout->setFixedSize(60, 24);
    m_logout->setToolTip(translated("LogoutYouTube", "退出当前登录的YouTube账号"));
    // Only the login button shows at first; onLoginStatus and onLogout swap the two, always hiding
    // one and showing the other.
    m_logout->hide();
    account->addWidget(m_logout);
    panelLayout->addWidget(accountRow);

    m_chatBlock = new QWidget(this);
    auto* chat = new QVBoxLayout(m_chatBlock);
    chat->setContentsMargins(0, 0, 0, 0);
    // Made without a parent, since chat takes it over in addLayout below.
    auto* messageRow = new QHBoxLayout;
    messageRow->setContentsMargins(0, 0, 0, 0);
    messageRow->addWidget(captionLabel(translated("Message_", "消息："), m_chatBlock));
    m_messageEditor = new QTextEdit(m_chatBlock);
    // Pasted text loses its formatting, as only the plain text is counted and sent.
    m_messageEditor->setAcceptRichText(false);
    m_messageEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_messageEditor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_messageEditor->setPlaceholderText(translated("YouTubeMessagePlaceholderText", "在此输入 YouTube 聊天消息。"));
    messageRow->addWidget(m_messageEditor);
    chat->addLayout(messageRow);
    m_counter = new QLabel(counterText(0), m_chatBlock);
    m_counter->setFixedHeight(24);
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_counter->setFocusPolicy(Qt::NoFocus);
    chat->addWidget(m_counter);
    panelLayout->addWidget(m_chatBlock);

    m_viewersBlock = new QWidget(this);
    QHBoxLayout* viewers = rowLayout(m_viewersBlock);
    viewers->addWidget(captionLabel(translated("ViewersCounts_", "观众人数："), m_viewersBlock));
    m_countLabel = new QLabel(m_viewersBlock);
    m_countLabel->setFixedHeight(24);
    m_countLabel->setToolTip(translated("ViewersCountsTips", "在此显示观众人数"));
    viewers->addWidget(m_countLabel);
    panelLayout->addWidget(m_viewersBlock);

    m_chatResultBlock = new QWidget(this);
    QHBoxLayout* chatResult = rowLayout(m_chatResultBlock);
    QLabel* chatCaption = captionLabel(translated("OperationResult_", "操作结果："), m_chatResultBlock);
    chatCaption->setToolTip(translated("ChatMessageOperationResultToolTips", "最后一次执行“聊天消息”操作返回的结果。"));
    chatResult->addWidget(chatCaption);
    m_chatResult = resultLabel(m_chatResultBlock);
    chatResult->addWidget(m_chatResult);
    panelLayout->addWidget(m_chatResultBlock);

    m_viewersResultBlock = new QWidget(this);
    QHBoxLayout* viewersResult = rowLayout(m_viewersResultBlock);
    QLabel* viewersCaption = captionLabel(translated("OperationResult_", "操作结果："), m_viewersResultBlock);
    viewersCaption->setToolTip(translated("ViewCountOperationResultToolTips", "最后一次执行“观众”操作返回的结果。"));
    viewersResult->addWidget(viewersCaption);
    m_viewersResult = resultLabel(m_viewersResultBlock);
    viewersResult->addWidget(m_viewersResult);
    panelLayout->addWidget(m_viewersResultBlock);
}

QString YouTubePluginWidget::cutMessage(const QString& message)
{
    if (message.size() <= kMaximumMessageLength)
        return message;
    qsizetype kept = kMaximumMessageLength;
    // A character outside the basic plane takes two units. If its first half sits at index 199,
    // the last one kept, a cut at 200 would leave half a character, so 199 units remain; a message
    // of exactly 200 units has already been returned whole.
    if (message.at(kept - 1).isHighSurrogate())
        --kept;
    return message.left(kept);
}

void YouTubePluginWidget::setChatMessage(QString message, int length)
{
    // Changing the text raises textChanged, so onMessageEdited sets the counter and emits
    // chatMessageChanged before the next line runs. The length passed in is written last and is
    // what the counter shows.
    m_messageEditor->setPlainText(message);
    m_counter->setText(counterText(length));
}

// Does not open a sign-in by itself; it only resumes a stored one. A new sign-in starts from the
// login button.
void YouTubePluginWidget::doOAuth()
{
    m_client->resumeStoredSignIn();
}

// buildRows leaves the blocks of both operations unhidden, so this or showViewersCountsWidget has
// to choose one pair. The account row stays in either case.
void YouTubePluginWidget::showChatMessageWidget()
{
    m_viewersBlock->hide();
    m_viewersResultBlock->hide();
    m_chatBlock->show();
    m_chatResultBlock->show();
}

void YouTubePluginWidget::showViewersCountsWidget()
{
    m_chatBlock->hide();
    m_chatResultBlock->hide();
    m_viewersBlock->show();
    m_viewersResultBlock->show();
}

// An empty message stands for the editor's text; any other is passed on uncut, so its caller cuts
// it beforehand.
void YouTubePluginWidget::sendChatMessage(QString message)
{
    if (m_chatBusy)
        return;
    // The flag and the progress text are set before the client is called. Were a result raised
    // during that call, setting them afterwards would overwrite it and leave the flag set.
    m_chatBusy = true;
    showElided(m_chatResult, translated("ExecutingChatMessageOperationToolTips", "正在执行“聊天消息”操作，请稍候..."));
    // The editor's text goes out as a stored one would: cut to the maximum length.
    if (message.isEmpty())
        message = cutMessage(m_messageEditor->toPlainText());
    m_client->sendChatMessage(QString(), message);
}

void YouTubePluginWidget::showViewersCounts()
{
    if (m_viewersBusy)
        return;
    m_viewersBusy = true;
    m_viewersResult->setText(translated("ExecutingViewCountOperationToolTips", "正在执行“观众”操作，请稍候..."));
    m_client->getViewersCounts(QString());
}

void YouTubePluginWidget::showElided(QLabel* label, const QString& text)
{
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
    label->setToolTip(text);
}

// Clears the flag along with showing the text, so the next press is accepted again. The
// constructor also uses it for the initial text, when the flag is still false.
void YouTubePluginWidget::updateChatMessageRequestResult(QString result)
{
    showElided(m_chatResult, result);
    m_chatBusy = false;
}

void YouTubePluginWidget::updateViewersCountsRequestResult(QString result)
{
    showElided(m_viewersResult, result);
    m_viewersBusy = false;
}

void YouTubePluginWidget::updateAccountOAuthRequestResult(QString result)
{
    showElided(m_accountStatus, result);
}

// Only shows and forwards the number; the viewer operation stays busy until its result text
// arrives.
void YouTubePluginWidget::updateViewersCounts(QString counts)
{
    m_countLabel->setText(counts);
    Q_EMIT viewersCountsChanged(counts);
}

void YouTubePluginWidget::onLinkingFailed()
{
    updateAccountOAuthRequestResult(QStringLiteral("User login failure!"));
}

void YouTubePluginWidget::onMessageEdited()
{
    // The editor keeps what was typed beyond the maximum; what is counted and stored is the cut text.
    const QString kept = cutMessage(m_messageEditor->toPlainText());
    // With 230 units typed, the counter normally reads "200/200". The cast loses nothing, as the
    // cut text is never longer than the maximum.
    m_counter->setText(counterText(int(kept.size())));
    Q_EMIT chatMessageChanged(kept);
}

void YouTubePluginWidget::onLoginStatus(const QString& status)
{
    // Progress and failures read as texts of the account row; anything else is the account's e-mail.
    const QString progress = translated("LoggingInPleaseWait", "正在登录，请稍候...");
    // Compared by beginning, so a failure text with details appended still matches. The progress
    // text is listed in the current translation and in both fixed wordings. A further status text
    // from the client must be added here, or it would be taken for an account and hide the login
    // button.
    const QStringList notAnAccount {QStringLiteral("Unable to get google user information!"),
        QStringLiteral("Account response is undefined or null."), progress, QStringLiteral("正在登录，请稍候..."),
        QStringLiteral("Logging in, please wait...")};
    for (const QString& beginning : notAnAccount) {
        if (status.startsWith(beginning)) {
            updateAccountOAuthRequestResult(status);
            return;
        }
    }
    m_login->hide();
    m_logout->show();
    m_accountStatus->setText(status);
    // Removes the tool tip that showElided left with the earlier progress or failure text.
    m_accountStatus->setToolTip(QString());
}

void YouTubePluginWidget::onLogout()
{
    // The client goes first, so that a status text raised during its call is replaced by the login
    // prompt below.
    m_client->logoutCurrentAccount();
    m_accountStatus->setText(translated("PleaseLogin", "请登录"));
    m_accountStatus->setToolTip(QString());
    m_logout->hide();
    m_login->show();
}
