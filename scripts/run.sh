#!/usr/bin/env bash
# Builds Vantorix and runs it under Wine: on $DISPLAY when there is one
# (until you close it), otherwise on a private Xvfb display, where it waits
# for the main window, saves a screenshot, prints its path and ends the
# program. It runs in its own prefix (VX_WINEPREFIX, default
# <cross dir>/wineprefix-run), and so with its own wineserver, so that a
# test.sh running in the same clone (which uses <cross dir>/wineprefix)
# never sees its windows, nor it those of the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cross_dir=${VX_CROSS_DIR:-$root/build/cross}

bash "$root/scripts/deps.sh"
VX_CROSS_DIR=$cross_dir bash "$root/scripts/build.sh" cross
exe="$cross_dir/vantorix.exe"
[[ -f $exe ]] || { echo "run: $exe was not built" >&2; exit 1; }

export VX_WINEPREFIX=${VX_WINEPREFIX:-$cross_dir/wineprefix-run}
source "$root/scripts/wine_env.sh"
if [[ -n ${DISPLAY:-} ]]; then
  VX_USE_DISPLAY=1 vx_wine_up "$cross_dir"
  wine "$exe"
  exit 0
fi

vx_wine_up "$cross_dir"
wine "$exe" >/dev/null 2>&1 &
wine_pid=$!

# The main window is the visible "Vantorix" window wider than the splash's
# title-less frame; it shows once the splash has closed (3 s at most).
main=""
for (( i = 0; i < 200; i++ )); do
  for id in $(xdotool search --onlyvisible --name '^Vantorix$' 2>/dev/null); do
    if xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      main=$id
    fi
  done
  [[ -n $main ]] && break
  kill -0 "$wine_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z $main ]]; then
  echo "run: the main window did not appear" >&2
  exit 1
fi
sleep 0.5   # let the first paint and its rebuild finish drawing
shot="$cross_dir/run-screenshot.png"
import -window root "$shot"
echo "$shot"
xdotool mousemove --window "$main" 40 10 key ctrl+x >/dev/null 2>&1 || true
for (( i = 0; i < 50; i++ )); do kill -0 "$wine_pid" 2>/dev/null || break; sleep 0.1; done
