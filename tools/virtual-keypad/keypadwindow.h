#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;
class VirtualKeypad;

// The keypad on screen: its keys in the model's grid showing the images the application sent, its knobs (click to
// press, wheel or the arrows to turn), scene keys, touch strip and mode keys. Clicks become the model's reports.
// Like the hardware it stands in for, it never takes the keyboard focus: what a key types or presses goes to the
// window the user was in.
class KeypadWindow : public QWidget
{
    Q_OBJECT
public:
    explicit KeypadWindow(VirtualKeypad* keypad, QWidget* parent = nullptr);

    // The picture a key shows, upright as the hardware's screen shows it; null when the key is blank.
    QImage shownPicture(int location) const { return m_shown.value(location); }
    QString statusText() const;
    // What the keypad's own screen shows besides its keys: the boot logo after a restart, the screensaver pictures
    // in screensaver mode, the animation in animation mode; null when it shows none of these.
    QImage shownScreen() const { return m_screenPicture; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateKey(int location);
    void updateAll();
    void updateStatus();
    void updateScreen();
    void showNextScreenFrame();

    VirtualKeypad* m_keypad;
    QHash<int, QPushButton*> m_keys;
    QHash<int, QImage> m_shown;
    QHash<QObject*, int> m_knobs;
    QLabel* m_status = nullptr;
    QLabel* m_screen = nullptr;
    QTimer* m_screenTimer = nullptr;
    QList<QImage> m_screenFrames;
    int m_screenFrame = 0;
    QImage m_screenPicture;
};
