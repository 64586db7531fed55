#!/usr/bin/env python3
"""Takes the README's screenshots from the game's window through its script driver.

Usage (a display is needed; a virtual one will do):
    xvfb-run -a -s "-screen 0 1080x1920x24" tools/screenshots.py [GAME] [FOLDER]
GAME defaults to build/src/curbside, FOLDER to docs/screenshots. Writes level_in_play.png,
fail_countdown.png, checkpoint.png, win_panel.png, car_selection.png and settings.png at 540x960,
from a fresh data folder, so the pictures come out the same on every run.
"""

import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


class Game:
    def __init__(self, exe, data):
        self.proc = subprocess.Popen(
            [exe, "--script", "-", "--width", "540", "--height", "960", "--data-dir", data],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def do(self, command):
        self.proc.stdin.write(command + "\n")
        self.proc.stdin.flush()
        answer = json.loads(self.proc.stdout.readline())
        if not answer.get("ok", False):
            raise SystemExit("screenshots: %s failed: %s" % (command, answer.get("error")))
        return answer

    def state(self):
        return self.do("state")

    def shoot(self, folder, name):
        self.do("screenshot " + os.path.join(folder, name + ".png"))
        print("wrote", name + ".png")

    def enter_game(self):
        """From the splash scene to a level, closing the app-open ad."""
        for _ in range(100):
            if self.state()["ads"]["shown"] is not None:
                break
            self.do("wait 0.1")
        self.do("ad close")
        self.do("wait-for Canvas/MainScreen/HoldArea 5")
        self.do("step 1")

    def play_level(self, index):
        """A fresh start of the app on level `index` (0 for the first)."""
        self.do("pref set LevelNum int %d" % index)
        self.do("pref set LevelNumText int %d" % index)
        self.do("restart")
        self.enter_game()

    def close_ad(self):
        """Closes the full-screen ad that comes with a panel."""
        for _ in range(100):
            if self.state()["ads"]["shown"] is not None:
                self.do("ad close")
                return
            self.do("step 1")

    def drive(self, until, limit=90.0):
        """Holds to drive, lifting the finger at each stop, until `until(state)` holds."""
        held, t = False, 0.0
        while t < limit:
            s = self.state()
            if until(s):
                return s
            stopped = s["level"]["flags"]["instantBrake"]
            if held and stopped:
                self.do("release")
                held = False
            elif not held and not stopped and s["gameState"] == "GameResume":
                self.do("press")
                held = True
            self.do("wait 0.05")
            t += 0.05
        raise SystemExit("screenshots: nothing came within %.0f s" % limit)

    def close(self):
        self.proc.stdin.write("quit\n")
        self.proc.stdin.close()
        self.proc.wait()


def panel(name):
    return lambda s: "Canvas/" + name in s["panels"]


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "src", "curbside")
    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "docs", "screenshots")
    with tempfile.TemporaryDirectory() as data:
        game = Game(exe, data)
        game.do("wait-for ConsentDialogue/Panel/AgeSlider 5")
        game.do("slide AgeSlider 18")
        game.do("click ConsentButton")
        # A driver who never lets go meets the traffic of level 4 (level 3 lets such a driver
        # through). The first drive finds where, the second stops short of it for the picture
        # in play.
        game.play_level(3)
        crash = game.drive(panel("FailPanel"))["level"]["t"]
        game.do("wait 2.5")
        game.shoot(folder, "fail_countdown")
        game.play_level(3)
        game.drive(lambda s: s["level"]["t"] >= crash - 0.02)
        game.shoot(folder, "level_in_play")
        # Level 1 from its start: its stop, then the win.
        game.play_level(0)
        game.drive(lambda s: s["passenger"] is not None and s["passenger"]["moving"])
        game.do("wait 0.3")
        game.shoot(folder, "checkpoint")
        game.drive(panel("WinPanel"))
        game.close_ad()
        game.do("wait 0.5")  # the window has slid in, the confetti is in the air
        game.shoot(folder, "win_panel")
        game.do("pref set Cash int 420")
        game.do("restart")
        game.enter_game()
        game.do("click CarSelectionButton")
        game.do("wait 0.6")
        game.shoot(folder, "car_selection")
        game.do("click CarSelectionPanel/CloseButton")
        game.do("click SettingsButton")
        game.do("wait 0.6")
        game.shoot(folder, "settings")
        game.close()


if __name__ == "__main__":
    main()
