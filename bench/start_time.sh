#!/usr/bin/env bash
# Start time: from a key posted to the splash to a filled main window
# (visible, LB_GETCOUNT > 0), timed by bench/win32/perf_probe.cpp with
# QueryPerformanceCounter at both ends. Goal: <= 150 ms.
#   bench/start_time.sh [runs]   (default 7; VX_CROSS_DIR: the cross build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cross_dir=${VX_CROSS_DIR:-$root/build/cross}
runs=${1:-7}
for f in vantorix.exe perf_probe.exe; do
  [[ -f $cross_dir/$f ]] || { echo "start_time: $cross_dir/$f is not built (scripts/build.sh cross)" >&2; exit 1; }
done
source "$root/scripts/wine_env.sh"
vx_wine_up "$cross_dir"
wine "$cross_dir/perf_probe.exe" start "$(winepath -w "$cross_dir/vantorix.exe")" "$runs" 2>&1 | tr -d '\r'
