#!/usr/bin/env bash
# Reads the resources back out of an executable (i686-w64-mingw32-windres)
# and prints its version block's strings and its embedded manifest, then
# checks them against app/app_info.h and what the manifest must declare:
# common controls 6, per-monitor (v2) DPI awareness, the UTF-8 code page,
# the supported Windows versions.
# Fails, naming each mismatch, when one is wrong.
#   scripts/resources.sh [exe]      (default: $VX_CROSS_DIR/vantorix.exe)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-${VX_CROSS_DIR:-$root/build/cross}/vantorix.exe}
[[ -f $exe ]] || { echo "resources: $exe not found" >&2; exit 1; }   # a .res file works too

rc=$(i686-w64-mingw32-windres -i "$exe" -O rc 2>&1) || { echo "resources: windres cannot read $exe" >&2; exit 1; }
strings=$(sed -n 's/^ *VALUE "\([A-Za-z]*\)", "\(.*\)"$/\1=\2/p' <<<"$rc")
manifest=$(awk '
  /RT_MANIFEST/ { m = 1; next }
  m && /^END/ { exit }
  m && /^ *"/ { sub(/^ *"/, ""); sub(/(\\n)?"$/, ""); gsub(/""/, "\""); print }' <<<"$rc")

echo "== version block of ${exe##*/}"
echo "$strings"
echo "== manifest"
echo "$manifest"

info() { sed -n "s/^#define $1 \"\\(.*\\)\"$/\\1/p" "$root/app/app_info.h"; }
version="$(info VANTORIX_VERSION_TEXT).0"
bad=0
expect_value() {   # name, wanted
  local got
  got=$(sed -n "s/^$1=//p" <<<"$strings")
  [[ $got == "$2" ]] || { echo "resources: $1 is '$got', not '$2'" >&2; bad=1; }
}
expect_value CompanyName "$(info VANTORIX_COMPANY)"
expect_value LegalCopyright "$(info VANTORIX_NOTICE)"
expect_value ProductName "$(info VANTORIX_TITLE)"
expect_value FileVersion "$version"
expect_value ProductVersion "$version"

expect_manifest() {   # what, extended regex
  grep -qE "$2" <<<"$manifest" || { echo "resources: the manifest lacks $1" >&2; bad=1; }
}
expect_manifest "its own version $version" "name=\"Vantorix\" version=\"${version//./\\.}\""
expect_manifest "common controls 6" 'name="Microsoft\.Windows\.Common-Controls" version="6\.0\.0\.0"'
# Per-monitor DPI awareness: v2 where the system has it (Windows 10 1607
# and later read dpiAwareness, taking the first entry they know; v2 came
# with 1703), per-monitor for
# Windows 8.1 (dpiAware true/pm), which older systems read as system-aware.
expect_manifest "per-monitor v2 DPI awareness (dpiAwareness PerMonitorV2 first)" \
  '<dpiAwareness xmlns="http://schemas\.microsoft\.com/SMI/2016/WindowsSettings"> *PerMonitorV2 *(,[^<]*)?</dpiAwareness>'
expect_manifest "per-monitor DPI awareness for Windows 8.1 (dpiAware true/pm)" \
  '<dpiAware xmlns="http://schemas\.microsoft\.com/SMI/2005/WindowsSettings"> *true/pm *</dpiAware>'
# The ANSI functions in UTF-8 (Windows 10 1903 and later): without it a
# title outside the system's code page reads as question marks.
expect_manifest "the UTF-8 code page (activeCodePage UTF-8)" \
  '<activeCodePage xmlns="http://schemas\.microsoft\.com/SMI/2019/WindowsSettings"> *UTF-8 *</activeCodePage>'
declare -A os=(
  [Vista]=e2011457-1546-43c5-a5fe-008deee3d3f0
  [7]=35138b9a-5d96-4fbd-8e2d-a2440225f93a
  [8]=4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38
  [8.1]=1f676c76-80e1-4239-95bb-83d0f6d0da78
  [10/11]=8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a
)
for name in Vista 7 8 8.1 10/11; do
  expect_manifest "supportedOS Windows $name" "<supportedOS Id=\"\\{${os[$name]}\\}\"/>"
done
# Every element that opens is closed, in order: a manifest Windows cannot
# parse keeps the program from starting at all.
if ! awk '
  { line = $0
    gsub(/<!--[^>]*-->/, "", line); gsub(/<\?[^>]*\?>/, "", line)
    while (match(line, /<\/?[A-Za-z][^>]*>/)) {
      tag = substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH)
      if (tag ~ /\/>$/) continue
      name = tag; sub(/^<\/?/, "", name); sub(/[ >].*/, "", name)
      if (tag ~ /^<\//) { if (n == 0 || stack[n] != name) { broken = 1; exit } n-- } else stack[++n] = name
    } }
  END { exit broken || n != 0 }' <<<"$(tr '\n' ' ' <<<"$manifest" | sed 's/<!--[^>]*-->//g')"; then
  echo "resources: the manifest's elements do not nest" >&2; bad=1
fi
[[ $bad == 0 ]] && echo "resources: all checks passed"
exit $bad
