#!/usr/bin/env python3
"""Search cost against catalogue size: the all-courses screen's keystroke round trip with a small seed
(the baseline) and a large one, in the real client over its automation socket. Prints both medians and
the ratio large / small; a report, not a test. Run inside scripts/session.sh (it needs a display):

    ./scripts/session.sh python3 tests/bench/catalogue_search.py [--large 10000]
"""
import argparse, json, os, re, socket, statistics, subprocess, sys, tempfile, time

BIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "bin")
LETTERS = "ابتثجحخدذرزسشصضطظعغفقكلمنهوي"


def measure(seed):
    with tempfile.TemporaryDirectory() as tmp:
        server = subprocess.Popen([os.path.join(BIN, "lms-devserver"), "--port", "0", "--data-dir", tmp + "/d",
                                   "--seed-courses", str(seed)], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        origin = re.search(r"http://\S+", server.stdout.readline()).group(0)
        sock = tmp + "/a.sock"
        env = dict(os.environ, VELLORA_SERVER_ORIGIN=origin, VELLORA_APP_DATA_DIR=tmp + "/a",
                   VELLORA_AUTOMATION_SOCKET=sock)
        client = subprocess.Popen([os.path.join(BIN, "vellora_mobile")], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            s = socket.socket(socket.AF_UNIX)
            for _ in range(200):
                try:
                    s.connect(sock)
                    break
                except OSError:
                    time.sleep(0.05)
            f = s.makefile("rw")

            def cmd(**k):
                f.write(json.dumps(k) + "\n")
                f.flush()
                return json.loads(f.readline())

            def wait(name, shown=True):
                end = time.time() + 60
                while cmd(cmd="find", name=name).get("visible") != shown:
                    if time.time() > end:
                        sys.exit(f"{name} never {'showed' if shown else 'went'}")
                    time.sleep(0.05)

            wait("featuredCard0")
            cmd(cmd="click", name="featuredSeeAll")
            wait("courseCard0")
            wait("homePage", shown=False)
            times = []
            for _ in range(3):
                for ch in LETTERS:
                    for c in ({"cmd": "type", "name": "headerSearch", "text": ch}, {"cmd": "key", "key": "Backspace"}):
                        start = time.perf_counter()
                        if not cmd(**c).get("ok"):
                            sys.exit(f"command failed: {c}")
                        times.append((time.perf_counter() - start) * 1000)
            cmd(cmd="close")
            return statistics.median(times)
        finally:
            client.wait(timeout=10)
            server.terminate()
            server.wait()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--small", type=int, default=40)
    p.add_argument("--large", type=int, default=10000)
    a = p.parse_args()
    small, large = measure(a.small), measure(a.large)
    print(f"keystroke median: {a.small} courses {small:.1f} ms, {a.large} courses {large:.1f} ms, "
          f"ratio {large / small:.2f}")


if __name__ == "__main__":
    main()
