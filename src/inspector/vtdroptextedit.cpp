/*
 * Replaces the field's whole text with a dropped path; a drag from elsewhere is accepted on entry
 * whatever it carries, and droppedPath judges the content only at the drop.
 */
#include "inspector/vtdroptextedit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

VTDropTextEdit::VTDropTextEdit(QWidget* parent)
    : QTextEdit(parent)
{ }

QString VTDropTextEdit::droppedPath(const QString& text)
{
    if (!text.startsWith(QLatin1String("file:///")))
        return QString();
    const QString path = text.mid(7);
    const QFileInfo info(path);
    if (!info.exists())
        return QString();
    // exists() follows links, so a link with a missing target was refused above.
    if (info.isExecutable() || info.isShortcut() || info.isSymLink())
        return info.canonicalFilePath();
    return path;
}

void VTDropTextEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this)
        event->ignore();
    else
        event->acceptProposedAction();
}

void VTDropTextEdit::dropEvent(QDropEvent* event)
{
    if (event->source() == this) {
        event->ignore();
        return;
    }
    const QString path = droppedPath(event->mimeData()->text());
    if (path.isEmpty()) {
        event->ignore();
        return;
    }
    setPlainText(path);
    event->acceptProposedAction();
}
