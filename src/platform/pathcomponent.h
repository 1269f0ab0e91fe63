#pragma once

#include <QString>

// A name that comes from outside (a manifest, an archive, the store, a plugin, a caller) and becomes one component of
// a path: it must name an entry inside its folder and nothing else.
namespace PathComponent {

// True for a non-empty name that is not "." or ".." and holds no separator ('/' or '\\') and no NUL.
bool isPlain(const QString& name);

} // namespace PathComponent
