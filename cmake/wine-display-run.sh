#!/bin/sh
# Runs one window test program of the Windows build under Wine on a private
# X display (a 1024 x 768 screen of 24-bit colour: the placement tests know
# its size). The prefix (the one cmake/wine-run.sh uses) gets, once, what
# window tests need: Wine draws the window frames itself and waits for no
# window manager (Decorated=N, Managed=N), and the fonts Wine ships are in
# its Fonts folder (the real "MS Sans Serif", so dialog units are 6 x 13).
# Everything Wine does here happens on that display, the set-up included.
# Under ./vhx test the whole run shares one display (VHX_WINE_DISPLAY).
here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:=$here/../build/wineprefix}"
export WINEPREFIX
if [ -n "${VHX_WINE_DISPLAY:-}" ]; then
    # The run's own display, which the running Wine server's desktop uses.
    DISPLAY=$VHX_WINE_DISPLAY
    export DISPLAY
elif [ "${VHX_ON_DISPLAY:-}" != 1 ]; then
    # Standing alone: a display for this program (and the server it starts).
    VHX_ON_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$0" "$@"
fi
stamp="$WINEPREFIX/.vhx-window-settings"
if [ ! -f "$stamp" ]; then
    key='HKCU\Software\Wine\X11 Driver'
    "$here/wine-run.sh" reg add "$key" /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1 &&
        "$here/wine-run.sh" reg add "$key" /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || {
        echo "wine-display-run: cannot set up the prefix $WINEPREFIX" >&2
        exit 1
    }
    fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    if [ -d /usr/share/wine/fonts ]; then
        cp -n /usr/share/wine/fonts/* "$fonts/" 2>/dev/null || true
    fi
    touch "$stamp"
fi
# Now and then, on a loaded machine, Wine ends a program before it has run
# a line of it (no output at all, a failing status). A test program always
# writes before its first test, so such an end is Wine's, not the test's:
# it is said, and the program is run once more.
out=$(mktemp "${TMPDIR:-/tmp}/vhx-wine-XXXXXX") || exit 1
run() {
    # The output goes on as it comes (a test that hangs still shows what it
    # did) and into $out, to see whether there was any.
    { "$here/wine-run.sh" "$@" 2>&1; echo $? >"$out.rc"; } | tee "$out"
    rc=$(cat "$out.rc" 2>/dev/null || echo 1)
}
run "$@"
if [ "$rc" -ne 0 ] && [ ! -s "$out" ]; then
    echo "wine-display-run: $1 ended with status $rc before writing anything; running it again" >&2
    run "$@"
fi
rm -f "$out" "$out.rc"
exit "$rc"
