#!/usr/bin/env bash
# Every test: installs what is missing, builds the trees, and runs
#   host             the host unit tests (CTest), built with g++
#   host-clang-asan  the same tests built with clang++, AddressSanitizer and
#                    UndefinedBehaviorSanitizer (any finding fails its test)
#   e2e              the end-to-end suite under Wine in a 32-bit prefix
#   e2e-zip          the start-up and task-list scenarios against the
#                    executable unpacked from the package (scripts/package.sh)
#   e2e-win64        task list, details, commands, tray and exit in a 64-bit
#                    prefix (WOW64), where users run the program
#   sweep            the fault sweep's first-occurrence pass (scripts/sweep.sh
#                    --first): one whole session per Windows call site of the
#                    program, that call failing, judged from outside
# Each end-to-end run has its own Xvfb (VX_XVFB_SCREEN, 2048x1536x24 here,
# room for the 192 DPI layout). Every tree builds with warnings as errors.
# Prints one summary line per tier, last, and fails when any tier fails.
# When the cross build fails, no end-to-end tier runs (each line says
# "not run (build failed)"): nothing is run from an earlier build.
# VX_E2E_ONLY=<part>[,<part>...] runs only the matching scenarios, in the
# 32-bit prefix only; VX_E2E_WIN64_ONLY changes the 64-bit selection ("."
# runs the whole suite there).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export VX_HOST_DIR=${VX_HOST_DIR:-$root/build/host}
export VX_HOST_SAN_DIR=${VX_HOST_SAN_DIR:-$root/build/host-clang-asan}
export VX_CROSS_DIR=${VX_CROSS_DIR:-$root/build/cross}
export VX_DIST_DIR=${VX_DIST_DIR:-$root/dist}
export VX_XVFB_SCREEN=${VX_XVFB_SCREEN:-2048x1536x24}
win64_only=${VX_E2E_WIN64_ONLY:-tasklist.,main_window.details,commands.,main_window.tray,main_window.exit}
zip_only=startup.splash,startup.about,tasklist.
started=$SECONDS
times=()
lines=()
ok=1

bash "$root/scripts/deps.sh" || exit 1

# ---- host tiers: run_ctest <label> <tree> <build.sh tree name>
# The counts come from CTest's JUnit file (--output-junit): a test case with
# status="run" passed; every other case that is not disabled (failed, timed
# out, not run) counts as failed, as CTest's own "tests failed" count does.
run_ctest() {
  local label=$1 dir=$2 tree=$3 t0=$SECONDS line
  if bash "$root/scripts/build.sh" "$tree"; then
    local junit="$dir/ctest-junit.xml"
    rm -f "$junit"
    ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --output-junit "$junit" 2>&1 | tee "$dir/ctest.log"
    local status=${PIPESTATUS[0]}
    local all disabled passed
    all=$(grep -m1 -o 'tests="[0-9]*"' "$junit" 2>/dev/null | tr -dc 0-9)
    disabled=$(grep -m1 -o 'disabled="[0-9]*"' "$junit" 2>/dev/null | tr -dc 0-9)
    passed=$(grep -c '^[[:space:]]*<testcase .* status="run"' "$junit" 2>/dev/null)
    if [[ -z $all ]]; then
      line="$label: 0 passed, 0 failed (ctest wrote no result file)"; ok=0
    elif [[ $all == 0 ]]; then
      line="$label: 0 passed, 0 failed (no tests found)"; ok=0
    else
      line="$label: $passed passed, $((all - ${disabled:-0} - passed)) failed"
      [[ $status -eq 0 ]] || ok=0
    fi
  else
    line="$label: 0 passed, 0 failed (build failed)"; ok=0
  fi
  lines+=("$line")
  times+=("$label $((SECONDS - t0)) s")
}

run_ctest host "$VX_HOST_DIR" host
# A finding stops the test process with a failure; leaks count as findings.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:abort_on_error=0:exitcode=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
run_ctest host-clang-asan "$VX_HOST_SAN_DIR" host-san

