#!/usr/bin/env bash
# The layering check against planted trees: each case is one file with one
# include, and whether the check must refuse it.
set -uo pipefail
check=$(cd "$(dirname "$0")" && pwd)/layers.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

failures=0
# path | include line | expected exit status of the check
while IFS='|' read -r path include expected; do
    [ -z "$path" ] && continue
    rm -rf "$tmp/tree" && mkdir -p "$tmp/tree/$(dirname "$path")"
    printf '%s\nint x;\n' "$include" >"$tmp/tree/$path"
    "$check" "$tmp/tree" >/dev/null 2>&1
    status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "FAILED: $path with '$include': exit $status, expected $expected"
        failures=$((failures + 1))
    fi
done <<'CASES'
app/VantroDoc.cpp|#include <windows.h>|1
lib/base/STRINGS.h|  #  include <Windows.h>|1
app/LineIO.cpp|#include <WINDOWS.H>|1
cli/Commands.cpp|#include <windows.h>|1
app/win/VantroDlg.cpp|#include <windows.h>|0
lib/zkl/win/MDC.cpp|#include <commctrl.h>|0
app/PlugInSet.cpp|#include "lib/os/Win32.h"|0
lib/zkl/TREE.cpp|#include "app/win/VantroDlg.h"|1
lib/os/FilesWin32.cpp|#include "lib/fw/win/Wnd.h"|1
app/ItemListBoxModel.cpp|#include <commctrl.h>|1
lib/os/SystemLibraryWin32.cpp|#include <commctrl.h>|0
lib/os/ProcessWin32.cpp|#include <windows.h>|1
app/VantroDoc.cpp|#include <string>|0
CASES

if [ "$failures" -ne 0 ]; then
    echo "layers_test: $failures case(s) failed"
    exit 1
fi
echo "layers_test: every case as expected"
