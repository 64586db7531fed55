#!/usr/bin/env bash
# Frame rate of the desktop window on every level, as a player sees it: each level is loaded,
# driven for a while and timed over 300 frames. Usage: scripts/fps.sh [WIDTH HEIGHT]
# (default 540 960). For software GL on two cores:
#   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1080x1920x24" scripts/fps.sh
set -euo pipefail
cd "$(dirname "$0")/.."
width="${1:-540}" height="${2:-960}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
{
  echo "wait-for ConsentDialogue/Panel/AgeSlider"
  echo "slide AgeSlider 18"
  echo "click ConsentButton"
  for level in 0 1 2 3 4 5 6 7 8 9; do
    echo "pref set LevelNum int $level"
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
} | { build/src/curbside --script - --width "$width" --height "$height" --data-dir "$data" || true; } |
  python3 -c '
import json, sys, time
level, pressed, start = 0, False, None
for line in sys.stdin:
    command = json.loads(line).get("command")
    if command == "press":
        pressed = True
    elif command == "wait" and pressed:
        pressed, start = False, time.monotonic()
    elif command == "step" and start is not None:
        level += 1
        print("level %2d: %5.1f fps" % (level, 300 / (time.monotonic() - start)), flush=True)
        start = None
'
