"""The viewer started as a render-streaming instance, as the program that starts instances starts it: with
the sample plant, an instance id, and a launcher configuration that names the signalling service. The
service, its hub and the identity server are the loopback stand-in beside the signalling code.

Run with QZRVIEWER naming the program and QZR_MAKE_SAMPLE the sample package writer, on an X display.
"""

import base64
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

VIEWER = os.environ.get("QZRVIEWER", "qzrviewer")
HERE = os.path.dirname(os.path.abspath(__file__))
STAND_IN = os.path.join(HERE, "signalling", "SignalingStandIn.py")
sys.path.insert(0, os.path.join(HERE, "..", "api"))
from ApiProgramTest import Client  # noqa: E402 - the command API's own independent client

SECRET = "instance-secret-7f3a"
INSTANCE = "instance-5c1e9d27-0001"
# The command the hub pushes once the session is made.
COMMAND = {"Command": "SetCameraView", "RequestId": 5,
           "CommandParameters": ["12.5", "-3", "40", "0", "-20", "45"]}

# The smallest PDF file of one empty page a reader takes: catalogue, page tree, page and their table.
MINIMAL_PDF = ("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
               "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
               "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 100]>>endobj\n")
_offsets = [MINIMAL_PDF.index("%d 0 obj" % n) for n in (1, 2, 3)]
MINIMAL_PDF += ("xref\n0 4\n0000000000 65535 f \n" + "".join("%010d 00000 n \n" % o for o in _offsets)
                + "trailer<</Size 4/Root 1 0 R>>\nstartxref\n%d\n%%%%EOF\n" % len(MINIMAL_PDF))


