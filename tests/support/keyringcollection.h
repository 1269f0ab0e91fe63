#pragma once

#include <QString>

namespace vt::test {

// The login collection of the private Secret Service the keychain tests run in (tests/platform/run-with-keyring.sh,
// made with the password "pw"), worked over D-Bus as the desktop would. Asked of the service itself, past this
// process's keychain jobs, which run one after another and may all be waiting behind an unlock prompt.
class KeyringCollection
{
public:
    static QString password() { return QStringLiteral("pw"); }
    static bool lock();
    // gnome-keyring's own way to unlock without its prompt.
    static bool unlockWithoutPrompt();
    // The text of the one entry of service and key; empty when there is not exactly one.
    static QString storedText(const QString& service, const QString& key);
};

} // namespace vt::test
