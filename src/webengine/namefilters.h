#pragma once

#include <QStringList>

// File-dialog name filters for the types a page's file input accepts (suffixes such as ".png", MIME names such as
// "image/png", wildcards such as "image/*"): "Accepted types (...)" with every accepted pattern first, then one filter
// per type. An empty list gives no filters (all files).
QStringList nameFilters(const QStringList& acceptedTypes);
