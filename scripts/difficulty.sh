#!/usr/bin/env bash
# The difficulty battery: N imperfect players (default 60) on each of S battery seeds (default 3,
# run side by side) take the first try of every level; the seeds' tables are pooled into
# docs/difficulty.txt (one seed's 60 players leave neighbouring levels within noise of each
# other) and drawn into docs/difficulty.png.
set -euo pipefail
cd "$(dirname "$0")/.."
players="${1:-60}"
seeds="${2:-3}"
cmake --preset default >/dev/null
cmake --build --preset default -j6 --target curbside >/dev/null
tables="$(mktemp -d)"
trap 'rm -rf "$tables"' EXIT
pids=()
for seed in $(seq 1 "$seeds"); do
    build/src/curbside --difficulty "$players" --seed "$seed" >"$tables/$seed.txt" &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid"
done
awk -v players="$players" -v seeds="$seeds" '
    FNR == NR && FNR == 1 {
        sub(/by [0-9]+ players/, "by " players * seeds " players, " players " on each of seeds 1-" seeds)
    }
    /^#/ { if (FNR == NR) print; next }
    {
        if (!($1 in tries)) order[++levels] = $1
        won[$1] += $2
        tries[$1] += $3
    }
    END {
        for (i = 1; i <= levels; ++i) {
            l = order[i]
            printf "%7d  %3d  %5d  %5.1f\n", l, won[l], tries[l], 100 * won[l] / tries[l]
        }
    }' "$tables"/*.txt | tee docs/difficulty.txt
python3 tools/plot_difficulty.py docs/difficulty.txt docs/difficulty.png
echo "wrote docs/difficulty.txt and docs/difficulty.png"