def wait_for(condition, seconds, what):
    """The condition's first true answer, asked until `seconds` have passed. `what` names what is waited
    for in the failure; a callable is asked then, so that the failure tells the state at its end."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError("waited %d s for %s" % (seconds, what() if callable(what) else what))


class InstanceFixture(unittest.TestCase):
    """One viewer started as a streaming instance for the tests of a class."""
    # Headless (--offscreen) rather than in a window.
    OFFSCREEN = False
    # What the class's configuration adds to the streaming setting.
    STREAMING = {}
    # What the class adds to the stand-in's command line.
    STAND_IN = []

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="qzrviewer-streaming-")
        # Class cleanups run even when this set-up fails half-way (tearDownClass then does not), so the
        # stand-in never outlives the class holding the test runner's output open.
        cls.addClassCleanup(shutil.rmtree, cls.folder, True)
        runtime = os.path.join(cls.folder, "runtime")
        os.mkdir(runtime, 0o700)
        cls.record = os.path.join(cls.folder, "signalling.jsonl")
        cls.stand_in = subprocess.Popen(["/usr/bin/python3", STAND_IN, cls.record, "--secret", SECRET,
                                         "--command", json.dumps(COMMAND)] + cls.STAND_IN,
                                        stdout=subprocess.PIPE, text=True)
        cls.addClassCleanup(cls.stop_stand_in)
        ready = cls.stand_in.stdout.readline().split()
        assert ready and ready[0] == "ready", ready
        cls.http_port = int(ready[1])
        cls.hub_port = int(ready[2])
        cls.plant = os.path.join(cls.folder, "plant")
        subprocess.run([os.environ["QZR_MAKE_SAMPLE"], cls.plant], check=True, capture_output=True, timeout=300)
        cls.prepare_plant()
        launcher = os.path.join(cls.folder, "launcher")
        os.mkdir(launcher)
        # The address carries a user's name and password: neither may show in the log.
        streaming = {"AutoConnect": True, "UrlSignaling": "http://operator:pa55word@127.0.0.1:%d/signaling" % cls.hub_port,
                     "SignalingApiCredential": SECRET, "AllowRemoteApiCommands": True,
                     "BitRateStatisticsInterval": 1000}
        streaming.update(cls.STREAMING)
        with open(os.path.join(launcher, "defaultConfig.qzr"), "w") as config:
            json.dump({"ConfigVersion": 4, "CommonSettings": [{"RenderStreaming": streaming}]}, config)
        cls.log = os.path.join(cls.folder, "viewer.err")
        cls.errors = open(cls.log, "w")
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", HOME=cls.folder, XDG_RUNTIME_DIR=runtime,
                           XDG_CONFIG_HOME=os.path.join(cls.folder, "config"),
                           XDG_DATA_HOME=os.path.join(cls.folder, "data"))
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            cls.api_port = probe.getsockname()[1]
        cls.process = subprocess.Popen([VIEWER, "--model", cls.plant, "--instanceId", INSTANCE,
                                        "--baseDirectory", launcher, "--apitcpport", str(cls.api_port)]
                                       + (["--offscreen"] if cls.OFFSCREEN else []),
                                       env=environment, stdout=subprocess.DEVNULL, stderr=cls.errors)

    @classmethod
    def prepare_plant(cls):
        """Changes the written plant before the viewer opens it."""

    @classmethod
    def tearDownClass(cls):
        if cls.process.poll() is not None:
            sys.stderr.write("the viewer ended with %s; its log ends:\n%s\n" %
                             (cls.process.returncode, cls.read_log(cls)[-4000:]))
        cls.process.kill()
        cls.process.wait()
        cls.errors.close()

    @classmethod
    def stop_stand_in(cls):
        cls.stand_in.terminate()
        cls.stand_in.wait()
        cls.stand_in.stdout.close()

    def read_log(self):
        with open(self.log) as log:
            return log.read()

    def records(self, kind):
        found = []
        try:
            with open(self.record) as lines:
                for line in lines:
                    entry = json.loads(line)
                    if entry["kind"] == kind:
                        found.append(entry)
        except (OSError, ValueError):
            pass
        return found

    def hub_calls(self, target):
        return [r["message"] for r in self.records("hub") if r["message"].get("target") == target]

    def api_client(self):
        def connected():
            try:
                return Client(self.api_port)
            except OSError:
                return None

        client = wait_for(connected, 120, "the command port")
        self.addCleanup(client.close)
        return client

    def open_browser(self, query=""):
        """Starts headless Chromium on the stand-in's page (with `query` in its address); it is stopped when
        the test ends."""
        profile = tempfile.mkdtemp(prefix="browser-", dir=self.folder)
        browser = subprocess.Popen(
            ["/usr/bin/chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--user-data-dir=" + profile, "--autoplay-policy=no-user-gesture-required",
             "--disable-features=WebRtcHideLocalIpsWithMdns",
             "http://127.0.0.1:%d/browser/%s" % (self.http_port, query)],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def stop_browser():
            browser.kill()
            browser.wait()
        self.addCleanup(stop_browser)
        return browser

    def reports(self):
        return [r["report"] for r in self.records("browser-report")]

    def wait_for_the_plant_in_the_browser(self):
        """The browser's report once it has decoded and shown frames of a picture that is not blank."""
        def decoding():
            good = [r for r in self.reports() if r.get("decoded", 0) >= 30 and r.get("painted", 0) >= 10
                    and r.get("colours", 0) >= 8]
            return good[-1] if good else None

        return wait_for(decoding, 240, lambda: "decoded frames of the plant; the browser's last reports: %s; "
                        "log:\n%s" % (self.reports()[-3:], self.read_log()[-3000:]))


