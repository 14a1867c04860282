#!/usr/bin/env bash
# `./vhx help` names every command that ./vhx runs (a CTest test):
#   vhx-help.sh PATH/TO/vhx
set -euo pipefail
vhx=${1:?usage: vhx-help.sh VHX}
help=$("$vhx" help)
# The commands: the labels of the script's own case statement on $cmd.
commands=$(sed -n '/^case "\$cmd" in$/,/^esac$/p' "$vhx" | sed -n 's/^\([a-z][a-z-]*\)\( |.*\)\{0,1\})$/\1/p')
[ -n "$commands" ] || { echo "vhx-help: no commands found in $vhx" >&2; exit 1; }
rc=0
for c in $commands; do
    if ! grep -q "^  \./vhx $c\b" <<<"$help"; then
        echo "vhx-help: ./vhx help does not list '$c'" >&2
        rc=1
    fi
done
# Output to a pipe holds no terminal escape codes.
if printf '%s' "$help" | grep -q $'\033'; then
    echo "vhx-help: ./vhx help writes escape codes to a pipe" >&2
    rc=1
fi
exit $rc
