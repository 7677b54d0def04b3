#!/usr/bin/env python3
"""The Windows program under the Windows runtime (wine64 on a virtual display).

Each case starts the real vellora_mobile.exe (cross-built around the test engine) through win_probe.exe,
which sets the registry values of the case, starts the program, reads the window's rectangle once it is
visible, and closes it with a real WM_CLOSE. The program's, the test engine's and the probe's lines on
standard error are what the cases check.

The usual start also shows a notification through the notifications plug-in and clicks it (--click-notification).

One wine prefix for the run, in a temporary folder (removed at the end), one X server, no network.
Usage: windows_suite.py --bin <cross build>/bin --wine <wine64> [unittest options]
"""
import argparse
import functools
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

PERSONALIZE = r"Software\Microsoft\Windows\CurrentVersion\Themes\Personalize"
DESKTOP = r"Control Panel\Desktop"
PLUGINS = [
    "NotificationsPlugin", "CloudCorePlugin", "WebViewPlugin", "SecureStoragePlugin", "MediaKitLibsPlugin",
    "MediaKitVideoPlugin", "OpenFilePlugin", "PermissionsPlugin", "ScreenBrightnessPlugin", "ScreenInfoPlugin",
    "SharePlugin", "UrlLauncherPlugin", "VideoPlayerPlugin", "WindowManagerPlugin",
]
REGISTRAR_BEFORE_RUN = "Cannot get plugin registrar on an engine that isn't running; call Run first."
RUN_TIMEOUT = 600  # seconds; a loaded machine is slow, but every wait ends as soon as its condition holds


def remove_abandoned_prefixes():
    """Prefixes of runs that were killed before they could clean up (their process is gone)."""
    for name in os.listdir(tempfile.gettempdir()):
        match = re.fullmatch(r"vellora-wine-(\d+)-\w+", name)
        if not match:
            continue
        try:
            os.kill(int(match.group(1)), 0)
        except ProcessLookupError:
            shutil.rmtree(os.path.join(tempfile.gettempdir(), name), ignore_errors=True)
        except PermissionError:
            pass


