#!/bin/sh
# run-with-keyring.sh <command> [args...]: runs the command inside a private D-Bus session that has an unlocked
# gnome-keyring of its own (Secret Service), with a fresh HOME and runtime folder, and removes them afterwards.
set -eu
root=$(mktemp -d "${TMPDIR:-/tmp}/vt-keyring.XXXXXX")
trap 'rm -rf "$root"' EXIT INT TERM
mkdir -p "$root/home/.local/share" "$root/home/.config" "$root/runtime"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_RUNTIME_DIR="$root/runtime"
export XDG_DATA_HOME="$root/home/.local/share" XDG_CONFIG_HOME="$root/home/.config"
# QtKeychain picks KWallet on a KDE desktop; the Secret Service is what runs here.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION GNOME_KEYRING_CONTROL || true
# The keyring daemon does not always notice that its bus went away, so it is ended by its id once the command is done.
dbus-run-session -- sh -c '
    eval "$(printf pw | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    status=0
    VT_TEST_KEYRING=1 "$@" || status=$?
    daemon=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
        awk "/uint32/ { print \$2 }")
    if [ -n "$daemon" ]; then kill "$daemon" 2>/dev/null || true; fi
    exit $status
' run-with-keyring "$@"
