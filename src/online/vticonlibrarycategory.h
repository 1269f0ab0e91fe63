#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QString>

class QLabel;

// The header above one icon pack's grid in the icon library: an arrow that shows whether the grid is expanded, the
// pack's icon and its name with the number of pictures. A click is the window's cue to expand or collapse the grid.
class VTIconLibraryCategory : public QPushButton
{
    Q_OBJECT

public:
    explicit VTIconLibraryCategory(QWidget* parent = nullptr);

    void setIcon(const QPixmap& pixmap);
    void setCategory(const QString& text);
    QString getCategory() const;
    // The window passes the grid's visibility after every change of it.
    void onChlicked(bool expanded);
    bool isActionsShow() const { return m_expanded; }
    void updateArrowStyle();

    // For tests: the picture the arrow shows.
    QString arrowPicture() const { return m_arrowPicture; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QLabel* m_arrowLabel = nullptr;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_textLabel = nullptr;
    bool m_hover = false;
    bool m_expanded = false;
    QString m_arrowPicture;
};
