#!/usr/bin/env python3
"""CPU of a quiz attempt's countdown: the real client on the demo server's 100-question quiz (its palette of
a hundred circles on screen), the processor time the program takes per second while the countdown ticks,
against the same window idle (the quiz's details page, the screen the attempt starts from) measured in the
same run. Phases alternate (idle, countdown, idle, ...) and each figure is the median of its phases. Prints
idle and countdown CPU per second, the extra CPU per tick, and the ratio countdown / idle. A report, not a
test; it needs a display:

    cmake --build --preset default --target vellora_mobile lms-devserver
    ./scripts/session.sh python3 tests/bench/quiz_countdown.py [--runs 3] [--seconds 10]
"""
import argparse, os, re, statistics, sys, tempfile, time

from bench import BIN, Driver, Program, Server, client_env


def seconds_of(text):
    m = re.match(r"(\d+):(\d+)", text or "")
    return int(m.group(1)) * 60 + int(m.group(2)) if m else None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--seconds", type=float, default=10.0)
    a = p.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        server = Server(tmp, 42)
        sock = os.path.join(tmp, "a.sock")
        client = Program([os.path.join(BIN, "vellora_mobile")], dict(client_env(tmp, "quiz", server.origin, sock), HOME=tmp))
        try:
            driver = Driver(sock, timeout=20)

            def cmd(**k):
                return driver.cmd(**k)

            def wait(name, shown=True, timeout=60):
                try:
                    driver.wait(name, shown, timeout)
                except RuntimeError as e:
                    cmd(cmd="screenshot", path=os.path.join(tempfile.gettempdir(), "quiz_countdown_failed.png"))
                    sys.exit(str(e))

            def do(**k):
                r = cmd(**k)
                if not r.get("ok"):
                    sys.exit(f"command failed: {k}: {r}")
                return r

            def text(name):
                return cmd(cmd="get", name=name, prop="text").get("value")

            def measure():
                time.sleep(1.0)  # let the screen settle
                c0, t0 = client.cpu_ns(), time.monotonic()
                time.sleep(a.seconds)
                return (client.cpu_ns() - c0) / 1e6 / (time.monotonic() - t0)  # ms of CPU per second

            # Signed in, then the quiz tab, the 100-question quiz's details page.
            try:
                driver.sign_in()
            except RuntimeError as e:
                sys.exit(str(e))
            do(cmd="click", name="tabDashboard")
            wait("courseAndClass")
            do(cmd="click", name="dashboardTab2")
            wait("myQuizCard2")
            do(cmd="type", name="dashboardSearch", text="المئة سؤال")  # "A hundred questions"
            wait("myQuizCard1", shown=False)
            wait("myQuizCard0")
            do(cmd="click", name="myQuizCard0")
            wait("quizDetailsStart")

            idle, ticking = [], []
            for _ in range(a.runs):
                idle.append(measure())
                do(cmd="click", name="quizDetailsStart")
                wait("quizStart")
                do(cmd="click", name="quizStart")
                wait("startQuizPage")
                do(cmd="app", method="advanceQuizClock", args={"ms": 2000})  # the warm-up
                wait("quizWarmUp", shown=False)
                if not cmd(cmd="find", name="paletteCircle0").get("found"):
                    sys.exit("no palette")
                before = seconds_of(text("quizTimerText"))
                ticking.append(measure())
                after = seconds_of(text("quizTimerText"))
                if before is None or after is None or before - after < a.seconds - 2:
                    sys.exit(f"the countdown did not tick: {before} -> {after}")
                # Leave: "Yes", the summary, and back to the details page.
                do(cmd="key", key="Esc")
                wait("customAlertYes", timeout=5)
                do(cmd="click", name="customAlertYes")
                wait("quizResultSummary")
                time.sleep(0.8)  # the screen's slide
                for _ in range(5):
                    cmd(cmd="click", name="summaryBack")
                    time.sleep(1.0)
                    if cmd(cmd="find", name="quizDetailsStart").get("visible"):
                        break
                wait("quizDetailsStart")
            do(cmd="close")
        finally:
            client.stop()
            server.stop()
    i, t = statistics.median(idle), statistics.median(ticking)
    print(f"quiz countdown, 100-question palette, {a.runs} x {a.seconds:.0f} s each:")
    print(f"  idle (details page):   {i:.3f} ms CPU per second  {['%.3f' % x for x in idle]}")
    print(f"  countdown ticking:     {t:.3f} ms CPU per second  {['%.3f' % x for x in ticking]}")
    print(f"  extra CPU per tick:    {t - i:.3f} ms")
    print(f"  ratio countdown/idle:  {t / i if i > 0 else float('inf'):.2f}")


if __name__ == "__main__":
    main()
