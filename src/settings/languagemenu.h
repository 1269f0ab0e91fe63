#pragma once

#include <QString>
#include <QStringList>

// The language choice of the settings window: the entries an edition offers, in its menu order, named in their own
// language, and the index a stored choice stands for.
class LanguageMenu
{
public:
    LanguageMenu() = delete;

    static QStringList entries(const QString& editionId);
    // The stored index when the edition offers that many entries, else the edition's fallback index.
    static int resolveIndex(const QString& editionId, int storedIndex);
    // Whether a change of language asks first, with a way back, before it is saved and the program restarts.
    static bool asksBeforeChange(const QString& editionId);
};
