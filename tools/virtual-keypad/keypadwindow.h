#pragma once

#include <QHash>
#include <QWidget>

class QLabel;
class QPushButton;
class VirtualKeypad;

// The keypad on screen: its keys in the model's grid showing the images the application sent, its knobs (click to
// press, wheel or the arrows to turn), scene keys, touch strip and mode keys. Clicks become the model's reports.
class KeypadWindow : public QWidget
{
    Q_OBJECT
public:
    explicit KeypadWindow(VirtualKeypad* keypad, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateKey(int location);
    void updateAll();
    void updateStatus();

    VirtualKeypad* m_keypad;
    QHash<int, QPushButton*> m_keys;
    QHash<QObject*, int> m_knobs;
    QLabel* m_status = nullptr;
};
