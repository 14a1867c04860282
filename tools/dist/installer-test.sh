#!/usr/bin/env bash
# The Windows installer under Wine, in silent mode, as `./vhx test` runs it
# (WINEPREFIX and the Wine server set up by it):
#   installer-test.sh SETUP.EXE [STAND-IN HOST.EXE]
# Installs into a demo host (/S /D=), starts the installed vantrohx-cli.exe
# there without --host, finds the entry of the installed programs in the
# registry, switches so that plug-ins are disabled, then runs that entry's
# command (silently): every plug-in must be back where the demo put it, and
# the programs, the Start-menu entries and the registry entry gone. With a
# stand-in host, the uninstall is run first while it runs (as Photoshp.exe):
# nothing may be moved or removed then.
#
# The installed vantrohx-cli.exe is the shipped one: its running check sees
# the processes of this Wine prefix only, where nothing but the stand-in runs.
set -euo pipefail
setup=${1:?usage: installer-test.sh SETUP.EXE [STAND-IN HOST.EXE]}
standin=${2:-}
d=$(mktemp -d "${TMPDIR:-/tmp}/vhx-installer-XXXXXX")
host="$d/Program Files/Adobe/Photoshop 7.0"
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
winhost=$(winpath "$host")
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\VantroHX Photoshop 7.0'
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vantro HX"
fail() {
    echo "installer test: $*" >&2
    echo "installer test: the demo host is kept in $d" >&2
    exit 1
}
placement() {
    (cd "$host" && find . \( -type f -o -type l \) ! -name 'config.VantroHX*' \
        ! -name '*.exe' ! -name 'VantroHX.html' -exec md5sum {} + | sort)
}
reg_value() { wine reg query "$key" /v "$1" </dev/null 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }

mkdir -p "$(dirname "$host")"
# The demo host is made by an installed program of its own kind: the one
# that was built beside the installer, run from a copy outside the host.
stage=$(dirname "$setup")
[ -f "$stage/vantrohx-cli.exe" ] || fail "no vantrohx-cli.exe beside $setup"
wine "$stage/vantrohx-cli.exe" demo "$winhost" --host-kind photoshop </dev/null >/dev/null ||
    fail "vantrohx-cli.exe demo failed"
before=$(placement)
[ -n "$before" ] || fail "the demo host holds no plug-ins"

# Silent install into the host. /D= comes last and unquoted, as a Windows
# user types it: through cmd, since wine would quote an argument with blanks.
wine cmd /c "$(winpath "$setup") /S /D=$winhost" </dev/null >/dev/null 2>&1 ||
    fail "the installer failed (status $?)"
for f in VantroHX.exe vantrohx-cli.exe VantroHX.html "Uninstall Vantro HX.exe"; do
    [ -f "$host/$f" ] || fail "the installer left no $f in the host folder"
done
for f in VantroHX.exe vantrohx-cli.exe VantroHX.html; do
    cmp -s "$stage/$f" "$host/$f" || fail "the installed $f is not the one of the package"
done
ls "$menu"/*"(Photoshop 7.0).lnk" >/dev/null 2>&1 || fail "no Start-menu entry in $menu"

# The program starts from there: without --host it manages the host it lies beside.
status=$(wine "$host/vantrohx-cli.exe" status </dev/null | tr -d '\r') ||
    fail "the installed vantrohx-cli.exe status failed"
grep -q 'Photoshop' <<<"$status" || fail "status does not name the host: $status"

uninstall=$(reg_value UninstallString)
[ -n "$uninstall" ] || fail "no UninstallString under $key"
[ "$(reg_value InstallLocation)" = "$winhost" ] || fail "InstallLocation is not $winhost"
[ -n "$(reg_value DisplayVersion)" ] || fail "no DisplayVersion under $key"

# Plug-ins disabled by a switch, then the entry's own command, silently.
printf 'PLUGINSET:"None"\r\n' >"$d/none.pet"
wine "$host/vantrohx-cli.exe" import "$(winpath "$d/none.pet")" </dev/null >/dev/null || fail "import failed"
wine "$host/vantrohx-cli.exe" switch None </dev/null >/dev/null || fail "switch None failed"
[ "$(placement)" != "$before" ] || fail "the switch disabled nothing"
[ -f "$host/config.VantroHX" ] || fail "no config.VantroHX after the switch"

uninstaller=${uninstall#\"}
uninstaller=${uninstaller%\"}
switched=$(placement)

if [ -n "$standin" ]; then
    # The host running: the uninstall refuses, moves nothing and removes
    # nothing. (_?= runs the uninstaller where it lies, and waits for it.)
    mkdir "$d/running"
    cp "$standin" "$d/running/Photoshp.exe"
    VHX_STANDIN_CLASS= VHX_STANDIN_SECONDS=120 wine "$d/running/Photoshp.exe" </dev/null \
        >/dev/null 2>&1 &
    running=$!
    sleep 3
    rc=0
    # A batch file holds the command line as a Windows user types it (wine
    # would quote an argument with blanks, which _?= does not take).
    printf '"%s" /S _?=%s\r\n' "$uninstaller" "$winhost" >"$d/refused.bat"
    wine cmd /c "$(winpath "$d/refused.bat")" </dev/null >/dev/null 2>&1 || rc=$?
    kill "$running" 2>/dev/null || true
    wait "$running" 2>/dev/null || true
    [ $rc -eq 3 ] || fail "the uninstall ended with status $rc while the host ran (not 3)"
    [ "$(placement)" = "$switched" ] || fail "the refused uninstall moved plug-ins"
    for f in VantroHX.exe vantrohx-cli.exe VantroHX.html "Uninstall Vantro HX.exe" config.VantroHX; do
        [ -f "$host/$f" ] || fail "the refused uninstall removed $f"
    done
    wine reg query "$key" </dev/null >/dev/null 2>&1 ||
        fail "the refused uninstall removed the registry entry"
fi
# The uninstaller copies itself into the temporary folder and goes on from
# there: the command returns at once; its end is seen in the host folder.
wine "$uninstaller" /S </dev/null >/dev/null 2>&1 || fail "the uninstall command failed (status $?)"
for _ in $(seq 1 120); do
    [ -f "$host/Uninstall Vantro HX.exe" ] || break
    sleep 0.5
done
sleep 1
[ "$(placement)" = "$before" ] || fail "after the uninstall the plug-ins are not where they were:
$(diff <(echo "$before") <(placement) || true)"
for f in VantroHX.exe vantrohx-cli.exe VantroHX.html "Uninstall Vantro HX.exe" config.VantroHX \
    config.VantroHX.lock config.VantroHX.journal; do
    [ ! -e "$host/$f" ] || fail "the uninstall left $f"
done
if [ -e "$host/Plug-ins (disabled)" ] &&
    [ -n "$(find "$host/Plug-ins (disabled)" ! -type d | head -n 1)" ]; then
    fail "the uninstall left files in the disabled folder"
fi
if wine reg query "$key" </dev/null >/dev/null 2>&1; then
    fail "the uninstall left the registry entry $key"
fi
! ls "$menu"/*"(Photoshop 7.0).lnk" >/dev/null 2>&1 || fail "the uninstall left the Start-menu entry"
rm -rf "$d"
echo "installer test: installed silently into a demo host, started there, its registry entry's uninstall brought every plug-in back and removed the programs and the entry"
