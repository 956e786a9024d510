#!/usr/bin/env bash
# The Windows files' hardening, as an administrator's checker sees it: every program and DLL
# that the installer ships has ASLR (DYNAMIC_BASE, HIGH_ENTROPY_VA) and DEP (NX_COMPAT); our
# programs have the stack protector, linked in (no libssp-0.dll to ship).
# Usage: tests/windows/hardening.sh (after scripts/windows.sh)
set -euo pipefail
cd "$(dirname "$0")/../.."
shopt -s nullglob

staged=(build-win/_CPack_Packages/win64/ZIP/KWP-Import-*-win64)
[[ ${#staged[@]} == 1 ]] || { echo "No packed Windows folder in build-win/: run scripts/windows.sh first" >&2; exit 2; }
objdump=x86_64-w64-mingw32-objdump
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(find "${staged[0]}" -iname '*.exe' -print0 -o -iname '*.dll' -print0)
((${#files[@]} > 0)) || { echo "FAIL no programs in ${staged[0]}"; exit 1; }
for f in "${files[@]}"; do
  flags=$($objdump -p "$f" | awk '/^DllCharacteristics/ {print $2}')
  for bit in 20:HIGH_ENTROPY_VA 40:DYNAMIC_BASE 100:NX_COMPAT; do
    (((0x$flags & 0x${bit%%:*}) != 0)) || fail "${f##*/} lacks ${bit#*:} (DllCharacteristics $flags)"
  done
  (($($objdump -p "$f" | grep -ci 'DLL Name: libssp') == 0)) || fail "${f##*/} needs libssp-0.dll, which is not shipped"
done
for program in kwp-import.exe kwpctl.exe; do
  (($($objdump -d "${staged[0]}/$program" | grep -c 'call.*<__stack_chk_fail>') > 0)) ||
    fail "$program has no stack protector"
done
echo "Windows hardening: ${#files[@]} files checked, $failures failures"
((failures == 0))
