/*
 * Yields the platform's file icon at up to 256 × 256, or a null pixmap if nothing is there;
 * dangling links still count.
 */
#include "widgets/applicationicon.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>

QPixmap ApplicationIcon::getApplicationIcon(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || (!info.exists() && !info.isSymLink())) {
        return {};
    }
    const QIcon icon = QFileIconProvider().icon(info);
    return icon.pixmap(QSize(256, 256), QIcon::Normal, QIcon::Off);
}
