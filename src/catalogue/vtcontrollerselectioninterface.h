#pragma once

#include <QString>
#include <QWidget>

class VTControllerButton;

// The row of controller tabs above the action catalogue: "Keypad", "Information" (shown as the information board),
// "SecondaryScreen" and "Knob". The controller names it emits and accepts are the controller strings of actions and
// tiles.
class VTControllerSelectionInterface : public QWidget
{
    Q_OBJECT

public:
    explicit VTControllerSelectionInterface(QWidget* parent = nullptr);

    // Selects the named tab and emits sigControllerChanged, also when that tab is already selected; an unknown name
    // does nothing.
    void setCurrentController(const QString& controller);
    // "Keypad" while no tab has been selected yet.
    QString getCurrentController() const;

    void setKeypadControllerHidden(bool hidden);
    void setInformationControllerHidden(bool hidden);
    void setSecondaryScreenControllerHidden(bool hidden);
    void setKnobControllerHidden(bool hidden);
    bool isKeypadControllerHidden() const;
    bool isInformationControllerHidden() const;
    bool isSecondaryScreenControllerHidden() const;
    bool isKnobControllerHidden() const;

Q_SIGNALS:
    void sigControllerChanged(const QString& controller);

public Q_SLOTS:
    void onClickKeypadController();
    void onClickInformationController();
    void onClickSecondaryScreenController();
    void onClickKnobController();
    // Selects the named tab as a click would: nothing is emitted when it is already selected, and names other than
    // the four controllers (the on-screen device's "btn") do nothing.
    void onclickController(const QString& controller);

private:
    VTControllerButton* tabFor(const QString& controller) const;
    QString controllerOf(const VTControllerButton* tab) const;
    void selectTab(VTControllerButton* tab);

    VTControllerButton* m_keypadTab = nullptr;
    VTControllerButton* m_informationTab = nullptr;
    VTControllerButton* m_secondaryScreenTab = nullptr;
    VTControllerButton* m_knobTab = nullptr;
    VTControllerButton* m_currentTab = nullptr;
};