class DrivenByClients:
    """What the hub and a browser client in control do to the viewer, the same with a window and without."""

    def test_a_command_the_hub_pushes_runs_in_the_viewer(self):
        wait_for(lambda: "Remote API command of the signalling hub" in self.read_log(), 240,
                 "the hub's command; log:\n" + self.read_log()[-3000:])
        client = self.api_client()

        def moved():
            client.command("GetCameraView", 1)
            position = client.result_of(1)["ResultData"]["CameraView"]["Position"]
            return all(abs(position[axis] - value) < 0.01 for axis, value in zip("XYZ", (12.5, -3, 40)))

        wait_for(moved, 120, "the camera to stand where the hub's command put it")

    def test_the_browsers_drag_wheel_and_keys_move_the_camera_and_its_commands_are_answered_on_its_channel(self):
        wait_for(lambda: "Remote API command of the signalling hub" in self.read_log(), 240,
                 "the hub's command; log:\n" + self.read_log()[-3000:])
        client = self.api_client()

        def camera():
            client.command("GetCameraView", 2)
            return client.result_of(2)["ResultData"]["CameraView"]

        # The hub's command has put the camera in place; the drag starts from there.
        wait_for(lambda: abs(camera()["Position"]["X"] - 12.5) < 0.01, 120, "the hub's camera")
        self.open_browser("?drive")

        def answered():
            for record in self.records("browser-report"):
                report = record["report"]
                if report.get("driven") and report.get("answers"):
                    return report
            return None

        report = wait_for(answered, 240, lambda: "the answer on the command channel; the browser's last "
                          "reports: %s; log:\n%s" % ([r["report"] for r in self.records("browser-report")][-3:],
                                                     self.read_log()[-3000:]))
        self.assertEqual(report["opened"], 3, report)
        # The drag turned the camera, the wheel zoomed it and control and R reset it.
        wait_for(lambda: self.drive_report().get("changed") == ["drag", "wheel", "keys"], 240,
                 lambda: "the drag, the wheel and the keys to move the camera; the browser's last report: %s; "
                 "log:\n%s" % (self.drive_report(), self.read_log()[-3000:]))
        # The first answer that brought the camera (a command that came before remote control is refused
        # and asked again).
        answer = report["answers"][0]
        self.assertRegex(answer["ReferrerId"], r"^browser-command-\d+$")
        result = json.loads(answer["Json"])
        self.assertEqual(result["ErrorCode"], 0, result)
        self.assertEqual(result["RequestId"], 9)
        self.assertIn("CameraView", result["ResultData"])

    def drive_report(self):
        driven = [r["report"] for r in self.records("browser-report") if r["report"].get("driven")]
        return driven[-1] if driven else {}


