"""Tests of tools/curbside-report on small analytics files whose counts are known by construction."""

import importlib.machinery
import importlib.util
import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "curbside-report")
loader = importlib.machinery.SourceFileLoader("curbside_report", TOOL)
spec = importlib.util.spec_from_loader("curbside_report", loader)
report_tool = importlib.util.module_from_spec(spec)
loader.exec_module(report_tool)


def line(event, run="r1", second=0):
    return json.dumps({"time": f"2026-12-25T10:00:{second:02d}.000Z", "run": run,
                       "event": event, "params": {}})


class ReportTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.folder.cleanup()

    def write(self, name, lines, tail=""):
        path = os.path.join(self.folder.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write("".join(l + "\n" for l in lines) + tail)
        return path

    def test_funnel_revives_retries_and_ads_from_one_device(self):
        path = self.write("a.jsonl", [
            line("login", second=0),
            line("Level_1_Start", second=1), line("Level_1_Win", second=2),
            line("Interstitial_Ad_Show_LevelWin", second=3),
            line("Level_2_Start", second=4), line("Level_2_Fail", second=5),
            line("Rewarded_Ad_Show_Revive", second=6),
            line("Level_2_Fail", second=7),            # revive, then a second crash
            line("Level_2_Start", second=8),           # retry
            line("Level_2_Win", second=9),
            line("login", run="r2", second=20),
            line("Level_3_Start", run="r2", second=21), line("Level_3_Fail", run="r2", second=30),
        ])
        report = report_tool.build([path])
        level = report.levels
        cases = [  # level, starts, wins, fails, revives, retries
            (1, 1, 1, 0, 0, 0),
            (2, 2, 1, 2, 1, 1),
            (3, 1, 0, 1, 0, 0),
        ]
        for n, starts, wins, fails, revives, retries in cases:
            with self.subTest(level=n):
                c = level[n]
                self.assertEqual((c.starts, c.wins, c.fails, c.revives, c.retries),
                                 (starts, wins, fails, revives, retries))
        self.assertEqual(report.ads, {("Interstitial", "LevelWin"): 1, ("Rewarded", "Revive"): 1})
        self.assertEqual(sorted(report.sessions), [9.0, 10.0])
        self.assertEqual(report.stopped, {3: 1})
        self.assertEqual(report.unknown, {})

    def test_torn_last_line_and_damaged_lines_are_skipped_and_counted(self):
        path = self.write("torn.jsonl", [line("Level_1_Start"), "not json", "[1, 2]",
                                         line("Level_1_Win")],
                          tail='{"time":"2026-12-25T10:00:09.000Z","run":"r1","ev')
        report = report_tool.build([path])
        self.assertEqual(report.skipped_lines, 3)
        self.assertEqual((report.levels[1].starts, report.levels[1].wins), (1, 1))

    def test_unknown_events_are_counted_apart(self):
        path = self.write("u.jsonl", [line("Level_1_Start"), line("Mystery"), line("Mystery"),
                                      line("Level_x_Start")])
        report = report_tool.build([path])
        self.assertEqual(report.unknown, {"Mystery": 2, "Level_x_Start": 1})
        self.assertEqual(report.levels[1].starts, 1)

    def test_files_of_two_devices_merge_into_shares(self):
        a = self.write("a.jsonl", [line("Level_1_Start"), line("Level_1_Win"),
                                   line("Level_2_Start"), line("Level_2_Fail")])
        b = self.write("b.jsonl", [line("Level_1_Start"), line("Level_1_Fail")])
        won = self.write("w.jsonl", [line("Level_1_Start"), line("Level_1_Win")])
        empty = self.write("c.jsonl", [])
        report = report_tool.build([a, b, won, empty])
        self.assertEqual((report.files, report.players), (4, 3))
        self.assertEqual(report.reached, {1: 3, 2: 1})
        self.assertEqual(report.stopped, {1: 1, 2: 1}, "a player whose last level was won has not stopped")
        self.assertEqual(report.levels[1].starts, 3)

    def test_the_command_writes_a_self_contained_page(self):
        a = self.write("a.jsonl", [line("Level_1_Start"), line("Level_1_Win"),
                                   line("Interstitial_Ad_Show_LevelWin")])
        out = os.path.join(self.folder.name, "report.html")
        done = subprocess.run([sys.executable, TOOL, a, "-o", out], capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(out, encoding="utf-8") as f:
            page = f.read()
        self.assertIn("<svg", page)
        self.assertIn("Interstitial", page)
        self.assertNotRegex(page, r"(src|href)=\"https?:")

    def test_a_missing_file_is_an_error(self):
        out = os.path.join(self.folder.name, "report.html")
        done = subprocess.run([sys.executable, TOOL, os.path.join(self.folder.name, "none"),
                               "-o", out], capture_output=True, text=True)
        self.assertEqual(done.returncode, 2)
        self.assertIn("curbside-report:", done.stderr)


if __name__ == "__main__":
    unittest.main()
