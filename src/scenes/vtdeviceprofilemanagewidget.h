#pragma once

#include "platform/profileinformation.h"
#include "profiles/scenelistsource.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class VTBaseSelectButton;
class VTRadioButton;

// The scene panel: the narrow column that lists the current device's scenes as radio buttons in their display order,
// the current scene checked, with buttons to create, remove and edit scenes, a chooser of the shown devices, a save
// button for the model that keeps its keys itself, and the model's picture.
//
// The panel creates, renames, deletes and switches no scene itself: it raises signals that the main window turns into
// work of the profile store and calls the panel's slots back with the outcome. What it owns is the list on screen and
// each model's display order in the cache database, which it rewrites after every change of its list.
class VTDeviceProfileManageWidget : public QWidget, public SceneListSource
{
    Q_OBJECT

public:
    explicit VTDeviceProfileManageWidget(QWidget* parent = nullptr);

    void initProfileWidgetDisplay(const QString& modelKey);
    void updateEquipmentModelImage(const QString& modelKey);
    void setCurrentDisplayDevice(const QString& deviceName);
    void updateDisplayDeviceList(const QString& deviceName);
    // The entries of the scene buttons, top to bottom, without entries that have no identifier.
    QList<ProfileInformation> getProfileInformationList() const override;
    void onAdjustProfileDisplaySequence(int from, int to);

    // The model whose scenes the buttons show: the last model the list was built for.
    QString shownModelKey() const { return m_shownModelKey; }
    // For tests: the scene buttons top to bottom, and the button the panel treats as current (null when none).
    QList<VTRadioButton*> sceneButtons() const;
    VTRadioButton* currentButton() const { return m_currentButton; }
    ProfileInformation entryOf(VTRadioButton* button) const { return m_entries.value(button); }
    QLabel* devicePicture() const { return m_devicePicture; }
    QPushButton* saveButton() const { return m_saveButton; }
    VTBaseSelectButton* deviceChooser() const { return m_deviceChooser; }

Q_SIGNALS:
    void sigSelectProfile(const ProfileInformation& information);
    void sigCreateProfile();
    void sigRemoveProfile(const ProfileInformation& information);
    void sigOpenEditProfileWidget();
    void sigUsbDeviceChanged(const QString& deviceName);
    void sigSaveSettings();

public Q_SLOTS:
    void onAddProfile(const ProfileInformation& information);
    void onRenameProfile(const ProfileInformation& information);
    void onProfileAppIdentifierChanged(const ProfileInformation& information);
    void onDeleteProfile(const ProfileInformation& information);
    void onClickRemoveProfile();
    void onDeviceChanged(int index);

    // Scene switching: by identifier prefix, previous and next with wrap-around, and the scene bound as the device's
    // default. For the current device the panel's buttons decide, for any other device the profile store's list of
    // that model and the device's stored current scene. Every decision ends in sigSelectProfile.
    void onSwitchProfile(const QString& modelKey, const QString& value);
    void onSwitchToDefaultProfile(const QString& modelKey);
    void onSwitchToPreviousProfile(const QString& modelKey);
    void onSwitchToNextProfile(const QString& modelKey);
    void onSwitchToDefaultTheme();
    void onClickProfileItem(VTRadioButton* button);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    VTRadioButton* addSceneButton(const ProfileInformation& information);
    VTRadioButton* findButton(const ProfileInformation& information) const;
    void makeCurrent(VTRadioButton* button);
    void onSceneButtonClicked(VTRadioButton* button, bool checked);
    QStringList buttonOrder() const;
    void writeDisplayOrder(const QString& modelKey) const;
    // step: -1 previous, +1 next.
    void switchBy(const QString& modelKey, int step);
    static bool isCurrentDevice(const QString& modelKey);

    QWidget* m_sceneContainer = nullptr;
    QVBoxLayout* m_sceneLayout = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_toolRow = nullptr;
    QWidget* m_deviceArea = nullptr;
    QLabel* m_deviceTitle = nullptr;
    VTBaseSelectButton* m_deviceChooser = nullptr;
    QPushButton* m_saveButton = nullptr;
    QLabel* m_devicePicture = nullptr;
    QHash<VTRadioButton*, ProfileInformation> m_entries;
    VTRadioButton* m_currentButton = nullptr;
    QString m_shownModelKey;
};
