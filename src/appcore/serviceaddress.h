#pragma once

#include <QUrl>

// Whether an address of a service outside the program may carry secrets (tokens, client secrets): https, or http to
// this machine only.
bool isSafeServiceAddress(const QUrl& url);
