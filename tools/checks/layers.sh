#!/usr/bin/env bash
# The layering rule of the source tree: window code lives in a win/ folder of
# its layer, and only there.
#   - Outside win/ folders, no source includes <windows.h> but through
#     lib/os/Win32.h (which is the one file that includes it).
#   - Outside win/ folders, no source includes a header of a win/ folder, nor a
#     Windows header of windows, dialogs or the shell; the platform layer
#     lib/os, whose Win32 halves load those libraries, may include the latter.
# Usage: layers.sh [ROOT]  (ROOT: the source tree; default: this checkout).
# Prints each offending line as FILE:LINE: TEXT and exits 1 when there is one.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 2

window_sdk='commctrl|commdlg|dlgs|shellapi|shlobj|shlwapi|uxtheme|windowsx|winuser|wingdi|richedit|prsht'
bad=0
report() {
    printf '%s: %s\n' "$1" "$2"
    bad=1
}

while IFS= read -r -d '' file; do
    case "/$file" in
    */win/*) continue ;;
    esac
    [ "$file" = lib/os/Win32.h ] && continue
    while IFS= read -r hit; do
        line=${hit%%:*}
        text=${hit#*:}
        if [[ ${text,,} =~ \<windows\.h\> ]]; then
            report "$file:$line" "$text (include lib/os/Win32.h instead)"
        elif [[ $text =~ \"[^\"]*/win/[^\"]*\" ]]; then
            report "$file:$line" "$text (a window header outside a win/ folder)"
        elif [[ $file != lib/os/* ]] && [[ ${text,,} =~ \<($window_sdk)\.h\> ]]; then
            report "$file:$line" "$text (a window header outside a win/ folder)"
        fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find app lib cli -type f \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null)

if [ "$bad" -ne 0 ]; then
    echo "layers: window code outside a win/ folder (see above)" >&2
    exit 1
fi
exit 0
