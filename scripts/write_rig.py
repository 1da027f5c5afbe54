"""The set-up both scripts/soak and bench/headless_write.py make writes with:
a folder holding a copy of the program and its settings, a new board
simulator for each write, the program's footprint sampled from /proc, and the
waits the board and the settings impose on a write."""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time
from pathlib import Path

TOP = Path(__file__).resolve().parent.parent

# Settings of every run. The short waits keep a time-out fault to seconds.
CHK_QVB_TIME_MS = 3000
CONECT_WAIT_TIME_MS = 6000
PROG_WAIT_TIME_MS = 8000
JOIN_DELAY_MS = 1500
# Fixed pauses of the board check at start-up: after the restart, and before
# the network parameters are read (board/check_board.cpp).
SETTLE_MS = 2 * 1000
# The connection wait asks the board every 500 ms (ota/ap_requests.cpp), so
# the board's join delay lasts up to the next poll.
POLL_MS = 500
START_MODE = 3  # the simulator's board starts in mode word 3


def mandated_ms(fault_wait_ms=0):
    """The waits the board and the settings impose on one whole write (start-up
    included), plus what a fault adds: what the tool's own time is measured
    against."""
    join = -(-JOIN_DELAY_MS // POLL_MS) * POLL_MS
    return SETTLE_MS + join + fault_wait_ms


def build_programs(build, targets):
    subprocess.run([str(TOP / "scripts" / "bootstrap")], check=True)
    env = dict(os.environ, QVB_BUILD_DIR=str(build), QVB_BUILD_TARGETS=" ".join(targets))
    subprocess.run([str(TOP / "scripts" / "build"), "Release"], env=env, check=True,
                   stdout=subprocess.DEVNULL)


def in_own_network():
    """Runs this script again in a network namespace of its own (loopback
    only) when root may make one, and ends with its status: the board's OTA
    receiver takes 127.0.0.1:3232, the port the updater asks for, and another
    run on the machine must not take it meanwhile. Returns when it cannot."""
    if os.environ.get("QVB_OWN_NETWORK") or os.geteuid() != 0 or not shutil.which("unshare"):
        return
    if subprocess.run(["unshare", "-n", "true"], capture_output=True).returncode != 0:
        return
    env = dict(os.environ, QVB_OWN_NETWORK="1")
    sys.exit(subprocess.run(["unshare", "-n", "sh", "-c", 'ip link set lo up && exec "$@"', "sh",
                             sys.executable, *sys.argv], env=env).returncode)


class Sampler(threading.Thread):
    """Samples a process's open descriptors and threads and its peak resident
    memory from /proc until it ends. Descriptors and threads come and go with
    the steps (the uploader's pipes, the port), so the typical count over the
    run, the median, is what compares between runs."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.peak_rss_kb = pid, 0
        self.fd_samples, self.thread_samples = [], []
        self.done = threading.Event()
        self.start()

    @property
    def fds(self):
        return statistics.median_low(self.fd_samples) if self.fd_samples else 0

    @property
    def threads(self):
        return statistics.median_low(self.thread_samples) if self.thread_samples else 0

    def run(self):
        proc = Path(f"/proc/{self.pid}")
        while not self.done.is_set():
            try:
                fds = len(os.listdir(proc / "fd"))
                for line in (proc / "status").read_text().splitlines():
                    key, _, value = line.partition(":")
                    if key == "Threads":
                        self.thread_samples.append(int(value))
                    elif key == "VmHWM":
                        self.peak_rss_kb = max(self.peak_rss_kb, int(value.split()[0]))
                self.fd_samples.append(fds)
            except (OSError, ValueError):
                pass  # ended, or not yet a process of its own
            self.done.wait(0.05)

    def stop(self):
        self.done.set()
        self.join()


class Board:
    """One simulator process on a PTY: a new board for each write."""

    def __init__(self, sim, link, sim_args, folder):
        self.out = open(folder / "sim.out", "w+")
        self.trace_path = folder / "sim.trace"
        self.trace = open(self.trace_path, "w+")
        self.process = subprocess.Popen(
            [str(sim), "--pty", "--link", str(link), "--join-delay", str(JOIN_DELAY_MS)]
            + sim_args, stdout=self.out, stderr=self.trace)
        for _ in range(200):
            if link.exists() or self.process.poll() is not None:
                break
            time.sleep(0.05)
        if not link.exists():
            raise RuntimeError("the simulator did not start: " + self.read(self.trace))

    @staticmethod
    def read(f):
        f.flush()
        f.seek(0)
        return f.read()

    def final_mode(self):
        """Stops the board and returns its mode word at the end, or None."""
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        lines = self.read(self.out).splitlines()
        self.out.close()
        self.trace.close()
        for word in (lines[-1].split() if lines else []):
            if word.startswith("mode="):
                return int(word[5:])
        return None


class Rig:
    """A folder as a technician's PC has it: the program with our uploader and
    its settings folder beside it, pointed at the simulator's PTY; no uploader
    is set, so the one beside the program is found."""

    def __init__(self, build, work, program_name):
        self.build, self.work = build, work
        self.program = work / program_name
        shutil.copy2(build / "app" / program_name, self.program)
        shutil.copy2(build / "app" / "espota", work / "espota")
        self.settings = work / "QVBVerUPTool"
        self.settings.mkdir()
        self.link = work / "board"
        self.sim = build / "sim" / "qvb-board-sim"
        (self.settings / f"{program_name}.ini").write_text(
            "[Option]\r\n"
            f"ComPortName={self.link}\r\n"
            "App_ESPOta=\r\n"
            f"CHK_QVB_TIME={CHK_QVB_TIME_MS}\r\n"
            f"CONECT_WAIT_TIME={CONECT_WAIT_TIME_MS}\r\n"
            f"Prog_WAIT_TIME={PROG_WAIT_TIME_MS}\r\n", encoding="utf-8")

    def new_board(self, sim_args):
        return Board(self.sim, self.link, sim_args, self.work)

    def run_cli(self, sim_args, extra_env=None):
        """One headless write against a new board: (exit code, output, wall
        ms, sampler, the board's final mode)."""
        board = self.new_board(sim_args)
        env = dict(os.environ, QVB_EXTRA_PORTS=str(self.link), **(extra_env or {}))
        started = time.monotonic()
        cli = subprocess.Popen([str(self.program), "--accept-test-firmware"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        sampler = Sampler(cli.pid)
        try:
            out, _ = cli.communicate(timeout=180)
        except subprocess.TimeoutExpired:
            cli.kill()
            out, _ = cli.communicate()
        wall_ms = (time.monotonic() - started) * 1000
        sampler.stop()
        return cli.returncode, out.decode("utf-8", "replace"), wall_ms, sampler, board.final_mode()
