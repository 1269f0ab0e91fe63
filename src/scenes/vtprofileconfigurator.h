#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class AppIdentifierSelectButton;
class QCheckBox;
class QLabel;

// The binding panel beside the scene page: what the current scene is bound to (no application, the device's
// default scene, or an application), with the message of a clash the scene page resolved. It stores nothing: the
// value it reports goes to the page's binding rule.
class VTProfileConfigurator : public QWidget
{
    Q_OBJECT

public:
    explicit VTProfileConfigurator(QWidget* parent = nullptr);

    AppIdentifierSelectButton* chooser() const { return m_chooser; }
    QCheckBox* defaultCheckBox() const { return m_defaultCheckBox; }
    QLabel* conflictLabel() const { return m_conflictLabel; }
    QWidget* panel() const { return m_panel; }
    QLabel* hintLabel() const { return m_hintLabel; }
    static QString noneEntryText();

Q_SIGNALS:
    void sigAppIdentifierChanged(const QString& appIdentifier);

public Q_SLOTS:
    void initAppIdentifier(const QList<QString>& applicationPaths);
    void showProfileConfigurator(const QString& appIdentifier);
    void showSelectProfileTips();
    void onSelectAppIdentifier(const QString& appIdentifier);
    void onDefaultProfileCheckBoxStateChanged(int state);
    void onConflictDetected(const QString& text);

private:
    QLabel* m_hintLabel = nullptr;
    QWidget* m_panel = nullptr;
    QLabel* m_principleLabel = nullptr;
    QLabel* m_applicationLabel = nullptr;
    AppIdentifierSelectButton* m_chooser = nullptr;
    QLabel* m_warningIcon = nullptr;
    QLabel* m_conflictLabel = nullptr;
    QCheckBox* m_defaultCheckBox = nullptr;
    QLabel* m_defaultTip = nullptr;
};
