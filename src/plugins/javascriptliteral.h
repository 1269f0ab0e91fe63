#pragma once

#include <QString>

// The text as a single-quoted JavaScript string literal, quotes included: every character that could end the literal
// or the script (quotes, backslash, line breaks, U+2028/U+2029, other control characters, "<") is escaped, so the
// page receives the text unchanged and nothing of it runs as code.
QString javaScriptStringLiteral(const QString& text);
