#pragma once

#include <QString>
#include <QStringList>

// The options that only ask for information, "--help" (-h) and "--version" (-v). main() answers them on the
// terminal before anything else starts, so they need no display, no data folder and no running instance.
class InformationRequest
{
public:
    // The text to print before exiting with success; empty when the arguments ask for neither.
    static QString answer(const QStringList& arguments, const QString& programName, const QString& version);
};
