#pragma once

// Utilities: the process-wide helper family of static functions every subsystem calls. Its implementation is split
// by area, one source file each:
//   appcore/utilities.cpp            paths of the data folders and the settings store
//   appcore/utilities_files.cpp      file and folder helpers, manifest and icon-list reading
//   appcore/utilities_system.cpp     opening URLs and files, background HTTP requests, random values, data URIs
//   appcore/utilities_language.cpp   language index and code helpers, translated file paths
//   appcore/utilities_cache.cpp      the cache database's displayed-profile lists, account storage
//   editions/utilities_catalogue.cpp everything known per device model, the JPEG ladder
//   profiles/utilities_records.cpp   action records to and from their manifest form

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

class QLabel;

class Utilities
{
public:
    Utilities() = delete;

    // ---- paths and settings store (utilities.cpp) ----

    // ---- files (utilities_files.cpp) ----

    // ---- system: opening, HTTP, random values, data URIs (utilities_system.cpp) ----

    // ---- language (utilities_language.cpp) ----

    // ---- cache database and account storage (utilities_cache.cpp) ----

    // ---- model catalogue (editions/utilities_catalogue.cpp) ----

    // ---- action records (profiles/utilities_records.cpp) ----
};
