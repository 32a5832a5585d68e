#!/usr/bin/env bash
# Configures and builds the trees with Ninja:
#   host  (VX_HOST_DIR,  default build/host):  portable logic, fakes, unit
#         tests, with the system's g++
#   cross (VX_CROSS_DIR, default build/cross): vantorix.exe, the end-to-end
#         driver and target helper, and the benchmarks (MinGW-w64 i686)
#   host-san (VX_HOST_SAN_DIR, default build/host-clang-asan): the host tree
#         again with clang++ and AddressSanitizer + UndefinedBehaviorSanitizer
# Every tree is built with warnings as errors (VX_WERROR=0 turns that off).
# Builds as much as it can (ninja -k 0) and fails when anything failed.
# `build.sh host`, `build.sh cross` or `build.sh host-san` builds one tree;
# no argument builds host and cross; `build.sh all` builds all three.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
host_dir=${VX_HOST_DIR:-$root/build/host}
cross_dir=${VX_CROSS_DIR:-$root/build/cross}
san_dir=${VX_HOST_SAN_DIR:-$root/build/host-clang-asan}
werror=ON
[[ ${VX_WERROR:-1} == 0 || ${VX_WERROR:-1} == OFF ]] && werror=OFF
which=${1:-both}
status=0

# True when the tree must be configured (again): it has none yet, or one of
# the -DVX_...=value settings differs from its cache. The compiler and the
# toolchain file are read at the first configure only.
needs_configure() {
  local dir=$1; shift
  [[ -f $dir/build.ninja && -f $dir/CMakeCache.txt ]] || return 0
  local arg name value
  for arg in "$@"; do
    [[ $arg == -DVX_*=* ]] || continue
    name=${arg#-D}; value=${name#*=}; name=${name%%=*}
    awk -F= -v n="$name" -v v="$value" '
      { key = $1; sub(/:.*/, "", key) }
      key == n { found = 1; val = substr($0, index($0, "=") + 1); if (val == v) same = 1 }
      END { exit !(found && same) }' "$dir/CMakeCache.txt" || return 0
  done
  return 1
}

build_tree() {
  local dir=$1; shift
  if needs_configure "$dir" "$@"; then
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null || return 1
  fi
  cmake --build "$dir" -- -k 0
}

want() { [[ $which == "$1" || $which == all || ($which == both && $1 != host-san) ]]; }

if want host; then
  build_tree "$host_dir" -DVX_WERROR=$werror ||
    { echo "build: host tree failed" >&2; status=1; }
fi
if want host-san; then
  build_tree "$san_dir" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DVX_SANITIZE=address,undefined -DVX_WERROR=$werror ||
    { echo "build: host-san tree failed" >&2; status=1; }
fi
if want cross; then
  # No step of the cross build runs Wine today; should one (a test
  # discovery, say), it uses the tree's prefix and never ~/.wine.
  export WINEPREFIX="$cross_dir/wineprefix"
  build_tree "$cross_dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/i686-w64-mingw32.cmake" \
    -DVX_WERROR=$werror ||
    { echo "build: cross tree failed" >&2; status=1; }
fi
case $which in both|all|host|cross|host-san) ;; *) echo "build: unknown tree '$which'" >&2; status=2;; esac
exit $status
