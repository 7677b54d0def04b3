#!/usr/bin/env python3
"""Memory of opening and leaving a live meeting's page: the real client on the demo server, its BigBlueButton
class's live meeting opened in the app (the meeting stand-in's page, which takes the camera and microphone) and
left again, twenty times. Prints the memory of the client and the web engine's processes (Pss, summed over the
process tree) after the first round and after the last, and the ratio last / first: a page that is not released
when it is left shows as growth. A report, not a test; it needs a display:

    cmake --build --preset default --target vellora_mobile lms-devserver
    ./scripts/session.sh python3 tests/bench/meeting_page_memory.py [--rounds 20]
"""
import argparse, os, sys, tempfile, time

from bench import BIN, Driver, Program, Server, client_env


def tree(pid):
    """The process and its descendants."""
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        for task in os.listdir(f"/proc/{p}/task"):
            try:
                todo += [int(c) for c in open(f"/proc/{p}/task/{task}/children").read().split()]
            except OSError:
                pass
    return out


def pss_kb(pid):
    total = 0
    for p in tree(pid):
        try:
            for line in open(f"/proc/{p}/smaps_rollup"):
                if line.startswith("Pss:"):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--rounds", type=int, default=20)
    a = p.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        server = Server(tmp, 42)
        sock = os.path.join(tmp, "a.sock")
        env = dict(client_env(tmp, "meetings", server.origin, sock), HOME=tmp,
                   QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-dev-shm-usage --use-fake-device-for-media-stream")
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        client = Program([os.path.join(BIN, "vellora_mobile")], env)
        try:
            driver = Driver(sock, timeout=20)

            def do(**k):
                r = driver.cmd(**k)
                if not r.get("ok"):
                    sys.exit(f"command failed: {k}: {r}")
                return r

            def wait(name, shown=True, timeout=60):
                try:
                    driver.wait(name, shown, timeout)
                except RuntimeError as e:
                    sys.exit(str(e))

            def settled():
                time.sleep(3.0)  # the page's processes wind down
                return pss_kb(client.proc.pid)

            try:
                driver.sign_in()
            except RuntimeError as e:
                sys.exit(str(e))
            do(cmd="click", name="tabDashboard")
            wait("courseAndClass")
            do(cmd="click", name="dashboardTab1")
            wait("myClassCard4")
            do(cmd="click", name="myClassCard3")  # the BigBlueButton class
            wait("meetingRow3")
            before = settled()
            after_first = None
            for round_ in range(a.rounds):
                do(cmd="click", name="meetingRow1")
                wait("bigBlueButtonTest")
                end = time.time() + 30
                while "media=" not in (driver.cmd(cmd="get", name="meetingView", prop="title").get("value") or ""):
                    if time.time() > end:
                        sys.exit("the meeting page never asked for the camera")
                    time.sleep(0.1)
                do(cmd="click", name="meetingBack")
                wait("bigBlueButtonTest", shown=False)
                if round_ == 0:
                    after_first = settled()
            after_last = settled()
            do(cmd="close")
        finally:
            client.stop()
            server.stop()
    print(f"meeting page opened and left {a.rounds} times (Pss of the client and its web engine processes):")
    print(f"  before the first:  {before / 1024:8.1f} MiB")
    print(f"  after the first:   {after_first / 1024:8.1f} MiB")
    print(f"  after the last:    {after_last / 1024:8.1f} MiB")
    print(f"  ratio last/first:  {after_last / after_first:.2f}")


if __name__ == "__main__":
    main()
