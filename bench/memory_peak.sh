#!/usr/bin/env bash
# Peak working set of Vantorix against an empty Win32 window program in the
# same run, read with GetProcessMemoryInfo (PeakWorkingSetSize) by
# bench/win32/perf_probe.cpp from outside both processes, after Vantorix
# has started and rebuilt its list 20 times; /proc VmHWM of the same Wine
# processes is printed beside it. Goal: Vantorix <= 1.2 x the empty window.
#
# Two baselines: empty_window.exe, an empty window linked with user32 and
# gdi32 only, and empty_window_manifest.exe, the same program carrying
# Vantorix's manifest and one text box and one button (with the manifest's
# common-controls 6 dependency, creating them loads comctl32).
#   bench/memory_peak.sh   (VX_CROSS_DIR: the cross build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cross_dir=${VX_CROSS_DIR:-$root/build/cross}
for f in vantorix.exe perf_probe.exe empty_window.exe empty_window_manifest.exe; do
  [[ -f $cross_dir/$f ]] || { echo "memory_peak: $cross_dir/$f is not built (scripts/build.sh cross)" >&2; exit 1; }
done
source "$root/scripts/wine_env.sh"
vx_wine_up "$cross_dir"

vmhwm() {  # Linux pid of this prefix's Wine process named $1 -> VmHWM kB
  local p
  for p in /proc/[0-9]*; do
    local cmd
    cmd=$(tr "\\0" " " 2>/dev/null <"$p/cmdline") || continue
    grep -qi -- "$1" <<<"$cmd" || continue
    grep -qi -- 'perf_probe' <<<"$cmd" && continue   # names both programs
    tr "\\0" "\\n" 2>/dev/null <"$p/environ" | grep -qx "WINEPREFIX=$WINEPREFIX" || continue
    awk '/^VmHWM/ {print $2}' "$p/status"; return 0
  done
  echo "?"
}

for baseline in empty_window.exe empty_window_manifest.exe; do
  echo "baseline $baseline"
  log=$(mktemp)
  VX_PERF_HOLD_MS=3000 wine "$cross_dir/perf_probe.exe" memory \
    "$(winepath -w "$cross_dir/vantorix.exe")" "$(winepath -w "$cross_dir/$baseline")" 20 \
    >"$log" 2>&1 &
  probe=$!
  for (( i = 0; i < 300; i++ )); do grep -q '^memory_ratio' "$log" && break; sleep 0.1; done
  echo "  proc_vmhwm_kb vantorix $(vmhwm 'vantorix\.exe') ${baseline%.exe} $(vmhwm "${baseline//./\\.}")"
  wait "$probe" || true
  tr -d '\r' <"$log" | sed 's/^/  /'
  rm -f "$log"
done
