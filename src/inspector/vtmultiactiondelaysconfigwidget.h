#pragma once

#include <QWidget>

class QLabel;
class VTSpinBox;

// The two waits of the selected item of a multi-action, in a row of the property inspector's header: from pressing
// the item to releasing it ("Delay1") and from the item to the next one ("Delay2"), in milliseconds. The boxes take a
// typed number when editing ends, not at each keystroke.
class VTMultiActionDelaysConfigWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VTMultiActionDelaysConfigWidget(QWidget* parent = nullptr);

    // Shows the two values, the press-to-release box first; values outside 1 to 5000 show as the nearer end.
    void setMultiActionDelays(int delay1, int delay2);

    VTSpinBox* clickDelayBox() const { return m_clickDelayBox; }
    VTSpinBox* betweenActionsDelayBox() const { return m_betweenActionsDelayBox; }

Q_SIGNALS:
    void sigDelaysChanged(int delay1, int delay2);

public Q_SLOTS:
    // Raises sigDelaysChanged with both boxes' values, but only as the slot of a box's valueChanged.
    void onDelaysChanged(int value);

private:
    VTSpinBox* makeBox(int value);
    QLabel* makeIconLabel(const QString& picture, const QString& toolTipKey, const QString& toolTipFallback);

    VTSpinBox* m_clickDelayBox = nullptr;
    VTSpinBox* m_betweenActionsDelayBox = nullptr;
    // Set while a box's valueChanged runs the slot, so that a direct call raises nothing.
    bool m_boxChanging = false;
};
