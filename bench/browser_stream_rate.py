"""The rate of the video a streaming instance sends, end to end: the sample plant in a streaming instance
(in its window, or headless with --offscreen) against the loopback signalling stand-in, and headless
Chromium on the stand-in's page as its client. Once the plant is in the browser, for `seconds` (default 10):
the frames a second the instance sent (from its own figures in the log, one line a second) and the frames
a second the browser decoded (from the page's reports, read every 0.1 s). The goal is the video's 30.

Usage (on an X display, e.g. under cmake/xvfb_run.sh --screen 1920x1080x24):
  QZRVIEWER=... QZR_MAKE_SAMPLE=... python3 bench/browser_stream_rate.py [--offscreen] [seconds]
Uses the fixture of src/remote/RemoteProgramTest.py (the instance, the stand-in and the browser).
"""

import datetime
import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "remote"))
import RemoteProgramTest  # noqa: E402 - beside the program's streaming tests

OFFSCREEN = "--offscreen" in sys.argv[1:]
NUMBERS = [a for a in sys.argv[1:] if not a.startswith("--")]
SECONDS = float(NUMBERS[0]) if NUMBERS else 10.0
FIGURES = re.compile(r"^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+) .*Video stream \S+: (\d+) frames sent of (\d+)",
                     re.MULTILINE)


def sent_per_second(log, since):
    """Frames a second the instance sent after `since` (a datetime), from its figures lines."""
    lines = [(datetime.datetime.strptime(m.group(1), "%Y-%m-%d %H:%M:%S.%f"), int(m.group(2)))
             for m in FIGURES.finditer(log)]
    lines = [line for line in lines if line[0] >= since]
    if len(lines) < 2:
        return None
    (first, sent_first), (last, sent_last) = lines[0], lines[-1]
    return (sent_last - sent_first) / (last - first).total_seconds()


class StreamRate(RemoteProgramTest.InstanceFixture):
    OFFSCREEN = OFFSCREEN

    def test_rate(self):
        RemoteProgramTest.wait_for(lambda: self.hub_calls("IceServers"), 240, "the session")
        self.open_browser()
        self.wait_for_the_plant_in_the_browser()
        since = datetime.datetime.now()
        polls = []
        seen = len(self.reports())
        end = time.time() + SECONDS
        while time.time() < end:
            reports = self.reports()
            if len(reports) > seen:
                seen = len(reports)
                polls.append((time.time(), reports[-1].get("decoded", 0)))
            time.sleep(0.1)
        self.assertGreaterEqual(len(polls), 2, "the browser's reports")
        (t0, d0), (t1, d1) = polls[0], polls[-1]
        sent = sent_per_second(self.read_log(), since)
        print("%s instance: sent %s frames a second, the browser decoded %.1f a second over %.1f s (goal 30); "
              "load %s" % ("headless" if OFFSCREEN else "windowed",
                           "%.1f" % sent if sent is not None else "?", (d1 - d0) / (t1 - t0), t1 - t0,
                           " ".join("%.1f" % load for load in os.getloadavg())), flush=True)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