class StreamingInstance(DrivenByClients, InstanceFixture):
    STREAMING = {"QuitAfterDisconnect": False}

    def test_the_instance_signs_in_connects_to_the_hub_and_creates_its_session(self):
        creates = wait_for(lambda: self.hub_calls("CreateSession"), 240,
                           "the session request; log:\n" + self.read_log()[-3000:])
        request = creates[0]["arguments"][0]
        self.assertEqual(request["streamingConnectionId"], INSTANCE)
        self.assertEqual(request["streamingConnectionType"], "server")
        self.assertTrue(request["streamingConnectionModel"].endswith("Data/"), request)
        # It signed in with its own credential and showed the token to the hub. An instance that has run for
        # long (earlier tests of the class on a busy machine) may have renewed its token since.
        tokens = [r for r in self.records("http") if r["path"] == "/identity/token"]
        self.assertGreaterEqual(len(tokens), 1)
        self.assertIn("grant_type=client_credentials", tokens[0]["body"])
        for renewal in tokens[1:]:
            self.assertRegex(renewal["body"], "grant_type=(client_credentials|refresh_token)")
        socket = self.records("hub-socket")[0]
        self.assertIn("&access_token=", socket["query"])
        token = socket["query"].split("access_token=", 1)[1].split("&")[0]
        wait_for(lambda: "Signalling session instance created" in self.read_log(), 120, "the session in the log")
        wait_for(lambda: self.hub_calls("IceServers"), 60, "the ICE servers")
        log = self.read_log()
        self.assertIn("Render streaming instance: signalling at http://127.0.0.1:%d/signaling" % self.hub_port, log)
        for secret in (token, SECRET, "pa55word"):
            self.assertNotIn(secret, log)
        self.assertIsNone(self.process.poll())

    def test_a_browser_receives_the_rendered_plant_as_video(self):
        wait_for(lambda: self.hub_calls("IceServers"), 240, "the session; log:\n" + self.read_log()[-3000:])
        self.open_browser()
        report = self.wait_for_the_plant_in_the_browser()
        self.assertEqual((report["width"], report["height"]), (1280, 720), report)
        self.assertIn(report["state"], ("connected", "completed"), report)
        # Frames go on arriving, not a single burst.
        decoded = report["decoded"]
        wait_for(lambda: any(r.get("decoded", 0) >= decoded + 30 for r in self.reports()), 60, "more frames")
        # With a statistics interval the instance logs each stream's figures: frames sent of those pushed,
        # the bit rate and the encode latency.
        figures = re.compile(r"Video stream \S+: (\d+) frames sent of (\d+), (\d+) kbit/s, "
                             r"encode latency ([\d.]+) ms \(mean ([\d.]+) ms\)")

        def streamed():
            found = [m for m in figures.finditer(self.read_log()) if int(m.group(1)) > 0 and int(m.group(3)) > 0]
            return found[-1] if found else None
        line = wait_for(streamed, 60, "the stream's figures; log:\n" + self.read_log()[-3000:])
        self.assertLessEqual(int(line.group(1)), int(line.group(2)), line.group(0))
        self.assertLess(float(line.group(5)), 10000.0, line.group(0))

        # The instance counts the browser as its client, and the starting program can lock it for one.
        client = self.api_client()
        client.command("GetRenderStreamingInfo", 80)
        info = client.result_of(80)["ResultData"]
        self.assertEqual(info["InstanceId"], INSTANCE)
        self.assertTrue(info["IsInUse"], info)
        self.assertTrue(info["HasSignalingConnection"], info)
        client.command("BlockForStreamingClient", 81, ["client-7a1f00d2-77"])
        self.assertEqual(client.result_of(81)["ResultData"]["Accepted"], "true")
        client.command("GetRenderStreamingInfo", 82)
        self.assertEqual(client.result_of(82)["ResultData"]["ClientId"], "client-7a1f00d2-77")
        self.assertIn("IsBlocked <- True / client-7", self.read_log())
        # The hub's first offer was no session description: it made no connection.
        self.assertIn("is no session description", self.read_log())

    def test_the_clients_new_resolution_sizes_the_viewers_window(self):
        wait_for(lambda: self.hub_calls("IceServers"), 240, "the session; log:\n" + self.read_log()[-3000:])

        def window_sizes():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                                   capture_output=True, text=True).stdout.split()
            sizes = []
            for window in found:
                shown = subprocess.run(["xdotool", "getwindowgeometry", window], capture_output=True,
                                       text=True).stdout
                for line in shown.splitlines():
                    if "Geometry:" in line:
                        sizes.append(tuple(int(n) for n in line.split()[-1].split("x")))
            return sizes

        before = wait_for(window_sizes, 60, "the viewer's window")
        self.assertNotIn((1024, 640), before)
        self.open_browser("?resize")
        wait_for(lambda: (1024, 640) in window_sizes(), 240,
                 "the window at the client's resolution (now %s); log:\n%s" % (window_sizes(),
                                                                                 self.read_log()[-3000:]))
        self.assertIn("Re-initializing with new resolution: width = 1024 / height = 640", self.read_log())

    def test_zz_a_streaming_only_instance_quits_at_ctrl_q_without_asking(self):
        # The last of the class: the instance ends. A window with a local user asks whether to quit; this
        # configuration (AutoConnect) serves browser clients only, so no box may hold the quit up.
        wait_for(lambda: self.hub_calls("IceServers"), 240, "the session; log:\n" + self.read_log()[-3000:])
        windows = wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                                   str(self.process.pid)], capture_output=True,
                                                  text=True).stdout.split(), 60, "the viewer's window")
        subprocess.run(["xdotool", "windowfocus", "--sync", windows[0]], check=True, timeout=30)
        before = len(self.read_log())
        subprocess.run(["xdotool", "key", "ctrl+q"], check=True, timeout=30)
        wait_for(lambda: self.process.poll() is not None, 120,
                 "the instance to end at Ctrl+Q; log:\n" + self.read_log()[-3000:])
        self.assertEqual(self.process.returncode, 0, self.read_log()[-3000:])
        self.assertNotIn("MessageBox (", self.read_log()[before:])


