#!/bin/sh
# run-with-display.sh <command> [args...]: runs the command on an X server of its own (Xvfb) inside a private D-Bus
# session, and ends both afterwards. A test that needs a display then runs the same from a bare ctest, beside other
# such tests, and under CI's own X server.
set -eu
if ! command -v Xvfb >/dev/null 2>&1 || ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "run-with-display: Xvfb and dbus-run-session are needed (scripts/install-deps installs them)" >&2
    exit 1
fi
root=$(mktemp -d "${TMPDIR:-/tmp}/vt-display.XXXXXX")
xvfb=
cleanup() {
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
    rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
# The server picks a free display number itself and tells it on the descriptor it is given; the read ends when it
# has, or when the server exits without one. It never resets: by default an X server starts over when its last
# client leaves, and refuses connections meanwhile, so a program that ends and starts again (a restart) would find
# no display.
mkfifo "$root/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$root/display" 2>"$root/xvfb.log" &
xvfb=$!
number=
read -r number <"$root/display" || true
if [ -z "$number" ]; then
    echo "run-with-display: Xvfb did not start:" >&2
    cat "$root/xvfb.log" >&2
    exit 1
fi
status=0
DISPLAY=":$number" dbus-run-session -- "$@" || status=$?
exit $status
