#!/usr/bin/env python3
"""OTA uploads of an image the size of the embedded one (1,616,880 bytes)
through the board simulator's link model (its default knobs: sim/README.md),
one row per round-trip time: our uploader (<build>/app/espota, the median
of RUNS), a lock-step uploader (the public espota.py when QVB_PUBLIC_ESPOTA
names it, else bench/lockstep_upload.py; one run, it is slow by design), and
the model's own limit (bench/link_model_limit.cpp: an uploader with no cost
of its own, plus the two round trips of the invitation's answer and the
board's connection back).

Usage: bench/ota_link_bench.py BUILD_DIR [RUNS]
Ends with FIGURE lines (bench/bench_report.h); exit 0 when every goal holds.
"""
import os
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the run is left in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
from write_rig import in_own_network  # noqa: E402

RTTS_MS = (2, 10, 30)
# Ours may take this much longer than the model's limit (its start-up, its pacing).
LIMIT_FACTOR = 1.2
# At this round trip ours takes at most this share of the lock-step uploader's time.
LOCK_STEP_RTT_MS = 10
LOCK_STEP_SHARE = 0.6
# Round trips before the first byte: the invitation's answer, the connection back.
FIXED_ROUND_TRIPS = 2
IMAGE_BYTES = 1_616_880


def figure(name, value, unit, limit=None):
    if limit is None:
        verdict, goal_text = "info", "-"
    else:
        verdict = "holds" if value <= limit else "fails"
        goal_text = f"<= {limit:.2f} {unit}"
    print(f"FIGURE\t{name}\t{value:.2f}\t{unit}\t{goal_text}\t{verdict}", flush=True)
    return verdict != "fails"


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def upload_s(build, rtt_ms, command):
    """One upload by command(port) against a new simulated board whose
    access point is up, with no password, behind the link model."""
    port = free_udp_port()
    board = subprocess.Popen(
        [str(build / "sim" / "qvb-board-sim"), "--tcp-server", "0", "--ap-up", "--ota-password",
         "", "--ota-port", str(port), "--link-model", "--link-rtt-ms", str(rtt_ms)],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        if not board.stdout.readline():  # the first line: the board is ready
            raise RuntimeError("the simulator did not start")
        started = time.monotonic()
        done = subprocess.run(command(port), capture_output=True, text=True)
        seconds = time.monotonic() - started
    finally:
        board.send_signal(signal.SIGTERM)
        board.wait(10)
    if done.returncode != 0:
        raise RuntimeError(f"{command(port)[0]} failed at {rtt_ms} ms:\n{done.stderr[-2000:]}")
    return seconds


def model_limits_s(build):
    """rtt_ms -> seconds an uploader with no cost of its own takes, fixed round trips included."""
    out = subprocess.run([str(build / "bench" / "qvb_link_model_limit"), str(IMAGE_BYTES),
                          *map(str, RTTS_MS)], capture_output=True, text=True, check=True).stdout
    limits = {}
    for line in out.splitlines():
        rtt, streaming_us, lock_step_us, plain_us = (int(float(v)) for v in line.split("\t"))
        limits[rtt] = (streaming_us + FIXED_ROUND_TRIPS * rtt * 1000) / 1e6
        print(f"model at {rtt} ms: streaming {streaming_us / 1e6:.2f} s, lock-step "
              f"{lock_step_us / 1e6:.2f} s, size / min(rates, window / RTT) "
              f"{plain_us / 1e6:.2f} s", flush=True)
    return limits


def main():
    build = Path(sys.argv[1]).resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    in_own_network()
    public = os.environ.get("QVB_PUBLIC_ESPOTA")
    lock_step_name = "public espota.py" if public else "bench/lockstep_upload.py"
    with tempfile.TemporaryDirectory(prefix="qvb-bench-ota-") as folder:
        image = Path(folder) / "image.bin"
        subprocess.run([str(build / "sim" / "qvb-make-firmware"), "-o", str(image), "--size",
                        str(IMAGE_BYTES)], check=True, stdout=subprocess.DEVNULL)

        def ours(port):
            return [str(build / "app" / "espota"), "-i", "127.0.0.1", "-p", str(port), "-f",
                    str(image)]

        def lock_step(port):
            if public:
                return [sys.executable, public, "-i", "127.0.0.1", "-I", "127.0.0.1", "-p",
                        str(port), "-f", str(image)]
            return [sys.executable, str(Path(__file__).resolve().parent / "lockstep_upload.py"),
                    str(port), str(image)]

        limits = model_limits_s(build)
        holds = True
        for rtt in RTTS_MS:
            times = [upload_s(build, rtt, ours) for _ in range(runs)]
            print(f"ours at {rtt} ms: " + ", ".join(f"{t:.2f} s" for t in times), flush=True)
            ours_s = statistics.median(times)
            lock_step_s = upload_s(build, rtt, lock_step)
            figure(f"OTA {rtt} ms RTT: link model's limit", limits[rtt], "s")
            holds &= figure(f"OTA {rtt} ms RTT: ours (app/espota)", ours_s, "s",
                            LIMIT_FACTOR * limits[rtt])
            figure(f"OTA {rtt} ms RTT: lock-step, {lock_step_name}", lock_step_s, "s")
            if rtt == LOCK_STEP_RTT_MS:
                holds &= figure(f"OTA {rtt} ms RTT: ours / lock-step", ours_s / lock_step_s, "x",
                                LOCK_STEP_SHARE)
    return 0 if holds else 1


if __name__ == "__main__":
    sys.exit(main())
