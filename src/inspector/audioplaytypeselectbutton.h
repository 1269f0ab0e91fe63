#pragma once

#include <QIcon>
#include <QPushButton>

class QMenu;

// The play-mode chooser of the soundboard page: play or stop, play or overlap, play or replay, loop or stop; the
// index is the stored "actionType".
class AudioPlayTypeSelectButton : public QPushButton
{
    Q_OBJECT

public:
    explicit AudioPlayTypeSelectButton(QWidget* parent = nullptr);
    ~AudioPlayTypeSelectButton() override;

    void setCurrentIndex(int index);
    int currentIndex() const { return m_currentIndex; }
    QMenu* menu() const { return m_menu; }

Q_SIGNALS:
    void audioPlayTypeChanged(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void showMenu();

    QMenu* m_menu = nullptr;
    int m_currentIndex = 0;
    QIcon m_markIcon;
};
