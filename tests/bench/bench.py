#!/usr/bin/env python3
"""Whole-program figures of the client, each beside a baseline measured in the same run (scripts/bench.sh).

Baselines: bench_empty_window (an empty Qt Quick window), bench_controls_window (a small Qt Quick
Controls window) and bench_picture_window (a Qt Quick window whose first frame draws a window-sized picture
made in memory: what a picture in the first frame costs, decoding aside), built beside the client with the
same Qt and flags. Runs are interleaved (A B C, B C A, ...)
and every figure is the median of its runs. One line per figure: value, baseline, ratio, target.
Needs a display and a session bus: run it through scripts/bench.sh (or scripts/session.sh).
"""
import argparse, glob, json, os, re, socket, statistics, subprocess, sys, tempfile, threading, time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BIN = os.path.join(ROOT, "build", "bin")
LETTERS = "ابتثجحخدذرزسشصضطظعغفقكلمنهوي"


def now_ns():
    return time.monotonic_ns()  # the same clock as the programs' marks (CLOCK_MONOTONIC)


class Program:
    """A started program whose "vellora-mark <name> <ns>" lines on standard error are collected."""

    def __init__(self, argv, env):
        self.marks = []  # (name, ns)
        self.lock = threading.Lock()
        self.t0 = now_ns()
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     text=True, errors="replace")
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stderr:
            m = re.match(r"vellora-mark (\S+) (\d+)", line)
            if m:
                with self.lock:
                    self.marks.append((m.group(1), int(m.group(2))))

    def mark_times(self, name):
        with self.lock:
            return [ns for n, ns in self.marks if n == name]

    def wait_mark(self, name, count=1, timeout=60):
        end = time.time() + timeout
        while len(self.mark_times(name)) < count:
            if time.time() > end or self.proc.poll() is not None:
                raise RuntimeError(f"no mark {name} (x{count}) from {self.proc.args[0]}")
            time.sleep(0.01)
        return self.mark_times(name)

    def cpu_ns(self):
        total = 0
        for f in glob.glob(f"/proc/{self.proc.pid}/task/*/schedstat"):
            try:
                total += int(open(f).read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
        return total

    def memory_kb(self):
        out = {}
        for line in open(f"/proc/{self.proc.pid}/smaps_rollup"):
            k, _, v = line.partition(":")
            if k in ("Rss", "Pss"):
                out[k] = int(v.split()[0])
        return out

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Server:
    def __init__(self, tmp, courses):
        args = [os.path.join(BIN, "lms-devserver"), "--port", "0", "--data-dir", os.path.join(tmp, f"server{courses}")]
        if courses != 42:  # the seed has 42 courses
            args += ["--seed-courses", str(courses)]
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.origin = re.search(r"https?://\S+", self.proc.stdout.readline()).group(0)

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class Display:
    """An X server of its own for one client. A window's shortcuts (F5) answer only while it has the keyboard
    focus, and with several clients on one display and no window manager only the last one shown has it: the
    others would never reload."""

    def __init__(self):
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.name = ":" + self.proc.stdout.readline().strip()

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class Driver:
    """The client's automation socket: one command, one answer."""

    def __init__(self, path, timeout=60):
        self.s = socket.socket(socket.AF_UNIX)
        end = time.time() + timeout
        while True:
            try:
                self.s.connect(path)
                break
            except OSError:
                if time.time() > end:
                    raise
                time.sleep(0.05)
        self.f = self.s.makefile("rw")

    def cmd(self, **k):
        self.f.write(json.dumps(k) + "\n")
        self.f.flush()
        return json.loads(self.f.readline())

    def wait(self, name, shown=True, timeout=120):
        end = time.time() + timeout
        while self.cmd(cmd="find", name=name).get("visible") != shown:
            if time.time() > end:
                raise RuntimeError(f"{name} never {'showed' if shown else 'went'}")
            time.sleep(0.05)

    def do(self, **k):
        r = self.cmd(**k)
        if not r.get("ok"):
            raise RuntimeError(f"command failed: {k}: {r}")
        return r

    def sign_in(self, email="student@vellora.test", password="student123"):
        """From the first screen: the cart tab's sign-in form, then the welcome snackbar come and gone."""
        self.wait("tabCart")
        self.do(cmd="click", name="tabCart")
        self.wait("signInEmailInput")
        self.do(cmd="type", name="signInEmailInput", text=email)
        self.do(cmd="type", name="signInPasswordInput", text=password)
        self.do(cmd="click", name="signInButton")
        self.wait("signInPage", shown=False)
        self.wait("snackbar")
        self.wait("snackbar", shown=False)


def client_env(tmp, tag, origin, automation=None):
    env = dict(os.environ, VELLORA_SERVER_ORIGIN=origin, VELLORA_APP_DATA_DIR=os.path.join(tmp, f"app-{tag}"),
               VELLORA_BENCH_MARKS="1")
    if automation:
        env["VELLORA_AUTOMATION_SOCKET"] = automation
    return env


def median(xs):
    return statistics.median(xs) if xs else float("nan")


def line(name, value, unit, base=None, base_name="", ratio=None, target=""):
    text = f"{name:<44} {value:10.2f} {unit:<5}"
    if base is not None:
        text += f" | {base_name} {base:8.2f} {unit:<3}"
    if ratio is not None:
        text += f" | ratio {ratio:5.2f}"
    if target:
        text += f" | target {target}"
    print(text, flush=True)


def idle_figures(p, settle, seconds):
    time.sleep(settle)
    c0, t0 = p.cpu_ns(), now_ns()
    time.sleep(seconds)
    c1, t1 = p.cpu_ns(), now_ns()
    mem = p.memory_kb()
    return 100.0 * (c1 - c0) / (t1 - t0), mem.get("Rss", 0) / 1024.0, mem.get("Pss", 0) / 1024.0


def start_figures(tmp, runs, idle_seconds):
    server = Server(tmp, 42)
    res = {k: [] for k in ("empty_first", "controls_first", "picture_first", "client_first", "client_splash",
                           "home_after_answers",
                           "empty_cpu", "controls_cpu", "client_cpu", "empty_rss", "controls_rss", "client_rss",
                           "empty_pss", "controls_pss", "client_pss")}
    env = dict(os.environ)
    kinds = ["empty", "controls", "picture", "client"]
    try:
        for r in range(runs):
            order = kinds[r % len(kinds):] + kinds[:r % len(kinds)]
            for kind in order:
                if kind == "client":
                    p = Program([os.path.join(BIN, "vellora_mobile")], client_env(tmp, f"start{r}", server.origin))
                else:
                    p = Program([os.path.join(BIN, f"bench_{kind}_window")], env)
                try:
                    first = p.wait_mark("first-frame")[0]
                    res[f"{kind}_first"].append((first - p.t0) / 1e6)
                    if kind == "client":
                        res["client_splash"].append((p.wait_mark("splash")[0] - p.t0) / 1e6)
                        # Home: five lists; each list's frame after its answer was applied.
                        drawn = p.wait_mark("home-list-drawn", count=5)
                        last = max(drawn)
                        answers = [a for a in p.mark_times("answer") if a <= last]
                        res["home_after_answers"].append((last - max(answers)) / 1e6 if answers else float("nan"))
                    if kind == "picture":
                        continue  # its first frame is all it is here for
                    cpu, rss, pss = idle_figures(p, 5, idle_seconds)
                    res[f"{kind}_cpu"].append(cpu)
                    res[f"{kind}_rss"].append(rss)
                    res[f"{kind}_pss"].append(pss)
                finally:
                    p.stop()
    finally:
        server.stop()
    m = {k: median(v) for k, v in res.items()}
    print(f"# start and idle: {runs} interleaved runs of each program, medians; idle over {idle_seconds} s after 5 s")
    line("first frame (client: its first frame)", m["client_first"], "ms", m["empty_first"], "empty window",
         m["client_first"] / m["empty_first"])
    line("splash shown (picture on screen)", m["client_splash"], "ms", m["empty_first"], "empty window",
         m["client_splash"] / m["empty_first"], "<= 1.30")
    line("splash shown, against the Controls window", m["client_splash"], "ms", m["controls_first"],
         "controls window", m["client_splash"] / m["controls_first"])
    line("splash shown, against the picture window", m["client_splash"], "ms", m["picture_first"],
         "picture window", m["client_splash"] / m["picture_first"])
    line("picture window's first frame", m["picture_first"], "ms", m["empty_first"], "empty window",
         m["picture_first"] / m["empty_first"])
    line("home drawn after its last answer came", m["home_after_answers"], "ms", target="<= 100 ms")
    line("idle CPU (% of one core)", m["client_cpu"], "%", m["controls_cpu"], "controls window",
         None, f"<= controls + 0.05 (difference {m['client_cpu'] - m['controls_cpu']:+.3f})")
    line("idle CPU of the empty window", m["empty_cpu"], "%")
    line("idle RSS", m["client_rss"], "MB", m["controls_rss"], "controls window", m["client_rss"] / m["controls_rss"],
         "<= 1.30")
    line("idle PSS", m["client_pss"], "MB", m["controls_pss"], "controls window", m["client_pss"] / m["controls_pss"])
    line("idle RSS of the empty window", m["empty_rss"], "MB")


def catalogue_figures(tmp, rounds, letters):
    sizes = [42, 1000, 10000]
    servers, displays, clients, drivers = {}, {}, {}, {}
    try:
        for n in sizes:
            servers[n] = Server(tmp, n)
            displays[n] = Display()
            sock = os.path.join(tmp, f"a{n}.sock")
            clients[n] = Program([os.path.join(BIN, "vellora_mobile")],
                                 dict(client_env(tmp, f"cat{n}", servers[n].origin, automation=sock),
                                      DISPLAY=displays[n].name))
            drivers[n] = Driver(sock)
        for n in sizes:
            d = drivers[n]
            d.wait("featuredCard0")
            d.cmd(cmd="click", name="featuredSeeAll")
            d.wait("courseCard0")
            d.wait("homePage", shown=False)
            time.sleep(1)
        # Worst UI-thread stall over the three seconds after F5 on the all-courses list.
        stalls = {n: [] for n in sizes}
        for _ in range(rounds):
            for n in sizes:
                d = drivers[n]
                d.cmd(cmd="stalls", reset=True)
                time.sleep(0.5)
                d.cmd(cmd="stalls", reset=True)
                d.cmd(cmd="key", key="F5")
                time.sleep(3)
                stalls[n].append(d.cmd(cmd="stalls", reset=True)["worst_ms"])
        # Keystroke to frame in the search field: a letter, then Backspace, each until its frame is shown.
        keys = {n: [] for n in (42, 10000)}
        for _ in range(rounds):
            for ch in LETTERS[:letters]:
                for n in (42, 10000):
                    d = drivers[n]
                    for c in ({"cmd": "type", "name": "headerSearch", "text": ch}, {"cmd": "key", "key": "Backspace"}):
                        start = time.perf_counter()
                        if not d.cmd(**c).get("ok"):
                            raise RuntimeError(f"command failed: {c}")
                        d.cmd(cmd="frame")
                        keys[n].append((time.perf_counter() - start) * 1000)
        # Three laps from the home screen into the 10 000-course list and back.
        d, p = drivers[10000], clients[10000]
        d.cmd(cmd="key", key="Esc")
        d.wait("homePage")
        time.sleep(3)
        rss = [p.memory_kb()["Rss"] / 1024.0]
        for _ in range(3):
            d.cmd(cmd="click", name="featuredSeeAll")
            d.wait("courseCard0")
            d.wait("homePage", shown=False)
            time.sleep(1)
            d.cmd(cmd="key", key="Esc")
            d.wait("homePage")
            time.sleep(3)
            rss.append(p.memory_kb()["Rss"] / 1024.0)
        for n in sizes:
            drivers[n].cmd(cmd="close")
    finally:
        for n in sizes:
            if n in clients:
                clients[n].stop()
            if n in servers:
                servers[n].stop()
            if n in displays:
                displays[n].stop()
    s = {n: median(v) for n, v in stalls.items()}
    print(f"# catalogue: {rounds} rounds interleaved over the three catalogues, medians")
    for n in sizes:
        line(f"worst UI stall after F5, {n} courses", s[n], "ms", s[42], "42 courses", s[n] / s[42],
             "<= 1.50 and < 16.7 ms" if n == 10000 else "")
    k42, k10k = median(keys[42]), median(keys[10000])
    line("keystroke to frame in the search, 10000", k10k, "ms", k42, "42 courses", k10k / k42, "<= 1.20")
    line("RSS before the laps into the 10000 list", rss[0], "MB")
    line("RSS after lap 1", rss[1], "MB")
    line("RSS after lap 3", rss[3], "MB", rss[1], "after lap 1", None, f"within 10 MB ({rss[3] - rss[1]:+.1f})")


def records_figures(repetitions):
    out = subprocess.run([os.path.join(BIN, "records_bench"), "--benchmark_enable_random_interleaving=true",
                          f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true"],
                         capture_output=True, text=True, check=True).stdout
    print(f"# records: Google Benchmark, {repetitions} repetitions, random interleaving, means")
    summary = out[out.index("reading"):] if "reading" in out else out
    for row in summary.strip().splitlines():
        print(row)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=5, help="interleaved runs of each program for the start figures")
    ap.add_argument("--idle-seconds", type=int, default=30)
    ap.add_argument("--rounds", type=int, default=5, help="F5 presses and search rounds per catalogue")
    ap.add_argument("--letters", type=int, default=10)
    ap.add_argument("--only", choices=["start", "catalogue", "records"], action="append")
    a = ap.parse_args()
    parts = a.only or ["records", "start", "catalogue"]
    print(f"# scripts/bench.sh on {len(os.sched_getaffinity(0))} CPUs, load {os.getloadavg()[0]:.1f}; ratios are measured in the same run")
    with tempfile.TemporaryDirectory() as tmp:
        if "records" in parts:
            records_figures(max(2, a.rounds))
        if "start" in parts:
            start_figures(tmp, a.runs, a.idle_seconds)
        if "catalogue" in parts:
            catalogue_figures(tmp, a.rounds, a.letters)


if __name__ == "__main__":
    main()
