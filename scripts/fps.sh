#!/usr/bin/env bash
# Frame rate of the desktop window on every level, as a player sees it: each level is loaded,
# driven for a while and timed over 300 frames. Usage: scripts/fps.sh [WIDTH HEIGHT]
# (default 540 960). For software GL on two cores:
#   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1080x1920x24" scripts/fps.sh
# LEVELS="5 10" times only those levels; GAME=path/to/curbside times another build (to set two
# builds side by side in alternating runs).
set -euo pipefail
cd "$(dirname "$0")/.."
width="${1:-540}" height="${2:-960}"
levels="${LEVELS:-1 2 3 4 5 6 7 8 9 10}"
game="${GAME:-build/src/curbside}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
{
  echo "wait-for ConsentDialogue/Panel/AgeSlider"
  echo "slide AgeSlider 18"
  echo "click ConsentButton"
  for level in $levels; do
    echo "pref set LevelNum int $((level - 1))"
    echo "restart"
    echo "wait 3"
    echo "ad close"
    echo "wait-for Canvas/MainScreen/HoldArea"
    echo "step 1"
    echo "press"
    echo "wait 1"
    echo "step 300"
    echo "release"
  done
  echo "quit"
} | { "$game" --script - --width "$width" --height "$height" --data-dir "$data" || true; } |
  python3 -c '
import json, sys, time
levels, pressed, start = iter(sys.argv[1].split()), False, None
for line in sys.stdin:
    command = json.loads(line).get("command")
    if command == "press":
        pressed = True
    elif command == "wait" and pressed:
        pressed, start = False, time.monotonic()
    elif command == "step" and start is not None:
        print("level %2s: %5.1f fps" % (next(levels), 300 / (time.monotonic() - start)), flush=True)
        start = None
' "$levels"
