"""The Release program run the way a reader meets it, under a private Xvfb,
for the benches that time the whole program (bench/open_to_first_page,
bench/page_burst): building it, starting the bench again inside xvfb-run,
a fresh configuration for each start, the window's place, the program's
memory and its pre-extraction children, and stopping it all.
"""

import os
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "release")
DATA = os.path.join(BUILD, "bench-data")
PROGRAM = os.path.join(BUILD, "folivant")
SCREEN_SIZE = (1600, 1000)
# Set in the bench's own environment once it runs inside xvfb-run.
UNDER_XVFB = "FOLIVANT_BENCH_UNDER_XVFB"


def now():
    return time.clock_gettime(time.CLOCK_MONOTONIC)


def helper(name):
    """The path of one of the bench's helper programs in the Release build."""
    return os.path.join(BUILD, "bench", name)


def build_program(helpers, with_program=True):
    """The Release program (unless not `with_program`) and the bench's
    `helpers`, built in build/release as scripts/run builds it, after
    installing what scripts/setup lists."""
    subprocess.run([os.path.join(ROOT, "scripts", "setup")], check=True)
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DFOLIVANT_BENCH=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j", str(os.cpu_count() or 2),
                    "--target"] + (["folivant"] if with_program else []) + list(helpers), check=True)


def under_xvfb():
    return bool(os.environ.get("DISPLAY")) and os.environ.get(UNDER_XVFB) == "1"


def rerun_under_xvfb(script, arguments):
    """Starts `script` again with `arguments` inside xvfb-run (a private
    1600 x 1000 screen, no window manager); its exit code."""
    env = dict(os.environ)
    env[UNDER_XVFB] = "1"
    command = ["xvfb-run", "-a", "-s", "-screen 0 %dx%dx24 -nolisten tcp -br" % SCREEN_SIZE,
               sys.executable, os.path.abspath(script)] + list(arguments)
    return subprocess.run(command, env=env).returncode


def fresh_environment(home, extra=None):
    """The environment of a first start: HOME and every XDG folder new and
    private under `home`, the X11 platform, plus the `extra` variables."""
    env = dict(os.environ)
    for name in ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"):
        folder = os.path.join(home, name.lower())
        os.makedirs(folder, mode=0o700)
        env[name] = folder
    env["HOME"] = home
    env["TMPDIR"] = os.path.join(home, "xdg_runtime_dir")
    env["QT_QPA_PLATFORM"] = "xcb"
    env.update(extra or {})
    return env


def status_kib(pid, field):
    """A "<field>: <n> kB" line of /proc/PID/status (VmRSS, VmHWM) in KiB;
    0 when the process is gone."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def resident_kib(pid):
    return status_kib(pid, "VmRSS")


def extraction_children(program, document):
    """The pre-extraction children of `document`: detached, so found by their
    command line (program -ext DOCUMENT -fol FOLDER -pag PAGE)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as cmdline:
                words = cmdline.read().split(b"\0")
        except OSError:
            continue
        if len(words) >= 3 and words[0] == program.encode() and words[1] == b"-ext" \
                and words[2] == document.encode():
            found.append(int(entry))
    return found


def end_extraction_children(program, document):
    for child in extraction_children(program, document):
        try:
            os.kill(child, signal.SIGTERM)
        except ProcessLookupError:
            pass


def toplevel_windows():
    """(id, x, y, width, height, name) of the viewable top-level windows."""
    listing = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True,
                             check=True).stdout
    found = []
    for line in listing.splitlines():
        parts = line.split()
        if not parts or not parts[0].startswith("0x"):
            continue
        for word in parts:
            if "x" in word and "+" in word and word[0].isdigit():
                size, _, place = word.partition("+")
                width, height = (int(v) for v in size.split("x"))
                x, y = (int(v) for v in place.split("+")[:2])
                info = subprocess.run(["xwininfo", "-id", parts[0]], capture_output=True, text=True).stdout
                if "IsViewable" in info:
                    name = line.split('"')[1] if line.count('"') >= 2 else ""
                    found.append((parts[0], x, y, width, height, name))
    return found


def toplevel_geometry():
    """Place and size of the largest window on the screen (the only one
    under Xvfb without a window manager)."""
    windows = toplevel_windows()
    if not windows:
        raise RuntimeError("no window on the screen")
    best = max(windows, key=lambda window: window[3] * window[4])
    return best[1:5]


def stop(process):
    """Ends `process` and its session (started with start_new_session)."""
    try:
        os.killpg(process.pid, signal.SIGTERM)
        process.wait(timeout=5)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
