/*
 * Wraps Qt's clipboard: texts are written, optionally marked as secret, and the earlier content
 * can be saved with snapshot() and put back with restore().
 */
#include "platform/system/winclipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

void WinClipboard::copy(const QString& text, bool secret)
{
    // Not deleted here: setMimeData() takes ownership.
    auto* content = new QMimeData;
    content->setText(text);
    if (secret)
        content->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(content);
}

QList<QString> WinClipboard::getPasteCommand() const
{
    return {QStringLiteral("Control"), QStringLiteral("V")};
}

void WinClipboard::clearClipboard()
{
    QGuiApplication::clipboard()->clear();
}

std::unique_ptr<QMimeData> WinClipboard::snapshot()
{
    const QMimeData* current = QGuiApplication::clipboard()->mimeData();
    if (!current || current->formats().isEmpty())
        return nullptr;
    // Copied format by format, because the clipboard owns its object and may replace it at the
    // next change.
    auto copy = std::make_unique<QMimeData>();
    for (const QString& format : current->formats())
        copy->setData(format, current->data(format));
    return copy;
}

void WinClipboard::restore(std::unique_ptr<QMimeData> content)
{
    // Null is what snapshot() gives for an empty clipboard, so restoring it means clearing.
    if (content)
        QGuiApplication::clipboard()->setMimeData(content.release());
    else
        QGuiApplication::clipboard()->clear();
}

QString WinClipboard::text()
{
    return QGuiApplication::clipboard()->text();
}
