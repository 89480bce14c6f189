"""The qzrviewer program as a user meets it: its exit codes and what it prints on each road.

Run one group: ProgramTest.py GROUP, with QZRVIEWER naming the program (and QZR_SOURCE_DIR and
QZR_MAKE_SAMPLE for the group that runs scripts/run).
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

VIEWER = os.environ.get("QZRVIEWER", "qzrviewer")
VERSION = os.environ.get("QZR_VERSION", "0.1.0")
# The program names its version in four numbers, as its About and its saved files do.
VERSION = ".".join((VERSION.split(".") + ["0"] * 4)[:4])
USAGE = 2


def run(arguments, env=None, cwd=None, timeout=120):
    environment = dict(os.environ)
    environment.update(env or {})
    for name, value in list(environment.items()):
        if value is None:
            del environment[name]
    return subprocess.run(arguments, env=environment, cwd=cwd, capture_output=True, text=True, timeout=timeout)


def viewer(*arguments, **kwargs):
    return run([VIEWER, *arguments], **kwargs)


def error_lines(result):
    """The lines on standard error that report an error or a warning, log lines included."""
    return [line for line in result.stderr.splitlines() if "qzrviewer:" in line or "[error]" in line]


class Folder(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="qzrviewer-test-")
        self.addCleanup(shutil.rmtree, self.folder, True)


class CommandLine(Folder):
    def test_help_lists_every_option_with_its_meaning(self):
        for flag in ("--help", "-h"):
            result = viewer(flag)
            self.assertEqual(result.returncode, 0, flag)
            self.assertEqual(result.stderr, "", flag)
            lines = result.stdout.splitlines()
            self.assertTrue(lines[0].startswith("Usage: qzrviewer"))
            for option in ("--help", "--version", "--offscreen", "--screenshot FILE", "--frames N",
                           "--model PATH", "--width N", "--height N", "--logFile FILE", "--apitcpport N"):
                line = next((l for l in lines if l.strip().startswith(option + " ")), None)
                self.assertIsNotNone(line, option)
                self.assertGreater(len(line.strip()), len(option) + 10, option)  # a meaning follows

    def test_a_login_redirect_is_handed_to_the_running_viewer(self):
        import socket
        import threading
        url = "qzrapi://auth?code=c0de&state=5tate"
        runtime = {"XDG_RUNTIME_DIR": self.folder}
        result = viewer(url, env=runtime)
        self.assertEqual((result.returncode, result.stderr),
                         (1, "qzrviewer: no running viewer takes login redirects\n"))
        # A listener where the running viewer listens receives the address, and the instance ends at once.
        folder = os.path.join(self.folder, "qzrviewer")
        self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(os.path.join(folder, "redirect"))
        listener.listen(1)
        received = []

        def take():
            connection, _ = listener.accept()
            with connection:
                data = b""
                while chunk := connection.recv(4096):
                    data += chunk
                received.append(data.decode())

        reader = threading.Thread(target=take)
        reader.start()
        result = viewer(url, env=runtime)
        reader.join(10)
        listener.close()
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, "", ""))
        self.assertEqual(received, [url])

    def test_version_is_one_line_on_standard_output(self):
        result = viewer("--version")
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, f"qzrviewer {VERSION}\n", ""))

    def test_unknown_arguments_are_tolerated_with_one_warning(self):
        result = viewer("--version", "-screen-fullscreen", "0", "--launcher=x")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, f"qzrviewer {VERSION}\n")
        self.assertEqual(result.stderr.splitlines(),
                         ["qzrviewer: ignoring unknown arguments: '-screen-fullscreen', '0', '--launcher=x'"])

    def test_unusable_command_lines_are_usage_errors_said_once(self):
        cases = [
            (["--width", "wide"], "Option 'width' needs a whole number"),
            (["--offscreen", "--screenshot"], "'--screenshot' needs a value"),
            (["--offscreen", "--screenshot", "--frames", "2"], "not the option '--frames'"),
            (["--offscreen", "--screenshot", "shot.gif"], "writes PNG (.png) or JPEG (.jpg, .jpeg) files"),
            (["--offscreen", "--screenshot", "shot"], "not 'shot'"),
            (["--screenshot", "shot.png"], "'--screenshot' needs '--offscreen'"),
            (["--logFile", "--frames", "2"], "Option 'logFile' needs a value."),
            (["--offscreen", "--width", "0"], "the picture needs a positive width and height"),
            (["--language", "xx-YY", "--offscreen", "--frames", "1"], "Language Code not supported: [xx-YY]"),
        ]
        for arguments, message in cases:
            result = viewer(*arguments, cwd=self.folder)
            self.assertEqual(result.returncode, USAGE, arguments)
            self.assertEqual(result.stdout, "", arguments)
            errors = error_lines(result)
            self.assertEqual(len(errors), 1, (arguments, result.stderr))
            self.assertIn(message, errors[0], arguments)
        # Nothing was written under a name taken from another option.
        self.assertEqual(os.listdir(self.folder), [])

    def test_log_file_folder_is_never_created(self):
        log = os.path.join(self.folder, "missing", "dir", "viewer.log")
        result = viewer("--logFile", log, "--offscreen", "--frames", "1")
        self.assertEqual(result.returncode, USAGE)
        self.assertEqual(error_lines(result), [f"qzrviewer: the folder of the log file '{log}' does not exist"])
        self.assertFalse(os.path.exists(os.path.join(self.folder, "missing")))

    def test_model_must_exist_and_be_a_package(self):
        missing = os.path.join(self.folder, "nowhere")
        result = viewer("--model", missing)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(error_lines(result), [f"qzrviewer: the model package '{missing}' does not exist"])
        result = viewer("--model", self.folder)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(error_lines(result),
                         [f"qzrviewer: '{self.folder}' is not a model package: it has no Data/projectInfo.bytes"])


class NoDisplay(unittest.TestCase):
    """Roads on which no window can open: each says why once, names --offscreen, and exits 1."""

    def check(self, env, reason):
        result = viewer(env=env, timeout=60)
        self.assertEqual(result.returncode, 1, result.stderr)
        errors = error_lines(result)
        self.assertEqual(len(errors), 1, result.stderr)
        self.assertIn("Cannot open the window: " + reason, errors[0])
        self.assertIn("'--offscreen' renders without a display.", errors[0])
        # Qt's own lines about platform plugins are not passed on.
        self.assertNotIn("platform plugin", result.stderr)

    def test_without_a_display(self):
        self.check({"DISPLAY": None, "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None},
                   "there is no display (DISPLAY is not set)")

    def test_on_a_display_that_does_not_answer(self):
        self.check({"DISPLAY": ":9731", "QT_QPA_PLATFORM": "xcb"}, "cannot connect to the display ':9731'")

    def test_on_qts_offscreen_platform(self):
        self.check({"QT_QPA_PLATFORM": "offscreen"}, "Qt's 'offscreen' platform has no display")


class Xvfb(unittest.TestCase):
    """On a virtual X display (run under cmake/xvfb_run.sh)."""

    def test_without_opengl_45_a_message_box_says_so_and_the_exit_is_1(self):
        environment = dict(os.environ, MESA_GL_VERSION_OVERRIDE="3.3", QT_QPA_PLATFORM="xcb")
        process = subprocess.Popen([VIEWER], env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True)
        try:
            window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "QZR Viewer"],
                                    capture_output=True, text=True, timeout=60).stdout.split()[0]
            title = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout
            time.sleep(0.3)
            self.assertIsNone(process.poll(), "the program waits for the user to read the message")
            subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "Return"], check=True, timeout=30)
            _, stderr = process.communicate(timeout=60)
        finally:
            if process.poll() is None:
                process.kill()
        self.assertEqual(title.strip(), "QZR Viewer")
        self.assertEqual(process.returncode, 1)
        errors = [line for line in stderr.splitlines() if "[error]" in line or "qzrviewer:" in line]
        self.assertEqual(len(errors), 1, stderr)
        self.assertIn("The 3D view needs OpenGL 4.5 (core profile), but this display offers OpenGL 3.3.", errors[0])

    def test_the_window_opens_at_its_first_size_and_names_itself(self):
        process = subprocess.Popen([VIEWER], env=dict(os.environ, QT_QPA_PLATFORM="xcb"),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "QZR Viewer"],
                                    capture_output=True, text=True, timeout=60).stdout.split()[0]
            geometry = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True,
                                      text=True).stdout
            wm_class = subprocess.run(["xprop", "-id", window, "WM_CLASS"], capture_output=True, text=True).stdout
        finally:
            process.kill()
            process.communicate()
        self.assertIn("Geometry: 1280x800", geometry)
        self.assertIn('"qzrviewer"', wm_class)

    def start(self, *arguments, env=None, title="QZR Viewer"):
        """The viewer on the display and its window, found by a part of its title."""
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", **(env or {}))
        process = subprocess.Popen([VIEWER, *arguments], env=environment, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (process.kill(), process.wait()))
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title],
                               capture_output=True, text=True, timeout=120).stdout.split()
        self.assertTrue(found, "no window titled " + title)
        return process, found[0]

    @staticmethod
    def geometry(window):
        text = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True, text=True).stdout
        width, height = text.split("Geometry: ")[1].split()[0].split("x")
        return int(width), int(height)

    def test_the_first_window_fits_a_scaled_screen(self):
        # Twice the scale turns the 1920x1080 display into 960x540 of Qt's units: 1280x800 would not fit.
        _, window = self.start(env={"QT_SCALE_FACTOR": "2"})
        time.sleep(0.5)
        width, height = self.geometry(window)
        print("window at scale 2:", width, "x", height, "pixels")
        self.assertLessEqual(width, 1920)
        self.assertLessEqual(height, 1080)
        hints = subprocess.run(["xprop", "-id", window, "WM_NORMAL_HINTS"], capture_output=True, text=True).stdout
        self.assertIn("program specified minimum size: 1280 by 800", hints)

    def logged_start(self, *arguments, env=None):
        """The viewer on the display with its log in a file; returns the process, its window and the log."""
        folder = tempfile.mkdtemp(prefix="qzrviewer-window-")
        self.addCleanup(shutil.rmtree, folder, True)
        log = os.path.join(folder, "viewer.err")
        errors = open(log, "w")
        self.addCleanup(errors.close)
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, "c"),
                           **(env or {}))
        process = subprocess.Popen([VIEWER, *arguments], env=environment, stdout=subprocess.DEVNULL, stderr=errors)
        self.addCleanup(lambda: (process.kill(), process.wait()))
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "QZR Viewer"],
                               capture_output=True, text=True, timeout=120).stdout.split()
        self.assertTrue(found, "no window")
        return process, found[0], log

    def test_the_start_screen_names_the_program_once_and_ctrl_q_quits_at_once(self):
        process, window, _ = self.logged_start()
        title = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout.strip()
        self.assertEqual(title, "QZR Viewer")
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=30)
        subprocess.run(["xdotool", "key", "ctrl+q"], check=True, timeout=30)
        self.assertEqual(process.wait(timeout=20), 0)

    def test_open_another_model_asks_then_starts_again_on_the_start_screen(self):
        folder = tempfile.mkdtemp(prefix="qzrviewer-another-")
        self.addCleanup(shutil.rmtree, folder, True)
        plant = os.path.join(folder, "plant")
        subprocess.run([os.environ["QZR_MAKE_SAMPLE"], plant], check=True, capture_output=True)
        process, window, log = self.logged_start("--model", plant)

        def wait_for(text):
            deadline = time.time() + 60
            while time.time() < deadline and text not in open(log).read():
                time.sleep(0.2)
            self.assertIn(text, open(log).read())

        wait_for("Loaded Octree")
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=30)
        subprocess.run(["xdotool", "key", "ctrl+shift+o"], check=True, timeout=30)
        # The question is whether to close the model, not whether to quit.
        wait_for("Close this model and choose another on the start screen?")
        # The question has No preselected; Yes is the button before it.
        subprocess.run(["xdotool", "key", "--delay", "300", "shift+Tab", "Return"], check=True, timeout=30)
        wait_for("Starting again on the start screen")
        # The same process runs again, on its start screen: its title names no package and Ctrl+Q quits
        # at once.
        deadline = time.time() + 60
        start = None
        while time.time() < deadline and start is None:
            for candidate in subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "QZR Viewer"],
                                            capture_output=True, text=True).stdout.split():
                name = subprocess.run(["xdotool", "getwindowname", candidate], capture_output=True,
                                      text=True).stdout.strip()
                if name == "QZR Viewer":
                    start = candidate
            time.sleep(0.2)
        self.assertIsNotNone(start, "no start screen after the restart")
        subprocess.run(["xdotool", "windowfocus", "--sync", start], check=True, timeout=30)
        subprocess.run(["xdotool", "key", "ctrl+q"], check=True, timeout=30)
        self.assertEqual(process.wait(timeout=20), 0)

    def test_a_scaled_screen_reports_its_dots_per_inch_in_device_pixels(self):
        # The display has 96 dots per inch; twice the scale leaves them as they are in device pixels. The
        # view reports them once it runs, on a package.
        folder = tempfile.mkdtemp(prefix="qzrviewer-scaled-")
        self.addCleanup(shutil.rmtree, folder, True)
        plant = os.path.join(folder, "plant")
        subprocess.run([os.environ["QZR_MAKE_SAMPLE"], plant], check=True, capture_output=True)
        _, _, log = self.logged_start("--model", plant, env={"QT_SCALE_FACTOR": "2"})
        deadline = time.time() + 60
        while time.time() < deadline and "New resolution" not in open(log).read():
            time.sleep(0.2)
        lines = [line for line in open(log).read().splitlines() if "New resolution" in line]
        self.assertTrue(lines)
        for line in lines:
            dpi = float(line.split()[-2])
            self.assertAlmostEqual(dpi, 96, delta=0.5, msg=line)

    def test_a_server_that_does_not_answer_hands_back_to_the_start_screen(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        process, window, log = self.logged_start("--model", "http://127.0.0.1:%d/plant" % port)
        deadline = time.time() + 60
        while time.time() < deadline and "cannot be opened" not in open(log).read():
            time.sleep(0.2)
        text = open(log).read()
        self.assertIn("could not connect to 127.0.0.1:%d" % port, text)
        self.assertNotIn("authenticationCheck.bytes", "\n".join(error_lines(subprocess.CompletedProcess([], 0, "", text))))
        # The start screen's error box names the cause; once it is closed, the start screen is there and the
        # window goes at once, without a question.
        box = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Error"],
                             capture_output=True, text=True, timeout=60).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", box, "key", "Return"], check=True, timeout=30)
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=30)
        subprocess.run(["xdotool", "key", "ctrl+q"], check=True, timeout=30)
        self.assertEqual(process.wait(timeout=20), 0)

    def test_idle_costs_nothing_and_a_hidden_window_draws_nothing(self):
        folder = tempfile.mkdtemp(prefix="qzrviewer-idle-")
        self.addCleanup(shutil.rmtree, folder, True)
        plant = os.path.join(folder, "plant")
        subprocess.run([os.environ["QZR_MAKE_SAMPLE"], plant], check=True, capture_output=True)
        # The title names the package once it is open.
        process, window = self.start("--model", plant, title="plant")
        title = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True).stdout
        self.assertTrue(title.startswith("plant"), title)

        def cpu_seconds():
            with open("/proc/%d/stat" % process.pid) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

        def idle_cost():
            before = cpu_seconds()
            time.sleep(5)
            return cpu_seconds() - before

        # Streaming settles and the renderer slows down once nobody has used the program for 15 seconds.
        time.sleep(20)
        visible = idle_cost()
        subprocess.run(["xdotool", "windowunmap", "--sync", window], check=True, timeout=30)
        time.sleep(1)
        hidden = idle_cost()
        print("CPU time of 5 idle seconds: %.2f s shown, %.2f s hidden" % (visible, hidden))
        self.assertIsNone(process.poll())
        # The aim is 5 % of one core (0.25 s); the bounds leave room for a busy machine.
        self.assertLess(visible, 0.75)
        self.assertLess(hidden, 0.5)


class StartScreen(Folder):
    """Without --model the start screen opens; a package's folder typed into it opens the main scene."""

    def test_a_typed_package_folder_opens_and_streams(self):
        package = os.path.join(self.folder, "plant")
        subprocess.run([os.environ["QZR_MAKE_SAMPLE"], package], check=True, capture_output=True, timeout=120)
        log = os.path.join(self.folder, "viewer.err")
        home = os.path.join(self.folder, "home")
        os.makedirs(home)
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                           XDG_DATA_HOME=os.path.join(home, "data"))
        errors = open(log, "w")
        process = subprocess.Popen([VIEWER], env=environment, stdout=subprocess.DEVNULL, stderr=errors)
        try:
            window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "QZR Viewer"],
                                    capture_output=True, text=True, timeout=60).stdout.split()[0]
            time.sleep(1.0)
            self.assertNotIn("Model loaded", open(log).read(), "the start screen opens nothing by itself")
            subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True, timeout=30)
            subprocess.run(["xdotool", "type", "--delay", "5", package], check=True, timeout=60)
            subprocess.run(["xdotool", "key", "Return"], check=True, timeout=30)
            deadline = time.time() + 120
            text = ""
            while time.time() < deadline:
                text = open(log).read()
                if "Model loaded" in text or "cannot be opened" in text:
                    break
                time.sleep(0.2)
            # The opened package heads the recent projects: the list is stored a moment after the model is
            # announced, so the program runs until it is there.
            settings_path = os.path.join(home, "config", "qzr-viewer", "settings.json")
            settings = ""
            while "Model loaded" in text and time.time() < deadline:
                settings = open(settings_path).read() if os.path.exists(settings_path) else ""
                if "file://" + package + "/" in settings:
                    break
                time.sleep(0.2)
        finally:
            process.kill()
            process.communicate()
            errors.close()
        self.assertIn("Model loaded: file://" + package + "/", text)
        self.assertNotIn("cannot be opened", text)
        self.assertIn("file://" + package + "/", settings)


