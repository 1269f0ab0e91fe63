#pragma once

#include <QPushButton>
#include <QString>

class QLabel;

// One controller tab: a push button that shows an optional icon and a text beside it, and paints itself in the
// selected or the unselected style.
class VTControllerButton : public QPushButton
{
    Q_OBJECT

public:
    explicit VTControllerButton(QWidget* parent = nullptr);

    void changeStyles(bool selected);
    bool isOnClickStyles() const { return m_selected; }

    // The text also becomes the tooltip; an empty text hides the label.
    void setDisplayText(const QString& text);
    QString displayText() const;
    // A picture that cannot be loaded hides the icon label.
    void setDisplayIcon(const QString& path);
    QPixmap displayIcon() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_iconLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    // Fills the unselected style's background; left empty, so an unselected tab has no background of its own.
    QString m_unselectedBackground;
    bool m_selected = false;
};
