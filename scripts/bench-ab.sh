#!/usr/bin/env bash
# Compares two builds of one benchmark executable on a shared, noisy host, where the same binary
# can be 20 % slower from one launch to the next: each round runs both builds at the same time,
# one per core, so that both see the same load, and swaps their cores the next round. Prints, per
# benchmark, each build's median time and the median and range of B/A over the rounds.
#
#   scripts/bench-ab.sh A_EXE B_EXE [FILTER [ROUNDS [CORE,CORE]]]
#
# e.g. with the build before a change kept in /tmp/before:
#   scripts/bench-ab.sh /tmp/before/bench_gameplay_bench build/bench/bench_gameplay_bench \
#       'BM_TrafficFrame/(3000|30000)$' 8 2,3
# The two builds share the memory bus: times are higher than alone, the ratio is what to quote.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 A_EXE B_EXE [FILTER [ROUNDS [CORE,CORE]]]" >&2; exit 2; }
a=$1 b=$2 filter=${3:-.} rounds=${4:-6} cores=${5:-0,1}
first=${cores%,*} second=${cores#*,}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# One line per benchmark: name, real time and its unit. Read off the console table: the CSV
# reporter aborts when the benchmarks a filter picks have different counters.
times() {
  taskset -c "$1" "$2" --benchmark_filter="$filter" --benchmark_color=false 2>/dev/null |
    awk '$1 ~ /^BM_/ { print $1, $2, $3 }'
}

for round in $(seq "$rounds"); do
  if [ $((round % 2)) = 1 ]; then ca=$first cb=$second; else ca=$second cb=$first; fi
  times "$ca" "$a" >"$out/a$round" &
  times "$cb" "$b" >"$out/b$round" &
  wait
  paste -d' ' "$out/a$round" "$out/b$round" >>"$out/pairs"
done

# pairs: name timeA unit name timeB unit, a line per benchmark and round.
awk '
  function median(list, n,    i, j, t, s) {
    split(list, s, " ")
    for (i = 2; i <= n; i++)
      for (j = i; j > 1 && s[j - 1] > s[j]; j--) { t = s[j]; s[j] = s[j - 1]; s[j - 1] = t }
    return n % 2 ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
  }
  $1 != $4 { print "bench-ab: the two builds ran different benchmarks (" $1 ", " $4 ")" > "/dev/stderr"; exit 1 }
  {
    if (!($1 in n)) order[++names] = $1
    n[$1]++
    ta[$1] = ta[$1] " " $2
    tb[$1] = tb[$1] " " $5
    unit[$1] = $3
    r = $5 / $2
    ratios[$1] = ratios[$1] " " r
    if (!($1 in lo) || r < lo[$1]) lo[$1] = r
    if (!($1 in hi) || r > hi[$1]) hi[$1] = r
  }
  END {
    for (k = 1; k <= names; k++) {
      m = order[k]
      printf "%-40s A %9.4g %s  B %9.4g %s  B/A %.3f (%.3f-%.3f, %d rounds)\n", m,
             median(ta[m], n[m]), unit[m], median(tb[m], n[m]), unit[m],
             median(ratios[m], n[m]), lo[m], hi[m], n[m]
    }
  }' "$out/pairs"
