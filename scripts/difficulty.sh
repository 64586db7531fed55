#!/usr/bin/env bash
# The difficulty battery: N imperfect players (default 60) take the first try of every level;
# writes the table to docs/difficulty.txt and its chart to docs/difficulty.png.
set -euo pipefail
cd "$(dirname "$0")/.."
players="${1:-60}"
cmake --preset default >/dev/null
cmake --build --preset default -j6 --target curbside >/dev/null
build/src/curbside --difficulty "$players" | tee docs/difficulty.txt
python3 tools/plot_difficulty.py docs/difficulty.txt docs/difficulty.png
echo "wrote docs/difficulty.txt and docs/difficulty.png"
