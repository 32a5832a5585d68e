#!/usr/bin/env bash
# The fault sweep of the real executable under Wine. The end-to-end
# scenario sweep.session (one whole session, judged from outside) runs
# against the faults build vantorix_faults.exe:
#   1. once with no fault, which lists every Windows call the session makes
#      and its site (the layer's log) and what a clean session leaves;
#   2. once per failing call: every call site at its first occurrence, and
#      (the whole sweep) every later occurrence the program reaches
#      differently (another control's window, another menu entry, another
#      icon size: the log's description of the call).
# The runs are sharded over VX_SWEEP_SHARDS Xvfb displays, each with its own
# Wine prefix (<cross dir>/sweep-prefix-<n>, made once). Each run is judged
# by the scenario's checks, whose names start with the kind of bad outcome:
# crash, stranded, drawn, told, exit, left (see scenario_sweep.cpp), and by
# the layer's log: retried (the hidden owner window asked for again after
# it could not be made); a run that overstays
# VX_SWEEP_RUN_TIMEOUT seconds (default 90) is a hang.
#
#   scripts/sweep.sh            the whole sweep
#   scripts/sweep.sh --first    first occurrences only (test.sh runs this)
#   VX_SWEEP_ONLY=<function>[,<function>] scripts/sweep.sh   those functions only
# VX_SWEEP_EXE (default <cross dir>/vantorix_faults.exe) and VX_SWEEP_OUT
# (default <cross dir>/sweep) name the executable and the results folder;
# VX_SWEEP_NO_BUILD=1 skips the build; VX_SWEEP_PREFIXES (default
# <cross dir>/sweep-prefix) is the prefixes' name, "-<shard>" added, so that
# two sweeps can run side by side.
#
# Writes <cross dir>/sweep/{clean.log,plan.tsv,results.tsv,table.txt} and a
# folder per run; prints the table by failing function and, last,
#   sweep: N passed, N failed
# Fails when a run is not clean, or when the session fails with no fault.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cross_dir=${VX_CROSS_DIR:-$root/build/cross}
out=${VX_SWEEP_OUT:-$cross_dir/sweep}
first=0
[[ ${1:-} == --first ]] && first=1
cores=$(nproc)
shards=${VX_SWEEP_SHARDS:-$(( cores / 2 > 8 ? 8 : (cores / 2 < 1 ? 1 : cores / 2) ))}
run_timeout=${VX_SWEEP_RUN_TIMEOUT:-90}
export VX_XVFB_SCREEN=${VX_XVFB_SCREEN:-1024x768x24}
faults=${VX_SWEEP_EXE:-$cross_dir/vantorix_faults.exe}
started=$SECONDS

if [[ ${VX_SWEEP_NO_BUILD:-0} != 1 ]]; then
  bash "$root/scripts/build.sh" cross >/dev/null 2>&1 || { echo "sweep: the cross tree does not build" >&2; echo "sweep: 0 passed, 0 failed (build failed)"; exit 1; }
fi
for f in "$faults" "$cross_dir/e2e_driver.exe" "$cross_dir/e2e_target.exe"; do
  [[ -f $f ]] || { echo "sweep: $f was not built" >&2; echo "sweep: 0 passed, 0 failed (not built)"; exit 1; }
done
rm -rf "$out" && mkdir -p "$out"
# The release check must catch this build's hooks, or the package's check
# of vantorix.exe proves nothing.
bash "$root/scripts/release_check.sh" --self-test >/dev/null ||
  { echo "sweep: scripts/release_check.sh does not catch the faults build" >&2; echo "sweep: 0 passed, 1 failed (release check)"; exit 1; }

