#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTextEdit;
class YouTube;

// The settings page of the two YouTube key actions, and the place where they run: it owns the application's one
// YouTube client, sends a chat key's message or fetches the viewer count when such a key is pressed, and shows the
// account, the message with its length, the count and the result of the last operation of each kind. One panel
// serves every key of every device.
//
// A press while the same operation is still in progress does nothing. The client reports every operation it was
// given, also one a later operation replaced or one that timed out, so each busy flag clears again.
class YouTubePluginWidget : public QWidget
{
    Q_OBJECT

public:
    explicit YouTubePluginWidget(QWidget* parent = nullptr);
    ~YouTubePluginWidget() override;

    // In UTF-16 code units; a message is cut there, or one unit earlier so as not to split a character in two.
    static constexpr int kMaximumMessageLength = 200;
    // The text a chat message is cut to before it is stored or sent.
    static QString cutMessage(const QString& message);

    // The operations the property inspector calls; virtual so that its tests can watch them.
    virtual void setChatMessage(QString message, int length);
    virtual void doOAuth();
    virtual void showChatMessageWidget();
    virtual void showViewersCountsWidget();
    virtual void sendChatMessage(QString message);
    virtual void showViewersCounts();

    void updateChatMessageRequestResult(QString result);
    void updateViewersCountsRequestResult(QString result);
    void updateAccountOAuthRequestResult(QString result);
    void updateViewersCounts(QString counts);

Q_SIGNALS:
    void chatMessageChanged(const QString& message);
    void viewersCountsChanged(const QString& counts);

public Q_SLOTS:
    void onLinkingFailed();
    void onLinkingSucceeded() { }

private:
    void buildRows();
    void onMessageEdited();
    void onLoginStatus(const QString& status);
    void onLogout();
    // The text elided to the label's width, the whole of it as its tool tip.
    static void showElided(QLabel* label, const QString& text);

    YouTube* m_client;
    bool m_chatBusy = false;
    bool m_viewersBusy = false;
    QLabel* m_accountStatus = nullptr;
    QPushButton* m_login = nullptr;
    QPushButton* m_logout = nullptr;
    QWidget* m_chatBlock = nullptr;
    QTextEdit* m_messageEditor = nullptr;
    QLabel* m_counter = nullptr;
    QWidget* m_viewersBlock = nullptr;
    QLabel* m_countLabel = nullptr;
    QWidget* m_chatResultBlock = nullptr;
    QLabel* m_chatResult = nullptr;
    QWidget* m_viewersResultBlock = nullptr;
    QLabel* m_viewersResult = nullptr;
};
