#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;
class QWebSocket;

// The row of buttons at the top of the main window: store, tutorials, forum and settings.
class VTToolbarWidget : public QWidget
{
    Q_OBJECT

public:
    // The account client is not used by the toolbar; the argument keeps the place the account feature needs.
    explicit VTToolbarWidget(QPointer<QObject> accountClient = {}, QWidget* parent = nullptr);

    void setStoreButtonHidden(bool hidden);
    void setTutorialsButtonHidden(bool hidden);
    void setForumButtonHidden(bool hidden);

    QPushButton* storeButton() const { return m_storeButton; }
    QPushButton* tutorialsButton() const { return m_tutorialsButton; }
    QPushButton* forumButton() const { return m_forumButton; }
    QPushButton* settingButton() const { return m_settingButton; }

    // The page the forum button opens for an edition and a saved language index.
    static QString forumUrl(const QString& editionId, int languageIndex);
    static QString forumLanguageCode(const QString& editionId, int languageIndex);

Q_SIGNALS:
    void sigShowVantorStoreInterface(const QString& parameter);
    void sigShowVantorSettingInterface();
    void sigShowNotificationWidget();
    void sigHideNotificationWidget();
    void sigShowdownloadprogressWidget();

public Q_SLOTS:
    void onGetUserToken(QPointer<QWebSocket> socket, const QString& text);
    void updateNotificationButtonState(bool unread);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPushButton* addButton(const QString& tooltipKey, const QString& fallback, const QString& icon);

    QPushButton* m_storeButton = nullptr;
    QPushButton* m_tutorialsButton = nullptr;
    QPushButton* m_forumButton = nullptr;
    QPushButton* m_settingButton = nullptr;
};
