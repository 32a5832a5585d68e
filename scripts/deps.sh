#!/usr/bin/env bash
# Installs what the build, run and test scripts need, and nothing when it is
# all there already (no network work then). Runs as root or through sudo;
# without either it prints the install line and fails.
# The names are those every Debian release since 12 offers, but for the clang
# runtime (the sanitizers' libraries), which is named after clang's version:
# the one of the clang installed, or, before clang is, the one the release's
# own clang package depends on (libclang-rt-14-dev on Debian 12,
# libclang-rt-19-dev on Debian 13).
set -euo pipefail

packages=(
  cmake ninja-build g++ libgtest-dev
  g++-mingw-w64-i686
  wine wine32:i386 wine64 fonts-wine
  xvfb xdotool x11-utils imagemagick
  libx11-dev
  clang
  zip unzip git
  fonts-wqy-microhei
)

# The clang runtime that goes with the installed clang, empty when no clang
# is installed (the release's is chosen after apt-get update then).
clang_rt_installed() {
  local version
  command -v clang >/dev/null 2>&1 || return 0
  version=$(clang -dumpversion 2>/dev/null) || return 0
  [[ $version =~ ^([0-9]+) ]] && echo "libclang-rt-${BASH_REMATCH[1]}-dev"
}

# The clang runtime that goes with the clang package the release offers: the
# versioned clang-N its clang depends on, else the release's unversioned name.
clang_rt_offered() {
  local n
  n=$(apt-cache depends clang 2>/dev/null | sed -nE 's/^ *Depends: clang-([0-9]+)$/\1/p' | head -1)
  if [[ -n $n ]]; then
    echo "libclang-rt-$n-dev"
  elif apt-cache show libclang-rt-dev >/dev/null 2>&1; then
    echo libclang-rt-dev
  else
    echo "deps: the release offers no clang runtime package (libclang-rt-N-dev) for its clang" >&2
    return 1
  fi
}

clang_rt=$(clang_rt_installed)
[[ -n $clang_rt ]] && packages+=("$clang_rt")

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [[ $status == installed ]] || missing+=("$p")
done
need_i386=0
dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386 || need_i386=1

if [[ ${#missing[@]} -eq 0 && $need_i386 -eq 0 ]]; then
  exit 0
fi

install_line="dpkg --add-architecture i386 && apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
[[ -z $clang_rt ]] && install_line+=" libclang-rt-<clang's version>-dev"
if [[ $(id -u) -eq 0 ]]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root=(sudo -n)
else
  echo "deps: missing: ${missing[*]}" >&2
  echo "deps: run as root:  $install_line" >&2
  exit 1
fi

echo "deps: installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if [[ $need_i386 -eq 1 ]]; then
  "${as_root[@]}" dpkg --add-architecture i386
fi
"${as_root[@]}" apt-get update
if [[ -z $clang_rt ]]; then
  clang_rt=$(clang_rt_offered) || exit 1
  missing+=("$clang_rt")
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
