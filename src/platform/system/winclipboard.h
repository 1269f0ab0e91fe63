#pragma once

#include <QList>
#include <QString>

#include <memory>

class QMimeData;

// The system clipboard, for texts that are pasted into other applications. Main thread only.
class WinClipboard
{
public:
    WinClipboard() = default;

    // A secret text is marked so that clipboard managers do not keep it in their history.
    void copy(const QString& text, bool secret = false);
    // Key-menu names of the desktop's paste shortcut.
    QList<QString> getPasteCommand() const;
    void clearClipboard();

    // What the clipboard holds now, to be put back with restore(); null when it holds nothing.
    static std::unique_ptr<QMimeData> snapshot();
    static void restore(std::unique_ptr<QMimeData> content);
    static QString text();
};
