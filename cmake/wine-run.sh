#!/bin/sh
# Runs one Windows program of the build under Wine: the emulator CTest uses.
# The prefix and the server are the ones `./vhx test` prepares (WINEPREFIX,
# a running wineserver); standing alone it makes them as needed.
here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:=$here/../build/wineprefix}"
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree,mshtml=}"
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
exec "${WINE:-wine}" "$@"
