#!/usr/bin/env python3
"""The demo host's parking screen under load, offscreen, as rows of the table
in bench/README.md.

- Frame rate: a rear sensor changes every 10 ms for 5 s (one PDC frame each)
  while the parking screen shows; frames are counted from Qt's own render-loop
  log (qt.scenegraph.time.renderloop), less those of the same run without the
  changes.
- Burst: 4,000 rear PDC frames at one scenario time; how long the host runs past
  the scenario's end and how much more resident memory it takes than the same
  scenario without the frames. Then the same frames one per millisecond, so
  that each reaches the screens on its own: the host's CPU time.

Usage: bench/host_parking.py BUILD_DIR   (BUILD_DIR/bin/hmi-host, a normal build)
"""
import os
import re
import subprocess
import sys
import tempfile
import time

FRAME = re.compile(r"Frame rendered with '(\w+)' renderloop in (\d+)ms")


def scenario(path, lines, end):
    with open(path, "w") as f:
        f.write("0.3 pdc rear on\n0.5 show parking\n")
        f.writelines(lines)
        f.write("%.3f end\n" % end)
    return path


def run(host, scn):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen",
               QT_LOGGING_RULES="qt.scenegraph.time.renderloop=true")
    start = time.monotonic()
    p = subprocess.Popen([host, "--offscreen", "--scenario", scn],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    err = p.stderr.read().decode(errors="replace")
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.monotonic() - start
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        sys.exit("hmi-host failed on %s:\n%s" % (scn, err[-2000:]))
    frames = [int(m.group(2)) for m in FRAME.finditer(err)]
    return {"wall": wall, "frames": frames, "cpu": usage.ru_utime + usage.ru_stime,
            "maxrss_kb": usage.ru_maxrss}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    host = os.path.join(sys.argv[1], "bin", "hmi-host")
    tmp = tempfile.mkdtemp(prefix="host-parking-")
    seconds, step = 5.0, 0.010
    changes = ["%.3f sensor rlm %d\n" % (1.0 + i * step, 20 + (i * 7) % 131)
               for i in range(int(seconds / step))]
    end = 1.0 + seconds + 0.5
    busy = run(host, scenario(os.path.join(tmp, "changes.scn"), changes, end))
    quiet = run(host, scenario(os.path.join(tmp, "quiet.scn"), [], end))
    extra = len(busy["frames"]) - len(quiet["frames"])
    mean_ms = sum(busy["frames"]) / max(1, len(busy["frames"]))

    burst_lines = ["1.000 sensor rlm %d\n" % (40 if i % 2 == 0 else 80) for i in range(4000)]
    burst = run(host, scenario(os.path.join(tmp, "burst.scn"), burst_lines, 2.0))
    idle = run(host, scenario(os.path.join(tmp, "idle.scn"), [], 2.0))
    # The same frames one per millisecond: each reaches the screens on its own.
    spread_lines = ["%.3f sensor rlm %d\n" % (1.0 + i * 0.001, 40 if i % 2 == 0 else 80)
                    for i in range(4000)]
    spread = run(host, scenario(os.path.join(tmp, "spread.scn"), spread_lines, 6.0))
    spread_idle = run(host, scenario(os.path.join(tmp, "spread-idle.scn"), [], 6.0))

    print("| figure | value |")
    print("|---|---|")
    print("| parking screen, rear sensor changing every %d ms for %.0f s: frames per second | %.0f |"
          % (step * 1000, seconds, extra / seconds))
    print("| of which the frame's render-loop time, mean | %.1f ms |" % mean_ms)
    print("| host CPU during that run / without the changes | %.2f s / %.2f s |"
          % (busy["cpu"], quiet["cpu"]))
    print("| burst of 4,000 rear PDC frames at one scenario time: run time past an idle run "
          "of the same scenario | %.2f s |" % (burst["wall"] - idle["wall"]))
    print("| burst: peak resident memory, idle run / burst run | %.1f MB / %.1f MB |"
          % (idle["maxrss_kb"] / 1024, burst["maxrss_kb"] / 1024))
    print("| the 4,000 frames one per millisecond: host CPU, with / without them | %.2f s / %.2f s |"
          % (spread["cpu"], spread_idle["cpu"]))


if __name__ == "__main__":
    main()
