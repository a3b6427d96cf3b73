#!/usr/bin/env bash
# Checks the built add-in as the host and a clean Windows machine will see it:
# the two exports with undecorated names, imports from Windows system DLLs only
# (no MinGW runtime DLLs), and a version record with file version 1.0.0.1.
# Usage: check-dll.sh path/to/LumoraHWP.dll
set -euo pipefail
dll="$1"
objdump="${OBJDUMP:-i686-w64-mingw32-objdump}"
dump=$("$objdump" -p "$dll")
fail=0
say() { echo "check-dll: $*"; }

exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ {on=1; next} on && /^[ \t]*\[/ {print $NF} on && /^$/ {on=0}' <<<"$dump" | sort)
expected=$(printf 'IsAccessiblePath\nQueryUserActionInterface\n')
if [ "$exports" != "$expected" ]; then
  say "exports are [$(echo $exports)], expected [$(echo $expected)]"; fail=1
fi

imports=$(awk '/DLL Name:/ {print tolower($3)}' <<<"$dump" | sort -u)
allowed='^(kernel32|user32|gdi32|advapi32|ole32|oleaut32|shell32|shlwapi|comctl32|comdlg32|winhttp|crypt32|gdiplus|rpcrt4|msvcrt|ws2_32|bcrypt|uxtheme|version|msimg32)\.dll$'
for imp in $imports; do
  if ! grep -Eq "$allowed" <<<"$imp"; then say "imports non-system DLL $imp"; fail=1; fi
done
[ -n "$imports" ] || { say "no imports found"; fail=1; }

# VS_VERSIONINFO: the fixed file info starts with signature 0xFEEF04BD followed by
# the structure version, then FILEVERSION as MS (1.0) and LS (0.1) words.
rsrc=$(mktemp)
trap 'rm -f "$rsrc"' EXIT
"${OBJCOPY:-i686-w64-mingw32-objcopy}" -O binary --only-section=.rsrc "$dll" "$rsrc" 2>/dev/null || true
if ! od -An -tx1 -v "$rsrc" | tr -d ' \n' | grep -q 'bd04effe000001000000010001000000'; then
  say "no VERSIONINFO with file version 1.0.0.1"; fail=1
fi

[ $fail -eq 0 ] && say "ok: exports [$(echo $exports)], imports [$(echo $imports)], version 1.0.0.1"
exit $fail
