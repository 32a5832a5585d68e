#!/usr/bin/env bash
# Idle CPU of Vantorix next to Wine's own taskmgr.exe: both run under Wine
# in one private Xvfb display with their main windows shown and nothing
# changing; each program's CPU time (user + system, from /proc) is taken
# over the same 20 s.
#   bench/idle_cpu.sh [seconds]      (VX_CROSS_DIR: the cross build, default build/cross)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cross_dir=${VX_CROSS_DIR:-$root/build/cross}
seconds=${1:-20}
exe="$cross_dir/vantorix.exe"
[[ -f $exe ]] || { echo "idle_cpu: $exe is not built (scripts/build.sh cross)" >&2; exit 1; }

source "$root/scripts/wine_env.sh"
vx_wine_up "$cross_dir"
xdotool mousemove 1 767 >/dev/null 2>&1 || true   # the pointer away from both windows

wait_window() {  # name regex; prints the X id of a viewable window
  local id i
  for (( i = 0; i < 200; i++ )); do
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      echo "$id"; return 0
    done
    sleep 0.1
  done
  return 1
}

# The Linux pids of this prefix's Wine processes whose command line names $1.
pids_of() {
  local p
  for p in /proc/[0-9]*; do
    tr "\\0" " " 2>/dev/null <"$p/cmdline" | grep -qi -- "$1" || continue
    tr "\\0" "\\n" 2>/dev/null <"$p/environ" | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    echo "${p#/proc/}"
  done
}

# CPU ticks (user + system) of the given pids, summed.
ticks() {
  local total=0 p rest
  for p in "$@"; do
    rest=$(sed 's/^.*) //' "/proc/$p/stat" 2>/dev/null) || continue
    set -- $rest
    total=$(( total + ${12} + ${13} ))
  done
  echo "$total"
}

wine "$exe" >/dev/null 2>&1 &
wait_window '^Vantorix$' >/dev/null || { echo "idle_cpu: no Vantorix window" >&2; exit 1; }
wine taskmgr.exe >/dev/null 2>&1 &
wait_window 'Task Manager' >/dev/null || { echo "idle_cpu: no Task Manager window" >&2; exit 1; }
sleep 2   # both past their start-up work before the measurement begins

vx=$(pids_of 'vantorix\.exe'); tm=$(pids_of 'taskmgr\.exe'); ws=$(pids_of 'wineserver')
[[ -n $vx && -n $tm ]] || { echo "idle_cpu: cannot find the Wine processes" >&2; exit 1; }
vx0=$(ticks $vx); tm0=$(ticks $tm); ws0=$(ticks $ws)
import -window root "$cross_dir/idle_cpu.png" >/dev/null 2>&1 || true
sleep "$seconds"
vx1=$(ticks $vx); tm1=$(ticks $tm); ws1=$(ticks $ws)
hz=$(getconf CLK_TCK)

awk -v s="$seconds" -v hz="$hz" -v vx=$((vx1 - vx0)) -v tm=$((tm1 - tm0)) -v ws=$((ws1 - ws0)) \
    -v cores="$(nproc)" 'BEGIN {
  printf "idle CPU over %d s (%d cores, %s)\n", s, cores, strftime("%Y-%m-%d")
  printf "  vantorix.exe  %6.2f s CPU  %5.2f %% of one core\n", vx / hz, 100 * vx / hz / s
  printf "  taskmgr.exe   %6.2f s CPU  %5.2f %% of one core\n", tm / hz, 100 * tm / hz / s
  printf "  wineserver    %6.2f s CPU  (shared by both)\n", ws / hz
  if (tm > 0) printf "  vantorix / taskmgr = %.3f (goal <= 0.2)\n", vx / tm
  else printf "  vantorix / taskmgr = n/a (taskmgr used no measurable CPU)\n"
}'
echo "  screenshot: $cross_dir/idle_cpu.png"
