#!/usr/bin/env python3
"""Whole headless writes against the board simulator: the write overhead (the
wall time of the write less the waits the board and the settings impose) and
the longest time the program's event loop stood still, in the start-up and
in the write, read from the program's own probe. Beside the overhead, the
uploader's own time for the same image on loopback: ours (<build>/app/espota),
and the public espota.py's when QVB_PUBLIC_ESPOTA names one.

Usage: bench/headless_write.py BUILD_DIR [RUNS]
Ends with FIGURE lines (bench/bench_report.h); exit 0 when every goal holds.
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the run is left in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
from write_rig import Rig, in_own_network, mandated_ms  # noqa: E402

OVERHEAD_GOAL_MS = 500
GAP_GOAL_MS = 50
# Gaps from this length up are reported by the probe, each as it ends.
PROBE_FLOOR_MS = 10
# The console's line when the write itself begins, after the start-up.
WRITE_BEGINS = "SSID      :"
GAP_LINE = re.compile(r"event loop gap (\d+) ms")


def figure(name, value, unit, limit=None):
    if limit is None:
        verdict, goal_text = "info", "-"
    else:
        verdict = "holds" if value < limit else "fails"
        goal_text = f"< {limit} {unit}"
    print(f"FIGURE\t{name}\t{value:.1f}\t{unit}\t{goal_text}\t{verdict}", flush=True)
    return verdict != "fails"


def overhead_ms(rig, runs):
    overheads = []
    for i in range(runs):
        code, out, wall_ms, _, _ = rig.run_cli([])
        if code != 0:
            raise RuntimeError(f"write {i + 1} ended with {code}:\n{out}")
        overheads.append(wall_ms - mandated_ms())
        print(f"write {i + 1}: {wall_ms:.0f} ms, {overheads[-1]:.0f} ms beyond the mandated "
              f"{mandated_ms()} ms", flush=True)
    return statistics.median(overheads)


def longest_gaps(rig, runs):
    """The longest gap in the start-up and in the write over all runs, each with
    the line the program printed before it."""
    worst = {"start-up": (0, ""), "write": (0, "")}
    for i in range(runs):
        code, out, _, _, _ = rig.run_cli([], {"QVB_EVENT_LOOP_PROBE": str(PROBE_FLOOR_MS)})
        if code != 0:
            raise RuntimeError(f"probed write {i + 1} ended with {code}:\n{out}")
        phase, before = "start-up", ""
        for line in out.splitlines():
            gap = GAP_LINE.search(line)
            if gap and not line.startswith("largest"):
                ms = int(gap.group(1))
                if ms > worst[phase][0]:
                    worst[phase] = (ms, before)
                continue
            if WRITE_BEGINS in line:
                phase = "write"
            before = line.strip()
    return worst


def uploader_ms(rig, command, runs):
    """The uploader alone against a board whose access point is up, with the
    same image the write sends. No password: the public espota.py hashes it
    with a byte order mark in front ('utf-8-sig'), which the simulator's
    receiver does not take."""
    times = []
    for _ in range(runs):
        board = rig.new_board(["--ap-up", "--ota-password", ""])
        started = time.monotonic()
        done = subprocess.run(command, capture_output=True, text=True)
        times.append((time.monotonic() - started) * 1000)
        board.final_mode()
        if done.returncode != 0:
            raise RuntimeError(f"{command[0]} failed:\n{done.stderr}")
    return statistics.median(times)


def main():
    build = Path(sys.argv[1]).resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    in_own_network()
    with tempfile.TemporaryDirectory(prefix="qvb-bench-write-") as folder:
        work = Path(folder)
        rig = Rig(build, work, "qvb-write-cli")
        image = work / "image.bin"
        subprocess.run([str(build / "sim" / "qvb-make-firmware"), "-o", str(image)], check=True,
                       stdout=subprocess.DEVNULL)
        upload = ["-i", "127.0.0.1", "-p", "3232", "-f", str(image)]
        ours_ms = uploader_ms(rig, [str(build / "app" / "espota"), *upload], runs)
        public = os.environ.get("QVB_PUBLIC_ESPOTA")
        public_ms = uploader_ms(rig, [sys.executable, public, "-I", "127.0.0.1", *upload],
                                runs) if public else None
        beyond_ms = overhead_ms(rig, runs)
        figure("whole headless write less mandated waits", beyond_ms, "ms")
        # The uploader is the user's program, not the tool's time.
        holds = figure("write overhead (less mandated waits and the uploader's run)",
                       beyond_ms - ours_ms, "ms", OVERHEAD_GOAL_MS)
        figure("our espota alone, same image, loopback", ours_ms, "ms")
        if public_ms is not None:
            figure("public espota.py alone, same image, loopback", public_ms, "ms")
        for phase, (ms, before) in longest_gaps(rig, max(runs // 2, 2)).items():
            print(f"longest event loop gap in the {phase}: {ms} ms, after \"{before}\"",
                  flush=True)
            holds &= figure(f"longest event loop stall, {phase}", ms, "ms", GAP_GOAL_MS)
    return 0 if holds else 1


if __name__ == "__main__":
    sys.exit(main())
