#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The desktop's keyboard, in the application's key numbering (see keytable.h). Without a desktop to type into
// every call does nothing; the layer says so once in the log.
class SimulatedKeyboardEvent : public QObject
{
    Q_OBJECT

public:
    explicit SimulatedKeyboardEvent(QObject* parent = nullptr);

    static bool isAvailable();

    // One chord: every key pressed in list order, then released in the reverse order. Media keys and macOS codes
    // share one numbering, so the flag changes nothing.
    void implementSimulateKeyboardInput(QList<unsigned short>& keys, bool macCodes);
    // A shortcut given by key-menu names ("Control", "V").
    void implementSimulateKeyboardInput(QList<QString>& keyNames, bool macCodes);
    // One press and release.
    void sendKey(unsigned short code, bool macCode);
    void sendKeyDown(unsigned short code);
    void sendKeyUp(unsigned short code);
    void sendString(const QString& text);

    // Releases every key that a sendKeyDown holds; the program's end does the same.
    static void releaseHeldKeys();
};