# ---- end-to-end tiers: run_e2e <label> <arch> <exe> <only> <out dir>
run_e2e() {
  local label=$1 arch=$2 exe=$3 only=$4 out=$5 t0=$SECONDS
  local log="$VX_CROSS_DIR/$label.log"
  rm -rf "$out" "$log" && mkdir -p "$out"
  (
    export VX_WINEARCH=$arch
    source "$root/scripts/wine_env.sh" || exit 1
    vx_wine_up "$VX_CROSS_DIR" || exit 1
    # A run that overstays its time ends with every process of its prefix:
    # ending the driver alone would leave the programs it started holding
    # the log's pipe open, and the run would never finish.
    (
      trap 'kill $nap 2>/dev/null; exit 0' TERM
      sleep "${VX_E2E_TIMEOUT:-1200}" & nap=$!
      wait $nap
      echo "test.sh: $label ran past ${VX_E2E_TIMEOUT:-1200} s; ending its prefix's processes" >&2
      wineserver -k >/dev/null 2>&1
    ) >/dev/null &
    local watchdog=$!
    wine "$VX_CROSS_DIR/e2e_driver.exe" \
      --exe "$(winepath -w "$exe")" \
      --target "$(winepath -w "$VX_CROSS_DIR/e2e_target.exe")" \
      --out "$out" ${only:+--only "$only"} 2>&1 | tr -d '\r' | tee "$log"
    local status=${PIPESTATUS[0]}
    kill "$watchdog" 2>/dev/null
    wait "$watchdog" 2>/dev/null
    exit "$status"
  )
  local status=$?
  local summary
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" 2>/dev/null | tail -1)
  if [[ -n $summary ]]; then
    lines+=("$label: $summary")
    [[ $status -eq 0 ]] || ok=0
  else
    lines+=("$label: 0 passed, 0 failed (the driver did not finish, status $status)"); ok=0
  fi
  times+=("$label $((SECONDS - t0)) s")
}

# The end-to-end tiers run only on a cross build that succeeded: after a
# failed one the executables in the tree may be those of an earlier build,
# so no package is made and every end-to-end tier says it did not run.
e2e_labels=(e2e e2e-zip e2e-win64)
if ! bash "$root/scripts/build.sh" cross; then
  for label in "${e2e_labels[@]}"; do lines+=("$label: not run (build failed)"); done
  ok=0
elif [[ ! -f $VX_CROSS_DIR/e2e_driver.exe || ! -f $VX_CROSS_DIR/e2e_target.exe || ! -f $VX_CROSS_DIR/vantorix.exe ]]; then
  for label in "${e2e_labels[@]}"; do lines+=("$label: not run (the build made no e2e_driver.exe, e2e_target.exe or vantorix.exe)"); done
  ok=0
else
  # The package is made at once from the executable just built, and unpacked
  # and checked, so every run below tests the same build.
  unpacked=$VX_CROSS_DIR/zip-unpacked
  rm -rf "$unpacked" && mkdir -p "$unpacked"
  packaged=0
  if [[ -z ${VX_E2E_ONLY:-} ]] && zip=$(bash "$root/scripts/package.sh" --no-build | tail -1) && [[ -f $zip ]] &&
     (cd "$VX_DIST_DIR" && sha256sum -c --quiet "${zip##*/}.sha256") &&
     unzip -q "$zip" -d "$unpacked" && (cd "$unpacked" && tr -d '\r' <SHA256SUMS.txt | sha256sum -c --quiet); then
    packaged=1
  fi
  run_e2e e2e win32 "$VX_CROSS_DIR/vantorix.exe" "${VX_E2E_ONLY:-}" "$VX_CROSS_DIR/e2e-out"
  if [[ -n ${VX_E2E_ONLY:-} ]]; then
    lines+=("e2e-zip: skipped (VX_E2E_ONLY)" "e2e-win64: skipped (VX_E2E_ONLY)")
  else
    if [[ $packaged == 1 ]]; then
      run_e2e e2e-zip win32 "$unpacked/vantorix.exe" "$zip_only" "$VX_CROSS_DIR/e2e-zip-out"
    else
      lines+=("e2e-zip: 0 passed, 0 failed (the package was not made or does not check)"); ok=0
    fi
    run_e2e e2e-win64 win64 "$VX_CROSS_DIR/vantorix.exe" "$win64_only" "$VX_CROSS_DIR/e2e-win64-out"
  fi
fi

# ---- the fault sweep's first-occurrence pass (scripts/sweep.sh --first):
# sweep.session against vantorix_faults.exe once per Windows call site of
# the program, that call failing. Self-contained: its own shards, prefixes
# and log; sweep.sh builds the cross tree first (nothing to do after the
# build above) and runs nothing when it fails. Skipped with VX_E2E_ONLY.
if [[ -n ${VX_E2E_ONLY:-} ]]; then
  lines+=("sweep: skipped (VX_E2E_ONLY)")
else
  sweep_t0=$SECONDS
  bash "$root/scripts/sweep.sh" --first 2>&1 | tee "$VX_CROSS_DIR/sweep.log"
  sweep_status=${PIPESTATUS[0]}
  sweep_line=$(grep -E '^sweep: [0-9]+ passed, [0-9]+ failed' "$VX_CROSS_DIR/sweep.log" | tail -1)
  lines+=("${sweep_line:-sweep: 0 passed, 0 failed (the sweep did not finish, status $sweep_status)}")
  [[ $sweep_status -eq 0 && -n $sweep_line ]] || ok=0
  times+=("sweep $((SECONDS - sweep_t0)) s")
fi

echo "test.sh: ${times[*]/%/;} total $((SECONDS - started)) s"
printf '%s\n' "${lines[@]}"
[[ $ok == 1 ]]