class HubLostInstance(InstanceFixture):
    """The hub cuts the instance's socket off right after the session is made, as a service that restarts
    does: the instance connects again, for the same session, and serves its browser clients on the new
    connection."""
    STREAMING = {"QuitAfterDisconnect": False}
    STAND_IN = ["--drop-hub-after-ice"]

    def test_a_lost_hub_connection_is_made_again_for_the_same_session_and_serves_on(self):
        creates = wait_for(lambda: len(self.hub_calls("CreateSession")) >= 2 and self.hub_calls("CreateSession"),
                           240, "the session made again; log:\n" + self.read_log()[-3000:])
        first, again = (c["arguments"][0] for c in creates[:2])
        self.assertEqual(len(self.records("hub-dropped")), 1)
        self.assertEqual((first["streamingConnectionId"], first["reInit"]), (INSTANCE, False), first)
        self.assertEqual((again["streamingConnectionId"], again["reInit"]), (INSTANCE, True), again)
        self.assertEqual(len(self.records("hub-socket")), 2)
        wait_for(lambda: "The signalling hub is connected again" in self.read_log(), 120,
                 "the new connection in the log; log:\n" + self.read_log()[-3000:])
        self.assertIn("The signalling hub closed the connection", self.read_log())
        client = self.api_client()
        client.command("GetRenderStreamingInfo", 80)
        self.assertTrue(client.result_of(80)["ResultData"]["HasSignalingConnection"])
        # A browser's offer, pushed on the new connection, is answered there and the plant streams to it.
        self.open_browser()
        report = self.wait_for_the_plant_in_the_browser()
        self.assertEqual((report["width"], report["height"]), (1280, 720), report)
        self.assertIsNone(self.process.poll())