# One session in the prefix of shard $1, into folder $2, with the fault
# given by the VX_FAULT_* variables of the caller. Prints its outcome:
# "clean", or the kinds of its failed checks ("told,left"), "hang".
session() {
  local shard=$1 dir=$2
  mkdir -p "$dir"
  local log=$dir/faults.log
  : >"$log"
  VX_FAULT_LOG=$(winepath -w "$log" 2>/dev/null) \
    timeout -k 5 "$run_timeout" wine "$cross_dir/e2e_driver.exe" \
      --exe "$(winepath -w "$faults" 2>/dev/null)" \
      --target "$(winepath -w "$cross_dir/e2e_target.exe" 2>/dev/null)" \
      --out "$dir" --only sweep.session >"$dir/driver.raw" 2>&1
  local status=$?
  tr -d '\r' <"$dir/driver.raw" >"$dir/driver.log"; rm -f "$dir/driver.raw"
  if [[ $status == 124 || $status == 137 ]] || ! grep -qE '^[0-9]+ passed, [0-9]+ failed$' "$dir/driver.log"; then
    # How the run ended and the last step the session reached, for the
    # report: a run that overstayed and one whose driver ended without its
    # summary are both hangs, with different causes.
    { if [[ $status == 124 || $status == 137 ]]; then echo "overstayed ${run_timeout} s"; else echo "the driver ended with status $status and no summary"; fi
      grep '^     sweep\.session: t=' "$dir/driver.log" | tail -1 | sed 's/^ *sweep\.session: //'
      late=$(grep -c 'a Unix command did not end within' "$dir/driver.log")
      (( late > 0 )) && echo "$late Unix commands of the driver outlasted their bound, the first: $(grep -m1 'a Unix command did not end within' "$dir/driver.log" | sed 's/^ *sweep\.session: //')"
    } >"$dir/hang.txt"
    # What the run left of the program and its helpers goes with the
    # prefix's processes, so that the next run starts alone.
    wineserver -k >/dev/null 2>&1; sleep 0.5
    echo hang; return
  fi
  local kinds
  kinds=$(sed -n 's/^FAIL sweep\.session: \([a-z]*\): .*/\1/p' "$dir/driver.log" | sort -u | paste -sd, -)
  # A check that is not one of the session's judgements (the target helper
  # did not start) says the bench failed, not the program.
  if grep -q '^FAIL' "$dir/driver.log" && [[ -z $kinds ]]; then echo bench; return; fi
  # The hidden owner window is asked for once: one that could not be made
  # is not asked for again at each form (the layer's log shows each ask).
  if grep -q ' CreateWindowExA [0-9a-f]* FAILED VantorixOwner$' "$log" &&
     (( $(grep -c ' CreateWindowExA [0-9a-f]* [A-Za-z]* VantorixOwner$' "$log") > 1 )); then
    kinds=${kinds:+$kinds,}retried
  fi
  echo "${kinds:-clean}"
}

shard_up() {  # sources wine_env for shard $1 in the current (sub)shell
  export VX_WINEPREFIX=${VX_SWEEP_PREFIXES:-$cross_dir/sweep-prefix}-$1
  export VX_WINEARCH=win32
  source "$root/scripts/wine_env.sh" || return 1
  vx_wine_up "$cross_dir" >/dev/null 2>&1
}

# ---- 1. the clean session, in shard 0's prefix
(
  shard_up 0 || exit 1
  outcome=$(session 0 "$out/clean")
  echo "$outcome" >"$out/clean/outcome"
)
cp "$out/clean/faults.log" "$out/clean.log" 2>/dev/null
clean_outcome=$(cat "$out/clean/outcome" 2>/dev/null || echo "not run")
baseline=$(grep '^left ' "$out/clean.log" 2>/dev/null | tail -1)
if [[ $clean_outcome != clean || -z $baseline ]]; then
  echo "sweep: the session with no fault is not clean ($clean_outcome$([[ -f $out/clean/hang.txt ]] && echo ", $(paste -sd';' "$out/clean/hang.txt")")); see $out/clean/driver.log" >&2
  echo "sweep: 0 passed, 1 failed (the session fails with no fault)"
  exit 1
fi
export VX_SWEEP_BASELINE=$baseline

# ---- the plan: site, description, function, file:line
base=$(i686-w64-mingw32-objdump -p "$faults" | awk '$1 == "ImageBase" {print $2}')
awk -v first=$first '
  $1 != "call" { next }
  { what = ""; for (i = 6; i <= NF; ++i) what = what (i > 6 ? " " : "") $i
    key = first ? $4 : $4 "\t" what
    if (!(key in seen)) { seen[key] = 1; print $4 "\t" (first || what == "" ? "-" : what) "\t" $3 } }
