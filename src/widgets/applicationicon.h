#pragma once

#include <QPixmap>
#include <QString>

// The desktop's icon of a program.
class ApplicationIcon
{
public:
    ApplicationIcon() = delete;

    static QPixmap getApplicationIcon(const QString& path);
};
