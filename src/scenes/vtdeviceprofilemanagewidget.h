#pragma once

#include "platform/profileinformation.h"
#include "profiles/scenelistsource.h"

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
//
// The list is held as rows; a row gets its button when it comes into view (the first screenful at once, more as the
// list is scrolled or made taller), so that a thousand scenes cost a screenful of widgets. The list keeps the height
// of every row, so the scroll bar shows them all from the start.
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
    // For tests: the scene buttons built so far top to bottom, and the button of the row the panel treats as current
    // (null when none, or when that row has no button yet).
    QList<VTRadioButton*> sceneButtons() const { return m_buttons; }
    VTRadioButton* currentButton() const;
    ProfileInformation entryOf(VTRadioButton* button) const;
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Rows are told apart by a number of their own, which stays while rows around them come and go.
    struct Row
    {
        ProfileInformation entry;
        quint64 key = 0;
    };

    void appendRow(const ProfileInformation& information);
    int rowOf(const ProfileInformation& information) const;
    int rowOfKey(quint64 key) const;
    int rowOfButton(VTRadioButton* button) const;
    // Builds the buttons of the rows up to count (at most every row), in order.
    void buildButtons(int count);
    // Builds what the view shows, and a screenful more below it.
    void fillView();
    void updateListHeight();
    void clearRows();
    // Checks the row's button, unchecking the one checked before: rows without a button carry the check until
    // they get one. -1 checks none.
    void checkRow(int row);
    void makeCurrent(int row);
    void onSceneButtonClicked(VTRadioButton* button, bool checked);
    QStringList rowOrder() const;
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
    QList<Row> m_rows;
    // The buttons of the first rows, one per row in the same order.
    QList<VTRadioButton*> m_buttons;
    quint64 m_nextKey = 1;
    // The checked row and the current one, by key (0 for none): a declined removal leaves a row checked that is no
    // longer current.
    quint64 m_checkedKey = 0;
    quint64 m_currentKey = 0;
    QString m_shownModelKey;
};
