#!/usr/bin/env bash
# The long churn: while the target helper opens and closes titled windows
# every millisecond and the driver starts and ends target processes as fast
# as Wine starts them, Vantorix rebuilds its task list N times (F5 posted
# and repaints, alternating; every one confirmed); then its list must equal
# the visible titled windows and no message box may have shown. The test
# suite runs the same scenario with 500 rebuilds.
#   bench/stress_churn.sh [rebuilds]   (default 10000; VX_CROSS_DIR: the cross build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cross_dir=${VX_CROSS_DIR:-$root/build/cross}
rebuilds=${1:-10000}
for f in vantorix.exe e2e_driver.exe e2e_target.exe; do
  [[ -f $cross_dir/$f ]] || { echo "stress_churn: $cross_dir/$f is not built (scripts/build.sh cross)" >&2; exit 1; }
done

source "$root/scripts/wine_env.sh"
vx_wine_up "$cross_dir"
out="$cross_dir/stress-out"
mkdir -p "$out"
start=$(date +%s)
VX_STRESS_REBUILDS=$rebuilds wine "$cross_dir/e2e_driver.exe" \
  --exe "$(winepath -w "$cross_dir/vantorix.exe")" \
  --target "$(winepath -w "$cross_dir/e2e_target.exe")" \
  --out "$out" --only stress.churn 2>&1 | tr -d '\r' | tee "$out/stress_churn.log"
status=${PIPESTATUS[0]}
echo "stress_churn: $rebuilds rebuilds asked, $(( $(date +%s) - start )) s wall time in all, $(nproc) cores, $(date -u +%F)"
exit "$status"
