#!/usr/bin/env bash
# Confirms that an executable carries no fault hook of the test build
# (vantorix_faults.exe): no replacement's name and no name of the fault
# layer's environment variables in the file, and no import beyond
# scripts/imports.reviewed (scripts/imports.sh --check). package.sh runs it
# on the stripped executable it packs.
#   scripts/release_check.sh <exe>          fails on a hook
#   scripts/release_check.sh --self-test    shows that it fails on the
#                                           faults build (the check can fail)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cross_dir=${VX_CROSS_DIR:-$root/build/cross}

hooks() {  # prints what betrays a hook in $1; nothing when there is none
  local exe=$1
  grep -a -o -E 'VxFailable_[A-Za-z0-9_]+|VX_FAULT_[A-Z]+' "$exe" | sort -u || true
}

if [[ ${1:-} == --self-test ]]; then
  faults=$cross_dir/vantorix_faults.exe
  [[ -f $faults ]] || { echo "release_check: $faults not built" >&2; exit 1; }
  stage=$(mktemp -d); trap 'rm -rf "$stage"' EXIT
  i686-w64-mingw32-strip -o "$stage/f.exe" "$faults"
  found=$(hooks "$stage/f.exe")
  [[ -n $found ]] || { echo "release_check: the stripped faults build shows no hook: the check cannot fail" >&2; exit 1; }
  echo "release_check: the stripped faults build is caught ($(wc -l <<<"$found") names)"
  exit 0
fi

exe=${1:?usage: release_check.sh <exe> | --self-test}
found=$(hooks "$exe")
if [[ -n $found ]]; then
  echo "release_check: ${exe##*/} carries the fault layer of the test build:" >&2
  echo "$found" | head -5 >&2
  exit 1
fi
bash "$root/scripts/imports.sh" --check "$exe" >/dev/null ||
  { echo "release_check: ${exe##*/} has an import not in scripts/imports.reviewed" >&2; exit 1; }
