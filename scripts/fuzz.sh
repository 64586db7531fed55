#!/usr/bin/env bash
# Builds the libFuzzer targets (preset `fuzz`: clang, AddressSanitizer + UBSan) and runs them.
#
#   scripts/fuzz.sh [TARGET|all] [SECONDS]   fuzz one target or each in turn (default all, 10 s)
#   scripts/fuzz.sh --corpus [TARGET|all]    only run the committed corpus once (regression check)
#   scripts/fuzz.sh --list                   the target names
#
# Each target starts from its seeds in fuzz/corpus/<target> (never written to). New inputs go to
# build-fuzz/corpus/<target>, crashes, leaks and slow inputs to build-fuzz/findings/<target>; the
# scratch files of a run live in a temporary folder (in memory when /dev/shm exists). Exit status
# 1 when any target found a fault: its input and stack are in the output.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

targets=(prefs prefab remote_config remote_config_store cross_promotion_data common_link_file picture)

usage() {
  echo "usage: scripts/fuzz.sh [TARGET|all] [SECONDS] | --corpus [TARGET|all] | --list" >&2
  echo "targets: ${targets[*]}" >&2
  exit 2
}

mode=fuzz
case "${1:-}" in
  --list) printf '%s\n' "${targets[@]}"; exit 0 ;;
  --corpus) mode=corpus; shift ;;
  -*) usage ;;
esac
which=${1:-all}
seconds=${2:-10}
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage
if [ "$which" = all ]; then
  chosen=("${targets[@]}")
else
  [[ " ${targets[*]} " == *" $which "* ]] || usage
  chosen=("$which")
fi

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

build=$root/build-fuzz
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$shm/curbside-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
# Sanitizer reports name source lines; an abort leaves the report libFuzzer records.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Inputs stay small (the loaders' files are a few KB); one input may take at most 10 s.
max_len() {
  case "$1" in
    picture) echo 65536 ;;
    prefab | cross_promotion_data | common_link_file) echo 16384 ;;
    *) echo 4096 ;;
  esac
}

failed=()
for t in "${chosen[@]}"; do
  exe=$build/fuzz/fuzz_$t
  seeds=$root/fuzz/corpus/$t
  findings=$build/findings/$t
  mkdir -p "$findings"
  options=(-max_len="$(max_len "$t")" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$findings/"
           -print_final_stats=1)
  if [ "$t" = prefab ]; then
    CURBSIDE_FUZZ_WRITE_DICT=$build/prefab.dict "$exe" >/dev/null 2>&1
    options+=(-dict="$build/prefab.dict")
  fi
  echo "== $t"
  if [ "$mode" = corpus ]; then
    run=("$exe" "${options[@]}" -runs=0 "$seeds")
  else
    corpus=$build/corpus/$t
    mkdir -p "$corpus"
    run=("$exe" "${options[@]}" -max_total_time="$seconds" "$corpus" "$seeds")
  fi
  if ! "${run[@]}" >"$findings/last-run.log" 2>&1; then
    cat "$findings/last-run.log"
    failed+=("$t")
  else
    grep -E '^(#[0-9]+ *(INITED|DONE)|stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb))' \
      "$findings/last-run.log" || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: faults found in: ${failed[*]} (inputs in build-fuzz/findings/)" >&2
  exit 1
fi
echo "fuzz: ${#chosen[@]} target(s) clean"
