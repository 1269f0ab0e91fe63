/*
 * Turns a chosen path into the absolute path of a file that can be run, or an empty string. A
 * desktop entry is read line by line up to the Exec key of its main group, whose first word is
 * then resolved and checked; another path goes straight to the same check.
 */
#include "scenes/desktopentryprogram.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// The first word of an Exec value: quoted words keep their blanks and a backslash takes the next character.
QString firstWord(const QString& value)
{
    QString word;
    bool quoted = false;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash escapes inside and outside quotes; as the last character it is kept as it
        // is.
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            word += value.at(++i);
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c.isSpace() && !quoted) {
            // Blanks before the word are skipped, so `"/opt/My App/run" %U` gives /opt/My App/run
            // with or without leading blanks.
            if (!word.isEmpty())
                break;
        } else {
            word += c;
        }
    }
    return word;
}

QString runnable(const QString& program)
{
    if (program.isEmpty())
        return {};
    const QString found = QFileInfo(program).isAbsolute() ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(found);
    // Directories can carry the execute permission too, hence the test for a file.
    return !found.isEmpty() && info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

} // namespace

bool DesktopEntryProgram::isDesktopEntry(const QString& path)
{
    return path.endsWith(QLatin1String(".desktop"));
}

QString DesktopEntryProgram::programOf(const QString& desktopEntryPath)
{
    QFile file(desktopEntryPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream lines(&file);
    bool inMainGroup = false;
    while (!lines.atEnd()) {
        const QString line = lines.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Another group's header ends the main group, so the Exec lines of action groups are
            // passed over.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        } else if (inMainGroup && line.startsWith(QLatin1String("Exec"))) {
            const int equals = line.indexOf(QLatin1Char('='));
            // The whole key is compared: "Exec = app" matches, while a longer key that merely
            // begins with Exec does not.
            if (equals > 0 && line.left(equals).trimmed() == QLatin1String("Exec"))
                return runnable(firstWord(line.mid(equals + 1)));
        }
    }
    return {};
}

QString DesktopEntryProgram::applicationOf(const QString& chosenPath)
{
    if (isDesktopEntry(chosenPath))
        return programOf(chosenPath);
    // Made absolute first, so a bare file name is not looked up on the search path.
    return runnable(QFileInfo(chosenPath).absoluteFilePath());
}
