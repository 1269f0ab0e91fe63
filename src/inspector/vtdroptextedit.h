#pragma once

#include <QTextEdit>

// The path field of the open and soundboard pages: a file or folder dropped from the desktop becomes its text (an
// application, shortcut or link as its canonical path). Anything else dropped is refused.
class VTDropTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit VTDropTextEdit(QWidget* parent = nullptr);

    // The path a dropped text names, or empty when the drop is refused.
    static QString droppedPath(const QString& text);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