' "$out/clean.log" >"$out/plan.raw"
if [[ -n ${VX_SWEEP_ONLY:-} ]]; then
  grep -E "	($(tr ',' '|' <<<"$VX_SWEEP_ONLY"))\$" "$out/plan.raw" >"$out/plan.only" || true
  mv "$out/plan.only" "$out/plan.raw"
fi
: >"$out/plan.tsv"
while IFS=$'\t' read -r site what func; do
  where=$(i686-w64-mingw32-addr2line -e "$faults" -i -p -s \
            "$(printf '0x%x' $(( 0x$base + 0x$site )))" 2>/dev/null | head -1 | sed 's/ (discriminator [0-9]*)//')
  printf '%s\t%s\t%s\t%s\n' "$site" "$what" "$func" "$where" >>"$out/plan.tsv"
done <"$out/plan.raw"
rm -f "$out/plan.raw"
runs=$(wc -l <"$out/plan.tsv")
echo "sweep: $runs runs ($([[ $first == 1 ]] && echo "first occurrences" || echo "whole sweep")) over $shards shards; clean session: $(wc -l <"$out/clean.log") calls"

# ---- 2. one run per planned failure; shard n takes lines n, n+shards, ...
for (( n = 0; n < shards; ++n )); do
  (
    shard_up "$n" || { echo "sweep: shard $n could not start Wine" >&2; exit 1; }
    i=0
    while IFS=$'\t' read -r site what func where; do
      (( i++ % shards == n )) || continue
      dir=$out/run-$site-$(printf '%s' "$what" | md5sum | cut -c1-8)
      export VX_FAULT_SITE=$site
      # "-": any call at the site (its first).
      if [[ $what != - ]]; then export VX_FAULT_WHAT=$what; else unset VX_FAULT_WHAT; fi
      outcome=$(session "$n" "$dir")
      [[ $outcome == hang ]] && echo "sweep: $func at $where [$what]: hang, $(paste -sd';' "$dir/hang.txt")" >&2
      grep -q " FAILED" "$dir/faults.log" 2>/dev/null || outcome="$outcome (not reached)"
      printf '%s\t%s\t%s\t%s\t%s\n' "$func" "$site" "$where" "$what" "$outcome" >>"$out/results.$n.tsv"
    done <"$out/plan.tsv"
  ) &
done
wait
cat "$out"/results.*.tsv 2>/dev/null | sort >"$out/results.tsv"
rm -f "$out"/results.*.tsv

# ---- the table by failing function
awk -F'\t' '
  { f = $1; o = $5; runs[f]++
    if (o ~ /not reached/) { unreached[f]++ }
    sub(/ \(not reached\)/, "", o)
    if (o == "clean") clean[f]++
    n = split(o, kinds, ",")
    for (i = 1; i <= n; ++i) if (kinds[i] != "clean") bad[f, kinds[i]]++
    fs[f] = 1 }
  END {
    split("crash hang stranded drawn told exit left retried bench", K, " ")
    printf "%-26s %5s %5s", "function", "runs", "clean"
    for (k = 1; k <= 9; ++k) printf " %8s", K[k]
    printf " %9s\n", "unreached"
    for (f in fs) {
      printf "%-26s %5d %5d", f, runs[f], clean[f]
      for (k = 1; k <= 9; ++k) printf " %8d", bad[f, K[k]]
      printf " %9d\n", unreached[f]
    }
  }' "$out/results.tsv" | { read -r head; echo "$head"; sort; } >"$out/table.txt"
cat "$out/table.txt"
echo
awk -F'\t' '$5 !~ /^clean/ {print "not clean: " $1 " at " $3 " [" $4 "]: " $5}' "$out/results.tsv"
passed=$(awk -F'\t' '$5 ~ /^clean/' "$out/results.tsv" | wc -l)
total=$(wc -l <"$out/results.tsv")
unreached=$(grep -c 'not reached' "$out/results.tsv")
echo "sweep: $((SECONDS - started)) s, $shards shards, $total of $runs runs done, $unreached of them never reached their failing call"
echo "sweep: $passed passed, $((runs - passed)) failed"
[[ $passed == "$runs" ]]
