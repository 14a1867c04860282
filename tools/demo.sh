#!/usr/bin/env bash
# The program's main job on a demo host it makes itself: called by `./vhx demo`
# with the build folder. Makes a fresh Premiere 5.1 host folder full of plug-in
# files, shows it, switches to the lean set and back, printing what moved.
set -euo pipefail
build=${1:?usage: demo.sh BUILD_DIR [--host-kind KIND]}
shift
kind=premiere5
if [ "${1:-}" = "--host-kind" ] && [ -n "${2:-}" ]; then
    kind=$2
fi
vhx=$build/cli/vantrohx
host=$(mktemp -d "${TMPDIR:-/tmp}/vantrohx-demo-XXXXXX")

# Each command shown before it runs: in bold on a terminal, plain otherwise.
if [ -t 1 ]; then
    step() { printf '\n\033[1m$ %s\033[0m\n' "$*"; "$@"; }
else
    step() { printf '\n$ %s\n' "$*"; "$@"; }
fi

echo "Demo host folder: $host"
made=$(step "$vhx" demo "$host" --host-kind "$kind")
printf '%s\n' "$made"
# Today's layouts put the host's program in a folder below the demo folder:
# --host names that one.
program=$(printf '%s\n' "$made" | sed -n 's/^Its program folder (for --host): //p')
demo=$host
host=${program:-$host}
step "$vhx" --host "$host" status
step "$vhx" --host "$host" sets
lean=Lean
if ! "$vhx" --host "$host" sets --json | grep -q '"name": "Lean"'; then
    lean=$("$vhx" --host "$host" sets --json | sed -n 's/.*"name": "\(.*\)",/\1/p' | tail -n 1)
fi
step "$vhx" --host "$host" show "$lean"
step "$vhx" --host "$host" switch "$lean" --dry-run
step "$vhx" --host "$host" switch "$lean"
step "$vhx" --host "$host" status
step "$vhx" --host "$host" switch Full
step "$vhx" --host "$host" save
step "$vhx" --host "$host" status
echo
echo "The demo host stays in $demo (remove it with: rm -r '$demo')."
