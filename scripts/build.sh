#!/usr/bin/env bash
# Configures and builds both trees with Ninja:
#   host  (VX_HOST_DIR,  default build/host):  portable logic, fakes, unit tests
#   cross (VX_CROSS_DIR, default build/cross): vantorix.exe, the end-to-end
#         driver and target helper, and the benchmarks (MinGW-w64 i686)
# Builds as much as it can (ninja -k 0) and fails when anything failed.
# `build.sh host` or `build.sh cross` builds one tree only.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host_dir=${VX_HOST_DIR:-$root/build/host}
cross_dir=${VX_CROSS_DIR:-$root/build/cross}
which=${1:-both}
status=0

build_tree() {
  local dir=$1; shift
  if [[ ! -f $dir/build.ninja ]]; then
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null || return 1
  fi
  cmake --build "$dir" -- -k 0
}

if [[ $which == both || $which == host ]]; then
  build_tree "$host_dir" || { echo "build: host tree failed" >&2; status=1; }
fi
if [[ $which == both || $which == cross ]]; then
  # A cross build that runs Wine at build time must not touch ~/.wine.
  export WINEPREFIX="$cross_dir/wineprefix"
  build_tree "$cross_dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" ||
    { echo "build: cross tree failed" >&2; status=1; }
fi
exit $status
