#pragma once

#include <QString>
#include <QWidget>

class CustomSelectButton;
class QButtonGroup;
class QLabel;
class QLineEdit;

// The settings page of the mouse action: event, button or wheel axis, screen position or wheel amount, and a line
// with the pointer's current position. It stores nothing; it shows what the inspector gives it and reports every
// user change by a signal.
class MouseEventPluginWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MouseEventPluginWidget(QWidget* parent = nullptr);

    void showMouseClickWidget(int buttonIndex);
    void showMouseDoubleClickWidget(int buttonIndex);
    void showMouseMoveWidget();
    void showMouseWheelRollWidget(int buttonIndex);
    void setDefaultMouseEvent(int index);
    void setDefaultMouseEvent(const QString& text);
    void setDefaultMouseButton(int index);
    void setDefaultMouseButton(const QString& text);
    void setDefaultMouseRadioButton(int index);
    void clearLineEdit();
    void setXCoordinate(int x);
    void setYCoordinate(int y);
    void setAmountOfWheelMovement(int amount);

    CustomSelectButton* eventChooser() const { return m_eventChooser; }
    CustomSelectButton* buttonChooser() const { return m_buttonChooser; }

Q_SIGNALS:
    void sigEventChanged(int eventIndex);
    void sigButtonChanged(int buttonIndex);
    void sigCoordinateChanged(int xCoordinate, int yCoordinate);
    void sigAmountOfWheelMovementChanged(int amountOfWheelMovement);
    void sigButtonClicked(int id);

public Q_SLOTS:
    void updateCurrentCoordinateDisplay(int x, int y);
    void coordinateChanged(const QString& value);
    void amountOfWheelMovementChanged(const QString& value);

private:
    void showRows(bool buttonRow, bool coordinateRows, bool wheelRow);
    void setButtonList(const QList<QString>& items, int buttonIndex);

    QString m_positionTemplate;
    QWidget* m_pressModeRow = nullptr;
    QButtonGroup* m_pressModes = nullptr;
    CustomSelectButton* m_eventChooser = nullptr;
    QLabel* m_buttonLabel = nullptr;
    CustomSelectButton* m_buttonChooser = nullptr;
    QWidget* m_xRow = nullptr;
    QWidget* m_yRow = nullptr;
    QWidget* m_wheelRow = nullptr;
    QLineEdit* m_xField = nullptr;
    QLineEdit* m_yField = nullptr;
    QLineEdit* m_wheelField = nullptr;
    QLabel* m_positionLine = nullptr;
    QList<QString> m_buttons;
    QList<QString> m_wheelAxes;
};
