#!/usr/bin/env bash
# VantroHX.exe on a demo host of its own, on the X display in DISPLAY, as a
# Linux user runs it: a fresh Premiere 5.1 demo host folder, VantroHX.exe and
# its help file copied into it, and the program started there with wine. It
# returns when the window is closed (Exit, Escape, Enter or the task bar).
#
#   tools/window-demo.sh WINDOWS_BUILD_DIR
#
# The Wine prefix is WINEPREFIX when set, otherwise build/wineprefix-demo,
# made on first use with the fonts Wine ships (the real "MS Sans Serif").
# VHX_DEMO_EXIT_AFTER=SECONDS: once the main window "Vantro HX" is on the
# display, wait that long, then close it as a user's Escape or close box does
# (a check that the demo opens the window; exit 1 when it never showed).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
win=$(cd "${1:?usage: window-demo.sh WINDOWS_BUILD_DIR}" && pwd)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
    WINEPREFIX=$root/build/wineprefix-demo
fi
export WINEPREFIX
if [ "$WINEPREFIX" = "$root/build/wineprefix-demo" ] && [ ! -f "$WINEPREFIX/.vhx-demo-ready" ]; then
    echo "window-demo: making the Wine prefix $WINEPREFIX (once)" >&2
    wineboot -i >/dev/null 2>&1 </dev/null
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    if [ -d /usr/share/wine/fonts ]; then
        cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    fi
    touch "$WINEPREFIX/.vhx-demo-ready"
fi

if [ -z "${DISPLAY:-}" ]; then
    echo "window-demo: no display (DISPLAY is not set)" >&2
    exit 1
fi

host=$(mktemp -d "${TMPDIR:-/tmp}/vantrohx-window-demo-XXXXXX")
wine "$win/cli/vantrohx.exe" demo "$(winepath -w "$host")" --host-kind premiere5 \
    </dev/null >/dev/null
cp "$win/VantroHX.exe" "$root/resources/VantroHX.html" "$host/"
echo "VantroHX.exe in $host, started there with wine on display $DISPLAY"
echo "(it runs until its window is closed)"
cd "$host"

# VantroHX.exe ends with 0 after OK (Enter), 1 after Exit, Escape or close.
ended() {
    local rc=$1
    if [ "$rc" -ne 0 ] && [ "$rc" -ne 1 ]; then
        echo "window-demo: VantroHX.exe ended with status $rc" >&2
        return 1
    fi
    if [ -n "${VHX_DEMO_EXIT_AFTER:-}" ]; then
        rm -rf "$host"
    else
        echo "VantroHX.exe ended; the demo host stays in $host (remove it with: rm -r '$host')"
    fi
}

if [ -z "${VHX_DEMO_EXIT_AFTER:-}" ]; then
    rc=0
    wine "$host/VantroHX.exe" </dev/null || rc=$?
    ended $rc
    exit
fi

wine "$host/VantroHX.exe" </dev/null &
pid=$!
shown=
for _ in $(seq 1 600); do
    if xwininfo -name "Vantro HX" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        shown=1
        break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$shown" ]; then
    echo "window-demo: the window \"Vantro HX\" did not show on display $DISPLAY" >&2
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    exit 1
fi
echo "The window \"Vantro HX\" is on display $DISPLAY"
sleep "$VHX_DEMO_EXIT_AFTER"
# A close request to the program's windows, as the close box sends it.
wine taskkill /im VantroHX.exe </dev/null >/dev/null 2>&1 || true
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "window-demo: VantroHX.exe did not end when its window was closed" >&2
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    exit 1
fi
rc=0
wait "$pid" || rc=$?
ended $rc
