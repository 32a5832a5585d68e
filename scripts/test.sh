#!/usr/bin/env bash
# Every test: installs what is missing, builds both trees, runs the host
# unit tests (CTest) and the end-to-end suite under Wine in a private Xvfb.
# Prints one summary line per tier and fails when either tier fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export VX_HOST_DIR=${VX_HOST_DIR:-$root/build/host}
export VX_CROSS_DIR=${VX_CROSS_DIR:-$root/build/cross}

bash "$root/scripts/deps.sh" || exit 1

# ---- host tier
host_ok=1
host_line=""
if bash "$root/scripts/build.sh" host; then
  log="$VX_HOST_DIR/ctest.log"
  ctest --test-dir "$VX_HOST_DIR" --output-on-failure 2>&1 | tee "$log"
  [[ ${PIPESTATUS[0]} -eq 0 ]] || host_ok=0
  total=$(sed -n 's/.* tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$log" | tail -1)
  if [[ -n $total ]]; then
    read -r failed all <<<"$total"
    host_line="host: $((all - failed)) passed, $failed failed"
  elif grep -q 'No tests were found' "$log"; then
    host_line="host: 0 passed, 0 failed (no tests found)"
    host_ok=0
  else
    host_line="host: 0 passed, 0 failed (ctest gave no summary)"
    host_ok=0
  fi
else
  host_ok=0
  host_line="host: 0 passed, 0 failed (build failed)"
fi

# ---- end-to-end tier
e2e_ok=1
bash "$root/scripts/build.sh" cross || e2e_ok=0   # the driver reports what is missing
e2e_line="e2e: 0 passed, 0 failed (the driver did not run)"
if [[ -f $VX_CROSS_DIR/e2e_driver.exe && -f $VX_CROSS_DIR/e2e_target.exe ]]; then
  (
    source "$root/scripts/wine_env.sh"
    vx_wine_up "$VX_CROSS_DIR" || exit 1
    out="$VX_CROSS_DIR/e2e-out"
    rm -rf "$out" && mkdir -p "$out"
    timeout 900 wine "$VX_CROSS_DIR/e2e_driver.exe" \
      --exe "$(winepath -w "$VX_CROSS_DIR/vantorix.exe")" \
      --target "$(winepath -w "$VX_CROSS_DIR/e2e_target.exe")" \
      --out "$out" ${VX_E2E_ONLY:+--only "$VX_E2E_ONLY"} 2>&1 | tr -d '\r' | tee "$VX_CROSS_DIR/e2e.log"
    exit "${PIPESTATUS[0]}"
  ) || e2e_ok=0
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$VX_CROSS_DIR/e2e.log" 2>/dev/null | tail -1)
  if [[ -n $summary ]]; then e2e_line="e2e: $summary"; else e2e_ok=0; fi
else
  e2e_ok=0
fi

echo "$host_line"
echo "$e2e_line"
[[ $host_ok == 1 && $e2e_ok == 1 ]]
