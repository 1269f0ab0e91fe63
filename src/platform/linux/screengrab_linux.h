#pragma once

#include <QDateTime>
#include <QString>

// A picture of the whole X screen, every monitor on it, saved as a PNG file in the user's pictures folder under the
// date and time it was taken: the screenshot of a desktop whose portal cannot take one.
class ScreenGrab
{
public:
    ScreenGrab() = delete;

    // Grabs, encodes and saves on a worker thread, since a whole screen takes a while to encode; the file saved, or
    // why none was, goes to the log.
    static void saveInBackground();
    // Grabs and saves now: the path of the file, or empty with the reason in *error.
    static QString save(const QDateTime& when, QString* error);
    // XDG_PICTURES_DIR when it is set, else the pictures folder of the user's XDG folders.
    static QString picturesFolder();
};