class BrowserClientFiles(InstanceFixture):
    """The file dialogs and text fields of a browser client in control, each test with a browser of its own.
    The instance's screen is clicked where the window, at its first size, shows the commands; the tests run
    in name order, the download first, before the opened PDF document changes the window. The plant's vessels
    link a text file of the model in their attributes."""
    STREAMING = {"QuitAfterDisconnect": False}
    NOTES = "Inspection notes of the vessels\nV-101: shell thickness checked\n"

    @classmethod
    def prepare_plant(cls):
        # A file of the model that the vessels' attributes link to.
        with open(os.path.join(cls.plant, "Data", "notes.txt"), "w") as notes:
            notes.write(cls.NOTES)
        with open(os.path.join(cls.plant, "Data", "links.txt"), "a") as links:
            links.write("Data/notes.txt|Type=Vessel|Vessel notes\n")

    def open_browser(self, query=""):
        self.query = query
        self.browser = super().open_browser(query)
        return self.browser

    def reports(self):
        """Those of the test's own browser."""
        return [r for r in super().reports() if r.get("query") == self.query]

    def received(self, kind):
        """The messages of a type the test's browser has received from the instance, by its latest report."""
        reports = [r for r in self.reports() if "received" in r]
        return [m["message"] for m in (reports[-1]["received"] if reports else []) if m["type"] == kind]

    def window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                               capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def browser_in_control(self, query):
        wait_for(lambda: self.hub_calls("IceServers"), 240, "the session; log:\n" + self.read_log()[-3000:])
        self.open_browser(query)
        # It asks once its channels are open and frames arrive (of the plant, or of a document in front).
        wait_for(lambda: any(r.get("asked") or r.get("touching") for r in self.reports()), 240,
                 lambda: "the browser to ask for control; its last report: %s; log:\n%s"
                 % (self.reports()[-1:], self.read_log()[-3000:]))
        return wait_for(self.window, 60, "the viewer's window")

    def test_a_file_dialog_of_a_browser_client_in_control_is_answered_by_its_upload(self):
        window = self.browser_in_control("?" + urllib.parse.urlencode({"upload": "plan.pdf:" + MINIMAL_PDF}))
        resized = self.read_log().count("New resolution: ")
        # The side menu's "Open PDF", as a user clicks it on the instance's screen.
        subprocess.run(["xdotool", "mousemove", "--window", window, "99", "338", "click", "1"], check=True)
        requests = wait_for(lambda: self.received("OpenFileRemoteMessage"), 120,
                            "the file request at the browser; its last report: %s; log:\n%s"
                            % (self.reports()[-1:], self.read_log()[-3000:]))
        self.assertEqual(requests[0]["Extensions"], [".pdf"])
        self.assertEqual(requests[0]["MaxFileSize"], 4000000)
        wait_for(lambda: "OnStreamingClientUpload" in self.read_log(), 120,
                 "the upload at the instance; log:\n" + self.read_log()[-3000:])
        self.assertNotIn("The uploaded file is refused", self.read_log())
        # The document opens in a tab of its own, which resizes the view; the upload was read as the client's
        # file, not looked for as a file of the model.
        wait_for(lambda: self.read_log().count("New resolution: ") > resized, 120,
                 "the document's tab; log:\n" + self.read_log()[-3000:])
        self.assertNotIn("relative path not allowed", self.read_log())

    def click(self, window, x, y):
        """A click on the instance's screen at a point of its window, as a user's."""
        subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], check=True)

    def export_panel(self):
        """The tools menu's export panel of the instance, once it shows."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid), "--name",
                                "^Export objects$"], capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def test_a_download_of_a_saved_file_reaches_the_browser_client_in_control(self):
        # The save goes to the browser only once the instance has given it control: the clicks wait for that.
        window = self.in_control("?download")
        # The tools menu's "Export objects"; once its panel shows, the whole plant as OBJ, saved. On a busy
        # machine the panel can come after a click meant for it.
        self.click(window, 334, 47)
        self.click(window, 363, 314)
        wait_for(self.export_panel, 120, lambda: "the export panel; log:\n" + self.read_log()[-3000:])
        self.click(window, 485, 385)
        self.click(window, 655, 413)
        # The question of the height axis, answered "No" once it shows.

        def downloaded():
            found = self.received("StreamingClientDownloadMessage")
            if len(found) < 2:
                self.click(window, 692, 450)
            return found if len(found) >= 2 else None

        downloads = wait_for(downloaded, 180, lambda: "the OBJ and MTL files at the browser; its last report: %s; "
                             "log:\n%s" % (self.reports()[-1:], self.read_log()[-3000:]))
        obj, mtl = downloads[0], downloads[1]
        self.assertTrue(obj["FileName"].endswith(".obj"), obj)
        self.assertEqual(mtl["FileName"], obj["FileName"][:-4] + ".mtl")
        for download in (obj, mtl):
            self.assertGreater(download["Length"], 0, download)
            self.assertEqual(download["decoded"], download["Length"], download)
        self.assertIn("mtllib ./" + mtl["FileName"], obj["head"])
        self.assertIn("newmtl ", mtl["head"])

    def test_a_link_to_a_file_of_the_model_clicked_in_the_attributes_reaches_the_browser_as_a_download(self):
        window = self.in_control("?download")
        client = self.api_client()
        client.command("Select", 1, [], Condition="Tag=V-101")
        self.assertEqual(client.result_of(1)["ErrorCode"], 0)
        # The rows go with the selection again, before the tests after this one touch the picture.
        self.addCleanup(lambda: (client.command("ClearSelection", 2), client.result_of(2)))
        # The attributes dock keeps its width at the window's right edge: its third link row, "Vessel notes",
        # is clicked, again until the panel has filled and the file has come; the clicks lie further apart
        # than a double click, which would copy the row rather than open it.
        width = int(re.search(r"Geometry: (\d+)x", subprocess.run(["xdotool", "getwindowgeometry", window],
                                                                  capture_output=True, text=True).stdout)[1])
        clicked = [0.0]

        def sent():
            found = [d for d in self.received("StreamingClientDownloadMessage") if d["FileName"] == "notes.txt"]
            if not found and time.monotonic() - clicked[0] > 5:
                self.click(window, width - 215, 134)
                clicked[0] = time.monotonic()
            return found

        notes = wait_for(sent, 120, "the linked file at the browser; its last report: %s; log:\n%s"
                         % (self.reports()[-1:], self.read_log()[-3000:]))[0]
        self.assertEqual(notes["Length"], len(self.NOTES), notes)
        self.assertEqual(base64.b64decode(notes["data"]).decode(), self.NOTES)
        self.assertEqual(notes["MimeType"], "text/plain", notes)
        # The file went to the browser; no program on the instance opened it.
        self.assertNotIn("No program could open the link", self.read_log())

    def in_control(self, query):
        """The browser of `query` once the instance has given it remote control; the test's browser before it
        has gone."""
        if getattr(self, "browser", None) is not None:
            self.browser.kill()
            self.browser.wait()
        granted = len(re.findall(r"remote control: (?:true|1)", self.read_log(), re.IGNORECASE))
        window = self.browser_in_control(query)
        wait_for(lambda: len(re.findall(r"remote control: (?:true|1)", self.read_log(), re.IGNORECASE)) > granted,
                 120, "remote control for the browser; log:\n" + self.read_log()[-3000:])
        return window

    def key(self, window, keys):
        """Keys pressed on the instance's screen, as a user's."""
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        subprocess.run(["xdotool", "key", "--window", window, keys], check=True)

    def test_a_project_saved_and_opened_by_a_browser_client_is_its_download_and_its_upload(self):
        window = self.in_control("?download")
        # Ctrl+S: the project goes to the browser as a download rather than into a dialog on the instance.
        self.key(window, "ctrl+s")
        project = wait_for(lambda: [d for d in self.received("StreamingClientDownloadMessage")
                                    if d["FileName"].endswith(".qzrf")], 180,
                           "the project file at the browser; its last report: %s; log:\n%s"
                           % (self.reports()[-1:], self.read_log()[-3000:]))[0]
        self.assertGreater(project["Length"], 0, project)
        self.assertEqual(project["decoded"], project["Length"], project)
        self.assertIsNotNone(project["data"], project)
        # Once the file went out, the instance says so (the browser may have it a moment before).
        wait_for(lambda: "The project %s was sent to the browser client" % project["FileName"] in self.read_log(), 60,
                 "the project's end at the instance; log:\n" + self.read_log()[-3000:])
        # Ctrl+O: the browser's upload is what is opened; a damaged file is refused by its name and cause,
        # the saved project is read.
        for name, content, refused in (("saved.qzrf", "base64:" + project["data"], False),
                                       ("damaged.qzrf", "no project at all", True)):
            with self.subTest(name):
                window = self.in_control("?" + urllib.parse.urlencode({"upload": name + ":" + content}))
                self.key(window, "ctrl+o")
                opened, failed = "The project %s of the browser client was opened" % name, name + " could not be opened: "
                wait_for(lambda: opened in self.read_log() or failed in self.read_log(), 120,
                         "%s opened or refused; log:\n%s" % (name, self.read_log()[-3000:]))
                self.assertEqual(failed in self.read_log(), refused, self.read_log()[-3000:])
                self.assertEqual(opened in self.read_log(), not refused, self.read_log()[-3000:])
                self.assertNotIn("relative path not allowed", self.read_log())

    def without_browsers(self):
        """Once the instance has seen every browser before go (it notices a browser's end only late)."""
        def gone():
            log = self.read_log()
            return len(re.findall(r"Connection \S+ ends: ", log)) >= log.count("Answering the offer of connection")
        wait_for(gone, 180, "the browsers before to go; log:\n" + self.read_log()[-3000:])

    def test_a_touch_on_a_text_field_tells_the_browser_where_the_field_is(self):
        wait_for(lambda: self.hub_calls("IceServers"), 240, "the session; log:\n" + self.read_log()[-3000:])
        window = wait_for(self.window, 60, "the viewer's window")
        # With no browser in control, the shortcut opens the instance's own dialog.
        self.without_browsers()
        # The project file dialog, with its text fields over the view, as the user's shortcut opens it.
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        subprocess.run(["xdotool", "key", "--window", window, "ctrl+o"], check=True)
        self.open_browser("?touch")

        def focused():
            return [m for m in self.received("UiFocusInfoMessage") if m["isInputField"]]

        field = wait_for(focused, 300, "a touch on a text field; the browser's last report: %s; log:\n%s"
                         % (self.reports()[-1:], self.read_log()[-3000:]))[0]
        report = wait_for(lambda: [r for r in self.reports() if r.get("touchedAt")], 60, "the touched point")[-1]
        # The touches before it, off every field, said that no field was meant.
        self.assertGreater(report["noField"], 0)
        # The field's rectangle, in the picture the browser sees, holds the point touched and lies in it.
        touched = report["touchedAt"]
        self.assertTrue(field["x"] <= touched["x"] <= field["x"] + field["width"], (touched, field))
        self.assertTrue(field["y"] <= touched["y"] <= field["y"] + field["height"], (touched, field))
        self.assertGreater(field["width"], 0, field)
        self.assertGreater(field["height"], 0, field)
        self.assertLessEqual(field["x"] + field["width"], report["width"] + 1, field)
        self.assertLessEqual(field["y"] + field["height"], report["height"] + 1, field)

class HeadlessStreamingInstance(InstanceFixture):
    """Without a window, as the program that starts instances starts them, ending after its last client."""
    OFFSCREEN = True
    STREAMING = {"QuitAfterDisconnect": True, "QuitAfterDisconnectDelay": 1000}

    def test_a_headless_instance_streams_the_plant_and_ends_after_its_last_client_has_gone(self):
        wait_for(lambda: self.hub_calls("IceServers"), 240, "the session; log:\n" + self.read_log()[-3000:])
        browser = self.open_browser()
        report = self.wait_for_the_plant_in_the_browser()
        self.assertEqual((report["width"], report["height"]), (1280, 720), report)
        self.assertIsNone(self.process.poll())
        browser.kill()
        browser.wait()
        wait_for(lambda: self.process.poll() is not None, 240,
                 "the instance to end after its client; log:\n" + self.read_log()[-3000:])
        self.assertEqual(self.process.returncode, 0, self.read_log()[-3000:])
        self.assertIn("Initiating shut down in 1000 milliseconds", self.read_log())


class HeadlessDrivenInstance(DrivenByClients, InstanceFixture):
    """Without a window: the command API answers on its port, and the browser in control drives the view.
    The quit command's test runs last (the tests run in name order)."""
    OFFSCREEN = True
    STREAMING = {"QuitAfterDisconnect": False}

    def test_zz_the_quit_command_is_answered_and_ends_the_instance(self):
        client = self.api_client()
        client.command("QuitApplication", 3)
        self.assertEqual(client.result_of(3)["ResultData"]["Accepted"], "true")
        wait_for(lambda: self.process.poll() is not None, 120,
                 "the instance to end; log:\n" + self.read_log()[-3000:])
        self.assertEqual(self.process.returncode, 0, self.read_log()[-3000:])


class HeadlessResizedInstance(InstanceFixture):
    """Without a window, ending after its last client, as the program that starts instances starts it."""
    OFFSCREEN = True
    STREAMING = {"QuitAfterDisconnect": True, "QuitAfterDisconnectDelay": 1000}

    def test_a_client_asking_for_a_new_resolution_connects_again_and_gets_its_picture_at_that_size(self):
        wait_for(lambda: self.hub_calls("IceServers"), 240, "the session; log:\n" + self.read_log()[-3000:])
        self.open_browser("?resize")

        def again():
            found = [r for r in self.reports() if r.get("connection") == 2 and r.get("decoded", 0) >= 30
                     and r.get("colours", 0) >= 8]
            return found[-1] if found else None

        report = wait_for(again, 300, "frames on the connection after the new resolution; the browser's last "
                          "reports: %s; log:\n%s" % (self.reports()[-3:], self.read_log()[-3000:]))
        self.assertEqual((report["width"], report["height"]), (1024, 640), report)
        self.assertIn("Re-initializing with new resolution: width = 1024 / height = 640", self.read_log())
        # The headless screen took the size, as a window does.
        self.assertIn("The picture is now 1024 x 640", self.read_log())
        # The connection the instance ended to start again was not its last client going.
        self.assertIsNone(self.process.poll(), self.read_log()[-3000:])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:], verbosity=2)
