#!/usr/bin/env bash
# Prints what an executable imports, one "DLL function" line each (DLL names
# in upper case, sorted), then the PE header's version fields, then every
# import that is not in scripts/imports.reviewed: those are new since the
# oldest Windows named in the README was last checked, so look each one up
# before merging, and add it to that list.
#   scripts/imports.sh [exe]      (default: $VX_CROSS_DIR/vantorix.exe)
#   scripts/imports.sh --check    also fails when there is an unreviewed import
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=0
if [[ ${1:-} == --check ]]; then check=1; shift; fi
exe=${1:-${VX_CROSS_DIR:-$root/build/cross}/vantorix.exe}
reviewed=$root/scripts/imports.reviewed
[[ -f $exe ]] || { echo "imports: $exe not found (build it with scripts/build.sh cross)" >&2; exit 1; }

dump=$(i686-w64-mingw32-objdump -p "$exe")
imports=$(awk '
  /^\tDLL Name: / { dll = toupper($3); next }
  /^The Import Tables/ { in_imports = 1; next }
  /^PE File Base Relocations|^The Export Tables|^The Function Table|^There is a debug/ { in_imports = 0 }
  in_imports && dll != "" && /^\t[0-9a-f]+\t/ {
    # "\t<vma>\t <hint>  <name>", or "\t<vma>\t <ordinal>" for a by-ordinal import
    name = $3 == "" ? "#" $2 : $3
    print dll " " name
  }' <<<"$dump" | sort -u)

echo "== imports of ${exe##*/} ($(wc -l <<<"$imports") functions)"
echo "$imports"
echo "== PE header"
grep -E '^(MajorOSystemVersion|MinorOSystemVersion|MajorSubsystemVersion|MinorSubsystemVersion|Subsystem)' <<<"$dump" |
  tr -s '\t ' ' '
echo "== not in scripts/imports.reviewed"
new=$(comm -23 <(echo "$imports") <(awk '!/^#/ && NF >= 2 {print $1 " " $2}' "$reviewed" | sort -u))
if [[ -z $new ]]; then
  echo "(none)"
else
  echo "$new"
  [[ $check == 1 ]] && exit 1
fi
exit 0
