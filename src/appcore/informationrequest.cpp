/*
 * Turns the command line into the text to print for a version or help option, without printing or
 * exiting itself.
 */
#include "appcore/informationrequest.h"

QString InformationRequest::answer(const QStringList& arguments, const QString& programName, const QString& version)
{
    // Skips the program path at index 0. The first match decides, so -h -v gives the help text,
    // and unknown arguments are passed over.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--version") || argument == QLatin1String("-v"))
            return QStringLiteral("%1 %2\n").arg(programName, version);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            return QStringLiteral("Usage: %1 [--RunInBackground]\n"
                                  "%2 %3, the companion application of the keypads.\n\n"
                                  "Options:\n"
                                  "  --RunInBackground  start minimised\n"
                                  "  -h, --help         show this help and exit\n"
                                  "  -v, --version      show the version and exit\n")
                .arg(arguments.value(0, programName), programName, version);
        }
    }
    return {};
}