class Screenshots(Folder):
    """Headless pictures, checked with Pillow."""

    def picture(self, name, *arguments):
        from PIL import Image

        result = viewer("--offscreen", "--frames", "1", "--screenshot", name, *arguments, cwd=self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        with Image.open(os.path.join(self.folder, name)) as image:
            return image.format, image.size

    def test_the_extension_chooses_the_format(self):
        self.assertEqual(self.picture("shot.png", "--width", "64", "--height", "48"), ("PNG", (64, 48)))
        self.assertEqual(self.picture("shot.jpg", "--width", "64", "--height", "48"), ("JPEG", (64, 48)))
        self.assertEqual(self.picture("SHOT.JPEG", "--width=64", "--height=48"), ("JPEG", (64, 48)))

    def test_the_default_size_is_the_windows(self):
        self.assertEqual(self.picture("default.png"), ("PNG", (1280, 800)))

    def test_a_picture_that_cannot_be_written_fails_once(self):
        result = viewer("--offscreen", "--frames", "1", "--screenshot", os.path.join(self.folder, "no", "x.png"))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(error_lines(result)), 1, result.stderr)


class RunScript(Folder):
    """scripts/run from a folder of the user's, with the user's own package and relative paths."""

    def test_the_users_model_and_paths_win(self):
        source = os.environ["QZR_SOURCE_DIR"]
        subprocess.run([os.environ["QZR_MAKE_SAMPLE"], os.path.join(self.folder, "other")], check=True,
                       capture_output=True)
        result = run([os.path.join(source, "scripts", "run"), "--model", "other/", "--offscreen", "--frames", "1",
                      "--width", "32", "--height", "24", "--screenshot", "shot.jpg"], cwd=self.folder, timeout=600)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("Option model: other/", result.stderr)
        self.assertTrue(os.path.isfile(os.path.join(self.folder, "shot.jpg")))
        result = run([os.path.join(source, "scripts", "run"), "--model", "nowhere/"], cwd=self.folder,
                     timeout=600)
        self.assertEqual(result.returncode, 1)
        self.assertIn("qzrviewer: the model package 'nowhere/' does not exist", result.stderr)


if __name__ == "__main__":
    group = sys.argv.pop(1)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(globals()[group])
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
