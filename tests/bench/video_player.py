#!/usr/bin/env python3
"""The video lesson player: the real client on the demo server (its stand-in video host and the stand-in
resolver, no sound), signed out, a course's free first lesson opened from its curriculum and left again.

- Open to first frame: from the press on the lesson to the window's frame that first shows the stream's
  picture (the client's "video-first-frame" mark), against bench_bare_mpv, a bare libmpv program that opens
  the same stream with the same player options and draws its first picture with the same software renderer
  (from just before it makes the core to that picture), a new core for each opening as in the client. The
  client's first opening also loads libmpv (on first use): it is set against the bare program's first
  opening in its process, the client's later openings (median) against the bare program's second. Client
  openings and bare runs alternate.
- Memory: the client's Pss and RSS after the first opening and closing and after the last of --rounds,
  with the ratio last / first: a player that is not released when it is left shows as growth. Beside it
  the bare program's RSS after the first and the last of as many openings in one process (libmpv and the
  C library's heap alone).

A report, not a test; it needs a display:

    cmake --build --preset default --target vellora_mobile lms-devserver bench_bare_mpv
    ./scripts/session.sh python3 tests/bench/video_player.py [--rounds 20]
"""
import argparse, os, statistics, sys, tempfile, time, urllib.request

from bench import BIN, ROOT, Driver, Program, Server, client_env, now_ns

STREAM = "/video-host/v/136.mp4"  # the default quality (720p) of the stand-in manifest
AUDIO = "/video-host/a/140.m4a"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--rounds", type=int, default=20)
    a = p.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        server = Server(tmp, 42)
        # The host makes its streams on first request: made before anything is timed.
        for path in (STREAM, AUDIO):
            urllib.request.urlopen(server.origin + path, timeout=120).read()
        sock = os.path.join(tmp, "a.sock")
        env = dict(client_env(tmp, "video", server.origin, sock), HOME=tmp, VELLORA_AUDIO_OUTPUT="null",
                   VELLORA_VIDEO_RESOLVER=os.path.join(ROOT, "tests/fakes/fake-yt-dlp"),
                   VELLORA_FAKE_DEFAULT_MANIFEST=os.path.join(ROOT, "tests/data/manifests/six-heights.json"),
                   VELLORA_FAKE_MEDIA_ORIGIN=server.origin + "/video-host")
        client = Program([os.path.join(BIN, "vellora_mobile")], env)
        opens, bare, memory = [], [], {}
        try:
            d = Driver(sock, timeout=30)
            try:
                d.wait("featuredSeeAll")
                d.do(cmd="click", name="featuredSeeAll")
                d.wait("courseCard0")
                d.do(cmd="type", name="headerSearch", text="بايثون")
                time.sleep(0.5)
                d.do(cmd="click", name="courseCard0")
                d.wait("detailsTab1")
                time.sleep(0.5)  # the page's slide
                d.do(cmd="click", name="detailsTab1")
                d.wait("expansionHeaderArea")
                d.do(cmd="click", name="expansionHeaderArea")
                d.wait("lessonRow0")
                time.sleep(0.5)
                for round_ in range(a.rounds):
                    pressed = now_ns()
                    d.do(cmd="click", name="lessonRow0")
                    end = time.time() + 60
                    while not [t for t in client.mark_times("video-first-frame") if t > pressed]:
                        if time.time() > end:
                            sys.exit("no first frame")
                        time.sleep(0.005)
                    first = min(t for t in client.mark_times("video-first-frame") if t > pressed)
                    opened = min(t for t in client.mark_times("video-open") if t > pressed)
                    opens.append(((first - pressed) / 1e6, (opened - pressed) / 1e6))
                    time.sleep(1.0)  # playing, its audio attached
                    d.do(cmd="key", key="Esc")
                    d.wait("videoPlayerPage", shown=False)
                    if round_ == 0 or round_ == a.rounds - 1:
                        time.sleep(3.0)  # the player's threads wind down
                        memory["first" if round_ == 0 else "last"] = client.memory_kb()
                    # The bare program on the same stream, in between: twice, the second warm like the
                    # client's later openings.
                    b = Program([os.path.join(BIN, "bench_bare_mpv"), server.origin + STREAM, "2"], dict(os.environ))
                    try:
                        frames = b.wait_mark("bare-first-frame", count=2, timeout=60)
                        starts = b.mark_times("bare-start")
                        bare.append(((frames[0] - starts[0]) / 1e6, (frames[1] - starts[1]) / 1e6))
                    finally:
                        b.proc.wait(timeout=30)
            except RuntimeError as e:
                sys.exit(str(e))
            d.do(cmd="close")
            print(f"(first-frame marks: {len(client.mark_times('video-first-frame'))} for {a.rounds} openings)")
            # The bare program's memory over as many openings in one process, after the first and the last.
            b = Program([os.path.join(BIN, "bench_bare_mpv"), server.origin + STREAM, str(a.rounds)], dict(os.environ))
            try:
                bare_rss = b.wait_mark("bare-rss-kb", count=a.rounds, timeout=30 * a.rounds)
            finally:
                b.proc.wait(timeout=30)
        finally:
            client.stop()
            server.stop()

    later = statistics.median(o[0] for o in opens[1:])
    bare_cold = statistics.median(b[0] for b in bare)
    bare_warm = statistics.median(b[1] for b in bare)
    print(f"video lesson opened and left {a.rounds} times (720p of the stand-in host, software renderer, no sound)")
    print(f"  open to first frame, first opening   {opens[0][0]:8.1f} ms   | bare libmpv, first in its process"
          f" {bare_cold:8.1f} ms | ratio {opens[0][0] / bare_cold:5.2f}   (the client loads libmpv then)")
    print(f"  open to first frame, later (median)  {later:8.1f} ms   | bare libmpv, second in its process"
          f" {bare_warm:8.1f} ms | ratio {later / bare_warm:5.2f}")
    print(f"    of which press to the player's screen opening (median) {statistics.median(o[1] for o in opens[1:]):6.1f} ms")
    f, l = memory["first"], memory["last"]
    print(f"  Pss after the first   {f['Pss'] / 1024:8.1f} MiB   RSS {f['Rss'] / 1024:8.1f} MiB")
    print(f"  Pss after the last    {l['Pss'] / 1024:8.1f} MiB   RSS {l['Rss'] / 1024:8.1f} MiB"
          f"   | ratio last/first Pss {l['Pss'] / f['Pss']:.2f}, RSS {l['Rss'] / f['Rss']:.2f}")
    print(f"  bare libmpv, {a.rounds} openings in one process: RSS after the first {bare_rss[0] / 1024:8.1f} MiB,"
          f" after the last {bare_rss[-1] / 1024:8.1f} MiB | ratio last/first {bare_rss[-1] / bare_rss[0]:.2f}")


if __name__ == "__main__":
    main()