class Runtime:
    """One wine prefix, X server and wine server for the whole suite."""

    def __init__(self, wine):
        self.wine = wine
        self.wineserver = os.path.join(os.path.dirname(wine), "wineserver")
        remove_abandoned_prefixes()
        self.root = tempfile.mkdtemp(prefix=f"vellora-wine-{os.getpid()}-")
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": os.path.join(self.root, "prefix"),
            "WINEDEBUG": "-all",
            # no Mono or Gecko installers (they would go to the network), no menu entries in the user's home
            "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
            "WINEARCH": "win64",
            "VELLORA_HOST_DIAGNOSTICS": "1",
        })
        for name in ("VELLORA_TEST_ENGINE_FAIL", "VELLORA_TEST_ENGINE_DEFER_RUN"):
            self.env.pop(name, None)
        self.xvfb = None
        self.server = None

    def start(self):
        started = time.monotonic()
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "2560x1600x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write)
        with os.fdopen(read) as display:
            number = display.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        subprocess.run([self.wine, "wineboot", "--init"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=RUN_TIMEOUT, check=True)
        subprocess.run([self.wineserver, "-w"], env=self.env, timeout=RUN_TIMEOUT)  # wineboot's server leaves
        # Keep the wine server up between the cases (it would start again for each program otherwise); it
        # leaves by itself a minute after its last program, should this run be killed.
        self.server = subprocess.Popen([self.wineserver, "-p60"], env=self.env, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
        print(f"windows runtime: prefix and display ready in {time.monotonic() - started:.1f} s", flush=True)

    def stop(self):
        if self.server:
            subprocess.run([self.wineserver, "-k"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=120)
            try:
                self.server.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.server.kill()
        if self.xvfb:
            self.xvfb.send_signal(signal.SIGTERM)
            try:
                self.xvfb.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
        shutil.rmtree(self.root, ignore_errors=True)

    def run(self, program_dir, probe_args=(), program_args=(), env=None):
        """Starts the program through the probe; returns (exit code, lines on standard error)."""
        program = "Z:" + os.path.join(program_dir, "vellora_mobile.exe").replace("/", "\\")
        probe = os.path.join(program_dir, "win_probe.exe")
        environment = dict(self.env)
        environment.update(env or {})
        with tempfile.TemporaryFile(mode="w+", encoding="utf-8", errors="replace") as output:
            # A file rather than a pipe: wine's own helpers may keep a pipe open after the program ends.
            code = subprocess.run([self.wine, probe, "--timeout", "300", *probe_args, program, *program_args],
                                  env=environment, stdout=output, stderr=output, timeout=RUN_TIMEOUT).returncode
            output.seek(0)
            lines = [line.rstrip("\r\n") for line in output]
        return code, lines


RUNTIME = None
BIN = None


@functools.lru_cache(maxsize=None)
def run(probe_args=(), program_args=(), env=(), program_dir=None):
    started = time.monotonic()
    code, lines = RUNTIME.run(program_dir or BIN, probe_args, program_args, dict(env))
    print(f"\n[{' '.join(probe_args)} {' '.join(program_args)} {dict(env)}: {time.monotonic() - started:.1f} s]",
          flush=True)
    return code, lines


def theme(value):
    if value is None:
        return ("--delete-value", PERSONALIZE, "AppsUseLightTheme")
    return ("--set-dword", PERSONALIZE, "AppsUseLightTheme", str(value))


def dpi(value):
    return ("--set-dword", DESKTOP, "LogPixels", str(value))


# The usual start: 100 %, no theme setting, an Arabic argument and one with an unpaired surrogate, a font
# change while running, the notification's icon and balloon clicked.
NORMAL = (dpi(96) + theme(None) + ("--lone-surrogate", "--font-change", "--click-notification"), ("فيلورا",))


def lines_matching(lines, pattern):
    return [line for line in lines if re.search(pattern, line)]


def index_of(lines, pattern):
    for i, line in enumerate(lines):
        if re.search(pattern, line):
            return i
    raise AssertionError(f"no line matches {pattern!r} in:\n" + "\n".join(lines))


class WindowsProgram(unittest.TestCase):
    maxDiff = None

    def assertRan(self, code, lines, expected_code=0):
        self.assertEqual(code, expected_code, "\n".join(lines))

    def test_window_is_placed_and_sized_for_the_monitor_dpi(self):
        for logpixels, rect in ((96, "10,10 1280x720"), (144, "15,15 1920x1080")):
            with self.subTest(dpi=logpixels):
                args = NORMAL if logpixels == 96 else (dpi(144) + theme(0) + theme_change_to(1), ())
                code, lines = run(*args)
                self.assertRan(code, lines)
                self.assertTrue(lines_matching(lines, rf"^host: window created at {rect} hidden$"), lines)
                self.assertTrue(lines_matching(lines, rf'^probe: window "vellora_mobile" visible at {rect},'), lines)

    def test_window_stays_hidden_until_the_first_frame(self):
        code, lines = run(*NORMAL)
        self.assertRan(code, lines)
        created = index_of(lines, r"^host: window created at .* hidden$")
        frame = index_of(lines, r"^test-engine: frame 1 drawn .* \(window hidden\)$")
        shown = index_of(lines, r"^host: window shown$")
        painted = index_of(lines, r"^test-engine: first paint \(window visible\)$")
        self.assertLess(created, frame)
        self.assertLess(frame, shown)
        self.assertLess(shown, painted)

    def test_plugins_are_registered_in_order_and_the_second_is_built_in(self):
        code, lines = run(*NORMAL)
        self.assertRan(code, lines)
        registered = [line.split(" ", 2)[2] for line in lines_matching(lines, r"^test-engine: registrar ")]
        self.assertEqual(registered, PLUGINS)
        claimed = lines_matching(lines, r"^test-engine: channel (?!.* from app\.so$)")
        self.assertEqual(len(claimed), 14, lines)
        for i, line in enumerate(claimed):
            module = line.rsplit(" from ", 1)[1]
            if i == 1:
                self.assertEqual(module, "vellora_mobile.exe", line)
            else:
                self.assertRegex(module, r"^libvellora_\w+\.dll$", line)
        # registered before the view is embedded and the first frame asked for
        self.assertLess(index_of(lines, "registrar WindowManagerPlugin"), index_of(lines, "next-frame callback set"))

    def test_title_bar_theme_follows_apps_use_light_theme(self):
        cases = [
            ("0, then 1 while running", dpi(144) + theme(0) + theme_change_to(1),
             ["title bar dark: dark-mode attribute 1 -> 0x00000000",
              "title bar light: dark-mode attribute 0 -> 0x00000000"]),
            ("1", dpi(96) + theme(1), ["title bar light: dark-mode attribute 0 -> 0x00000000"]),
            ("missing", NORMAL[0], ["title bar untouched"]),
            ("text instead of a number", dpi(96) + ("--set-text", PERSONALIZE, "AppsUseLightTheme", "0"),
             ["title bar untouched"]),
        ]
        for what, probe_args, expected in cases:
            with self.subTest(value=what):
                code, lines = run(probe_args, NORMAL[1] if probe_args == NORMAL[0] else ())
                self.assertRan(code, lines)
                self.assertEqual([line[len("host: "):] for line in lines_matching(lines, r"^host: title bar ")],
                                 expected)

    def test_closing_the_window_ends_the_program_with_zero(self):
        code, lines = run(*NORMAL)
        self.assertRan(code, lines)
        closed = index_of(lines, r"^probe: sending WM_CLOSE$")
        released = index_of(lines, r"^test-engine: view controller destroyed$")
        ended = index_of(lines, r"^host: message loop ended$")
        self.assertLess(closed, released)
        self.assertLess(released, ended)
        self.assertEqual(lines[-1], "probe: exit code 0")

    def test_font_change_reloads_the_engine_fonts(self):
        code, lines = run(*NORMAL)
        self.assertRan(code, lines)
        self.assertEqual(len(lines_matching(lines, r"^test-engine: fonts reloaded$")), 1)

    def test_arguments_reach_the_app_as_utf8_and_an_unpaired_surrogate_as_empty_text(self):
        code, lines = run(*NORMAL)
        self.assertRan(code, lines)
        arabic = "فيلورا".encode("utf-8").hex()
        self.assertIn(f"test-app: entry with 2 argument(s) [{arabic}] []", lines)

    def test_notification_is_shown_from_the_tray_icon_and_its_click_reaches_the_app(self):
        # The test app sets up the channel and asks for one notification at its start (as the app does).
        code, lines = run(*NORMAL)
        self.assertRan(code, lines)
        replies = lines_matching(lines, r"^test-engine: reply vellora/notifications ")
        self.assertEqual(replies, ["test-engine: reply vellora/notifications initialize success null",
                                   'test-engine: reply vellora/notifications show success {"id":1}'])
        self.assertIn("notifications: icon added (version 4 taken)", lines)
        self.assertIn("probe: tray icons 1", lines)
        # the shell's events for a click on the icon, in the form of version 4 (the icon's id beside the event)
        self.assertLess(index_of(lines, r"^probe: clicking the tray icon$"),
                        index_of(lines, r"^notifications: icon event 0x400$"))  # NIN_SELECT
        # a clicked balloon: the app hears of it with the tag it gave, once
        activated = lines_matching(lines, r"^test-app: activated ")
        self.assertEqual(activated, ['test-app: activated {"tag":"class:7:m\\"1"}'])
        self.assertLess(index_of(lines, r"^probe: balloon clicked$"), index_of(lines, r"^test-app: activated "))
        # the icon goes with the program
        self.assertLess(index_of(lines, r"^host: message loop ended$"), index_of(lines, r"^notifications: icon removed$"))
        self.assertIn("probe: tray icons after the end 0", lines)

    def test_engine_or_view_that_cannot_be_created_exits_with_one(self):
        for failing in ("engine", "view"):
            with self.subTest(failing=failing):
                code, lines = run(dpi(96), (), (("VELLORA_TEST_ENGINE_FAIL", failing),))
                self.assertRan(code, lines, 1)
                self.assertIn("Failed to create view controller.", lines)
                self.assertFalse(lines_matching(lines, r"^probe: window .* visible"), lines)
                self.assertFalse(lines_matching(lines, r"^test-engine: registrar "), lines)

    def test_registrar_asked_before_the_engine_runs_is_refused_with_its_message(self):
        code, lines = run(dpi(96), (), (("VELLORA_TEST_ENGINE_DEFER_RUN", "1"),))
        self.assertRan(code, lines)
        self.assertEqual(lines.count(REGISTRAR_BEFORE_RUN), 14, lines)
        self.assertFalse(lines_matching(lines, r"^test-engine: (registrar|channel) "), lines)
        self.assertTrue(lines_matching(lines, r'^probe: window "vellora_mobile" visible'), lines)

    def test_missing_app_library_or_assets_is_named_and_exits_with_one(self):
        for missing, expected in (
                # the engine cannot run the app, so the view cannot be created
                ("app.so", [r"^Failed to load the app library Z:\\.*\\data\\app\.so$",
                            r"^Failed to create view controller\.$"]),
                # found before any window is made
                ("assets", [r"^The app's assets folder is missing: Z:\\.*\\data\\assets$"])):
            with self.subTest(missing=missing):
                copy = tempfile.mkdtemp(prefix="vellora-program-", dir=RUNTIME.root)
                shutil.copytree(BIN, copy, dirs_exist_ok=True)
                target = os.path.join(copy, "data", missing)
                shutil.rmtree(target) if os.path.isdir(target) else os.remove(target)
                code, lines = run(dpi(96), (), (), copy)
                self.assertRan(code, lines, 1)
                for pattern in expected:
                    self.assertTrue(lines_matching(lines, pattern), (pattern, lines))
                self.assertFalse(lines_matching(lines, r"^probe: window .* visible"), lines)
                self.assertFalse(lines_matching(lines, r"^test-engine: registrar "), lines)


class WindowsProgramResources(unittest.TestCase):
    """What Explorer and the loader read from vellora_mobile.exe: version, names, manifest, icon."""

    def test_version_names_manifest_and_icon_are_built_in(self):
        with open(os.path.join(BIN, "vellora_mobile.exe"), "rb") as exe:
            data = exe.read()
        for text in ("1.7.6+52", "com.vellora", "vellora_mobile", "vellora_mobile.exe"):
            self.assertIn(text.encode("utf-16-le") + b"\0\0", data, text)
        fixed = data.find(struct.pack("<I", 0xFEEF04BD))  # the fixed part of the version resource
        self.assertGreater(fixed, 0)
        file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, fixed + 8)
        self.assertEqual((file_ms, file_ls), ((1 << 16) | 7, (6 << 16) | 52))
        self.assertEqual((product_ms, product_ls), ((1 << 16) | 7, (6 << 16) | 52))
        for text in (b'level="asInvoker"', b"PerMonitorV2", b"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"):
            self.assertIn(text, data)
        # the 256-pixel image of icon 101 (PNG inside the icon group)
        self.assertIn(b"\x89PNG", data)


def theme_change_to(value):
    return ("--then-set-dword", PERSONALIZE, "AppsUseLightTheme", str(value))


def main():
    global RUNTIME, BIN
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--wine", required=True)
    options, rest = parser.parse_known_args()
    BIN = os.path.abspath(options.bin)
    for needed in ("vellora_mobile.exe", "win_probe.exe", os.path.join("data", "app.so")):
        if not os.path.exists(os.path.join(BIN, needed)):
            print(f"{needed} is missing in {BIN}: the cross build did not run", file=sys.stderr)
            return 1
    RUNTIME = Runtime(options.wine)
    try:
        RUNTIME.start()
        result = unittest.main(argv=[sys.argv[0], "-v", *rest], exit=False).result
        return 0 if result.wasSuccessful() else 1
    finally:
        RUNTIME.stop()


if __name__ == "__main__":
    sys.exit(main())
