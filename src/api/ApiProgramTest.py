"""The command API of the running qzrviewer, driven as another program drives it: a client of its own on
plain sockets (socket, struct, json), nothing of the viewer's code.

Run with QZRVIEWER naming the program and QZR_MAKE_SAMPLE the sample package writer, on an X display.
"""

import base64
import fcntl
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

VIEWER = os.environ.get("QZRVIEWER", "qzrviewer")
IDENTIFIER = b"QZRAPI1\n"


def frame(payload):
    if isinstance(payload, dict):
        payload = json.dumps(payload).encode("utf-8")
    return struct.pack(">i", len(payload)) + payload


class Client:
    """One connection: sends framed messages, reads framed results."""

    def __init__(self, port, identify=True):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=60)
        self.buffer = b""
        if identify:
            self.sock.sendall(IDENTIFIER)

    def close(self):
        self.sock.close()

    def send(self, message):
        self.sock.sendall(frame(message))

    def command(self, name, request_id, parameters=(), **members):
        message = {"Command": name, "RequestId": request_id, "CommandParameters": list(parameters)}
        message.update(members)
        self.send(message)

    def _read(self, count):
        while len(self.buffer) < count:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError("the viewer closed the connection")
            self.buffer += chunk
        data, self.buffer = self.buffer[:count], self.buffer[count:]
        return data

    def result(self):
        (length,) = struct.unpack(">i", self._read(4))
        return json.loads(self._read(length).decode("utf-8"))

    def result_of(self, request_id):
        """The next result with this request identifier; results of others are kept for later."""
        while True:
            result = self.result()
            if result["RequestId"] == request_id:
                return result

    def closed(self):
        try:
            return self.sock.recv(1) == b""
        except ConnectionResetError:
            return True


class RunningViewer(unittest.TestCase):
    """One viewer with the sample plant for the whole group, and its port from the shared registry."""

    open_plant = True

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="qzrviewer-api-")
        runtime = os.path.join(cls.folder, "runtime")
        os.mkdir(runtime, 0o700)
        cls.plant = os.path.join(cls.folder, "plant")
        subprocess.run([os.environ["QZR_MAKE_SAMPLE"], cls.plant], check=True, capture_output=True, timeout=300)
        cls.prepare_plant()
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            cls.port = probe.getsockname()[1]
        cls.log = os.path.join(cls.folder, "viewer.err")
        cls.errors = open(cls.log, "w")
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", HOME=cls.folder, XDG_RUNTIME_DIR=runtime,
                           XDG_CONFIG_HOME=os.path.join(cls.folder, "config"),
                           XDG_DATA_HOME=os.path.join(cls.folder, "data"))
        cls.environment = environment
        model = ["--model", cls.plant] if cls.open_plant else []
        cls.process = subprocess.Popen([VIEWER, *model, "--apitcpport", str(cls.port)],
                                       env=environment, stdout=subprocess.DEVNULL, stderr=cls.errors)
        cls.runtime = runtime
        cls.registry = os.path.join(runtime, "Skelvane", "PortRegistry")
        deadline = time.time() + 120
        while time.time() < deadline:
            try:
                with open(cls.registry) as registry:
                    if cls.port in json.load(registry):
                        break
            except (OSError, ValueError):
                pass
            time.sleep(0.2)
        else:
            raise AssertionError("the port %d is not in the registry; log:\n%s" % (cls.port, open(cls.log).read()))

    @classmethod
    def tearDownClass(cls):
        if cls.process.poll() is not None:
            sys.stderr.write("the viewer ended with %s; its log ends:\n%s\n" %
                             (cls.process.returncode, open(cls.log).read()[-4000:]))
        cls.process.kill()
        cls.process.wait()
        cls.errors.close()
        shutil.rmtree(cls.folder, True)

    @classmethod
    def prepare_plant(cls):
        """What a group adds to the sample plant before the viewer opens it."""

    def setUp(self):
        self.assertIsNone(self.process.poll(), open(self.log).read()[-4000:])

    def client(self, **kwargs):
        client = Client(self.port, **kwargs)
        self.addCleanup(client.close)
        return client

    def view(self, client, request_id):
        client.command("GetCameraView", request_id)
        result = client.result_of(request_id)
        self.assertEqual((result["ErrorCode"], result["ErrorMessage"]), (0, "OK"), result)
        return result["ResultData"]["CameraView"]


class Tcp(RunningViewer):
    def test_a_command_is_answered_with_its_request_id(self):
        view = self.view(self.client(), 17)
        self.assertEqual(sorted(view), ["Position", "Rotation"])
        self.assertEqual(sorted(view["Position"]), ["X", "Y", "Z"])

    def test_a_view_that_is_set_is_read_back(self):
        client = self.client()
        client.command("SetCameraView", 1, ["12.5", "-3", "40", "0", "-20", "45"])
        self.assertEqual(client.result_of(1)["ErrorCode"], 0)
        # The camera controller may move the camera on by itself only when asked; read it until it rests.
        position = self.view(client, 2)["Position"]
        for axis, value in zip("XYZ", (12.5, -3, 40)):
            self.assertAlmostEqual(position[axis], value, places=2)

    def test_several_clients_at_once_get_their_own_results(self):
        errors = []

        def run(number):
            try:
                client = Client(self.port)
                ids = [number * 1000 + i for i in range(15)]
                for request_id in ids:
                    client.command("GetCameraView", request_id)
                got = [client.result() for _ in ids]
                client.close()
                if sorted(r["RequestId"] for r in got) != ids or any(r["ErrorCode"] != 0 for r in got):
                    errors.append((number, got))
            except Exception as error:  # noqa: BLE001 - reported below
                errors.append((number, repr(error)))

        threads = [threading.Thread(target=run, args=(n,)) for n in range(1, 9)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(180)
        self.assertEqual(errors, [])

    def test_hostile_frames_are_answered_and_the_messages_around_them_still_run(self):
        client = self.client()
        client.command("GetCameraView", 1)
        # Longer than any message: refused, its bytes skipped as they come, the stream goes on.
        client.sock.sendall(struct.pack(">i", 17 * 1024 * 1024) + b" " * (17 * 1024 * 1024))
        client.send(b'{"Command": "GetCameraView", "RequestId": 2, "Model": "\xc3\x28"}')
        client.send(b'{"Command": "GetCameraView", "RequestId": 3,')
        client.send({"Command": "Selekt", "RequestId": 4, "CommandParameters": []})
        client.command("GetCameraView", 5)
        # Parse failures are answered by the network thread, commands by the frames: they may interleave.
        results = [client.result() for _ in range(6)]
        by_id = {}
        for r in results:
            by_id.setdefault(r["RequestId"], []).append(r)
        self.assertEqual(sorted(by_id), [-1, 1, 4, 5])
        self.assertEqual([r["ErrorCode"] for r in by_id[1] + by_id[5]], [0, 0])
        self.assertEqual([r["ErrorCode"] for r in by_id[-1]], [3, 3, 3])
        self.assertIn("longer than the limit", by_id[-1][0]["ErrorMessage"])
        self.assertIn("UTF-8", by_id[-1][1]["ErrorMessage"])
        self.assertIn("JSON", by_id[-1][2]["ErrorMessage"])
        self.assertEqual((by_id[4][0]["ErrorCode"], by_id[4][0]["ErrorMessage"]), (3, "Can't parse API-Command: Selekt"))
        # A negative length cannot be read past: one error, then the connection ends.
        client.sock.sendall(struct.pack(">i", -5))
        result = client.result()
        self.assertEqual(result["ErrorCode"], 3)
        self.assertIn("negative", result["ErrorMessage"])
        self.assertTrue(client.closed())
        # Nobody else noticed.
        self.view(self.client(), 6)

    def test_a_client_without_the_identifier_is_let_go_without_an_answer(self):
        client = self.client(identify=False)
        client.sock.sendall(b"GET / HTTP/1.1\r\n\r\n")
        self.assertTrue(client.closed())

    def test_a_stalled_client_holds_up_no_one_else(self):
        stalled = self.client()
        # Half a frame, then nothing; and results it never reads.
        for request_id in range(100, 140):
            stalled.command("GetCameraView", request_id)
        stalled.sock.sendall(struct.pack(">i", 1000) + b'{"Command"')
        other = self.client()
        started = time.time()
        for request_id in range(20):
            self.view(other, request_id)
        print("20 round trips beside a stalled client: %.2f s" % (time.time() - started))

    def test_a_message_that_says_it_comes_from_a_link_may_only_look(self):
        client = self.client()
        client.command("QuitApplication", 9, Source=3)
        result = client.result_of(9)
        self.assertEqual(result["ErrorCode"], 5)
        self.assertEqual(result["ErrorMessage"],
                         "Command QuitApplication is not allowed from links, QR codes or the command file")
        time.sleep(0.5)
        self.assertIsNone(self.process.poll())

    def _write_registry(self, ports):
        """As another instance writes the registry: exclusively, the whole list anew."""
        with open(self.registry, "r+") as registry:
            fcntl.flock(registry, fcntl.LOCK_EX)
            registry.seek(0)
            registry.truncate()
            registry.write(json.dumps(ports, indent="\t"))

    def _registry_lists(self, port):
        try:
            with open(self.registry) as registry:
                return port in json.load(registry)
        except (OSError, ValueError):
            return False

    def test_a_port_the_registry_loses_is_entered_again(self):
        # Another instance found the registry unreadable and wrote its own port alone.
        self._write_registry([12345])
        deadline = time.time() + 60
        while not (self._registry_lists(self.port) and self._registry_lists(12345)):
            self.assertLess(time.time(), deadline, "the port was not entered again")
            time.sleep(0.1)
        self._write_registry([self.port])
        client = self.client()
        client.command("GetCameraView", 31)
        self.assertEqual(client.result_of(31)["ErrorCode"], 0)


def screen_pixels():
    """The whole X display as (width, height, RGB bytes), grabbed by ImageMagick."""
    shot = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], capture_output=True, check=True, timeout=60).stdout
    fields = []
    position = 0
    while len(fields) < 4:  # P6, width, height, maximum
        while shot[position:position + 1].isspace():
            position += 1
        end = position
        while not shot[end:end + 1].isspace():
            end += 1
        fields.append(shot[position:end])
        position = end
    return int(fields[1]), int(fields[2]), shot[position + 1:]


def count_pixels(test):
    _, _, data = screen_pixels()
    return sum(1 for i in range(0, len(data) - 2, 3 * 7) if test(data[i], data[i + 1], data[i + 2]))


def white(r, g, b):
    return r == g == b == 255


def count_pixels_where(test, left, top, right, bottom):
    """The pixels of a colour inside a rectangle of the display."""
    width, _, data = screen_pixels()
    return sum(1 for y in range(top, bottom, 3) for x in range(left, right, 3)
               if test(*data[(y * width + x) * 3:(y * width + x) * 3 + 3]))


def magenta(r, g, b):
    return r > 120 and b > 120 and g < 60 and abs(r - b) < 40


class Commands(RunningViewer):
    """The commands of the API, each table sent as requests and checked by their answers and their effect."""

    def run_table(self, client, rows):
        for number, (name, parameters, condition, code, message, data) in enumerate(rows, 1):
            members = {"Condition": condition} if condition else {}
            client.command(name, number, parameters, **members)
            result = client.result_of(number)
            if message is None:  # the reader's own words
                self.assertEqual(result["ErrorCode"], code, (name, parameters, result))
            else:
                self.assertEqual((result["ErrorCode"], result["ErrorMessage"]), (code, message),
                                 (name, parameters))
            if data is not None:
                self.assertEqual(result.get("ResultData"), data, (name, parameters))

    def wait_for(self, condition, what, deadline=60):
        end = time.time() + deadline
        while time.time() < end:
            if condition():
                return
            time.sleep(0.3)
        if os.environ.get("QZR_SHOT"):
            subprocess.run(["import", "-window", "root", os.environ["QZR_SHOT"]])
        self.fail(what)

    def data_of(self, client, request_id, name, parameters=(), **members):
        """The result data of a command that must succeed."""
        client.command(name, request_id, list(parameters), **members)
        result = client.result_of(request_id)
        self.assertEqual((result["ErrorCode"], result["ErrorMessage"]), (0, "OK"), (name, result))
        return result.get("ResultData")

    def test_object_queries_report_the_model_selection_attributes_colours_and_bounds(self):
        client = self.client()
        vessel, separator = "Tag=V-101", "Tag=V-102"
        (uid,) = self.data_of(client, 1, "GetObjects", Condition=vessel)["Objects"]
        self.assertRegex(uid, "^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
        (other,) = self.data_of(client, 2, "GetObjects", Condition=separator)["Objects"]
        vessels = self.data_of(client, 3, "GetObjects", Condition="Type=Vessel")["Objects"]
        self.assertEqual((len(vessels), uid in vessels, other in vessels), (4, True, True), vessels)
        (info,) = self.data_of(client, 4, "GetModelInfo")["ModelInfo"]
        self.assertEqual(info["AvailableAspects"], ["Piping", "Equipment", "Structure"])
        self.assertLessEqual({"Name", "Tag", "Type", "Service"}, set(info["AvailableAttributes"]), info)
        self.assertEqual(os.path.realpath(info["URI"]), os.path.realpath(self.plant), info)
        # Names are matched ignoring case and reported in the model's spelling; the selection as selected.
        self.run_table(client, [
            ("ClearSelection", [], None, 0, "OK", None),
            ("GetSelectedObjects", [], None, 0, "OK", {"SelectedObjects": []}),
            ("Select", [], vessel, 0, "OK", None),
            ("GetSelectedObjects", [], None, 0, "OK", {"SelectedObjects": [uid]}),
            ("Select", ["true"], separator, 0, "OK", None),
            ("GetSelectedObjects", [], None, 0, "OK", {"SelectedObjects": sorted([uid, other])}),
            ("ClearSelection", [], None, 0, "OK", None),
            ("GetObjectsAttributes", ["tag", "SERVICE", "Tag"], vessel, 0, "OK",
             {"ObjectsAttributes": {uid: {"Tag": "V-101", "Service": "Feed drum"}}}),
            ("GetObjectsAttributes", ["Tag", "Colour"], vessel, 1, "Unknown attribute 'Colour'", None),
            ("GetObjectsAttributes", [], "Tag=NO-SUCH", 6, "No elements hit by query", None),
            ("GetObjectsColors", [], "Tag=NO-SUCH", 6, "No elements hit by query", None),
            ("GetObjectsBoundingBox", [], "Tag=NO-SUCH", 6, "No elements hit by query", None),
        ])
        everything = self.data_of(client, 10, "GetObjectsAttributes", Condition=vessel)["ObjectsAttributes"][uid]
        self.assertLessEqual({"Name", "Tag", "Type", "Service"}, set(everything), everything)
        self.assertEqual((everything["Type"], everything["Service"]), ("Vessel", "Feed drum"))
        # The fill colour shows under every aspect of "Current"; the model's own colours under "Default".
        self.run_table(client, [("Color", ["FF00FF"], vessel, 0, "OK", None)])
        colours = self.data_of(client, 11, "GetObjectsColors", Condition=vessel)["ObjectsColors"][uid]
        self.assertEqual(list(colours["Default"]), ["Equipment"], colours)
        self.assertRegex(colours["Default"]["Equipment"], "^#[0-9A-F]{8}$")
        self.assertNotEqual(colours["Default"]["Equipment"], "#FF00FFFF")
        self.assertEqual(colours["Current"], {"Equipment": "#FF00FFFF"}, colours)
        self.run_table(client, [("ClearColor", [], vessel, 0, "OK", None)])
        cleared = self.data_of(client, 12, "GetObjectsColors", Condition=vessel)["ObjectsColors"][uid]
        self.assertEqual(cleared, {"Current": colours["Default"], "Default": colours["Default"]})
        # The vessel stands on the ground at (30, 2) with a diameter of 2.4; its nozzles reach further out.
        box = self.data_of(client, 13, "GetObjectsBoundingBox", Condition=vessel)["ObjectsBoundingBox"][uid]
        for axis in "XYZ":
            self.assertEqual((box["Low" + axis], box["High" + axis]), (box["Min"][axis], box["Max"][axis]), box)
        self.assertLess(box["Min"]["X"], 28.81)
        self.assertGreater(box["Max"]["X"], 31.19)
        self.assertLess(abs(box["Min"]["Z"]), 0.01, box)
        self.assertGreater(box["Max"]["Z"], 10.5)
        self.assertLess(abs(box["Center"]["X"] - 30), 0.3, box)

    def test_snap_information_reports_the_points_edges_and_circles_of_an_object(self):
        client = self.client()
        vessel = "Tag=V-101"
        (uid,) = self.data_of(client, 1, "GetObjects", Condition=vessel)["Objects"]
        snap = self.data_of(client, 2, "GetObjectsSnapInfo", Condition=vessel)["ObjectsSnapInfo"]
        self.assertEqual(list(snap), [uid])
        geometry = snap[uid]
        self.assertLessEqual(set(geometry), {"Points", "Edges", "Circles"})
        self.assertTrue(geometry, "no snapping geometry for the vessel")
        # The shell's rims lie in horizontal planes round the vessel's axis, with its radius.
        rims = [c for c in geometry.get("Circles", []) if abs(abs(c["Normal"]["Z"]) - 1) < 1e-4 and
                abs(c["Center"]["X"] - 30) < 1e-3 and abs(c["Center"]["Y"] - 2) < 1e-3]
        self.assertTrue(any(abs(c["Radius"] - 1.2) < 1e-3 for c in rims), geometry.get("Circles"))
        for point in geometry.get("Points", []) + [p for edge in geometry.get("Edges", []) for p in edge]:
            self.assertTrue(all(box_low - 1 <= point[a] <= box_high + 1 for a, box_low, box_high in
                                (("X", 27, 33), ("Y", -1, 5), ("Z", 0, 14))), point)
        self.run_table(client, [("GetObjectsSnapInfo", [], "Tag=NO-SUCH", 6, "No elements hit by query", None)])
        client.command("GetObjectsSnapInfo", 3, [], Condition=vessel, Target=10)
        self.assertEqual(client.result_of(3)["ErrorCode"], 5)

    def test_files_load_from_inside_the_models_folder_only(self):
        client = self.client()
        outside = os.path.join(self.folder, "outside.json")
        config = {"ConfigVersion": 4,
                  "CurrentViewSettings": [{"Name": "Default View", "ActiveAspects": ["Piping"]}]}
        for path in (outside, os.path.join(self.plant, "piping-only.json")):
            with open(path, "w") as out:
                json.dump(config, out)
        os.symlink(outside, os.path.join(self.plant, "linked.json"))
        with open(os.path.join(self.plant, "not-a-container.bin"), "wb") as out:
            out.write(b"not a container")
        self.addCleanup(self.data_of, client, 99, "SetVisibleAspects", ["Piping", "Equipment", "Structure"])
        refused = "The address '%s' cannot be loaded: "
        all_aspects = {"VisibleAspects": ["Piping", "Equipment", "Structure"]}
        self.run_table(client, [
            # Outside the model's folder, by name, by climbing out or through a link: nothing is read.
            ("LoadConfigFile", [outside], None, 1, refused % outside + "it leaves the model's folder", None),
            ("LoadConfigFile", ["../outside.json"], None, 1,
             refused % "../outside.json" + "it leaves the model's folder", None),
            ("LoadConfigFile", ["linked.json"], None, 1, refused % "linked.json" + "it leaves the model's folder",
             None),
            ("LoadFile", ["https://elsewhere.example/x.qzr"], None, 1,
             refused % "https://elsewhere.example/x.qzr" + "it is not on the model's server", None),
            ("LoadPackageFile", ["/etc/passwd"], None, 1, refused % "/etc/passwd" + "it leaves the model's folder",
             None),
            ("LoadColorFile", ["../outside.json"], None, 1,
             refused % "../outside.json" + "it leaves the model's folder", None),
            ("LoadConfigFile", ["missing.json"], None, 1, refused % "missing.json" + "the file cannot be found",
             None),
            ("GetVisibleAspects", [], None, 0, "OK", all_aspects),
            ("LoadConfigFile", ["piping-only.json", "Replace"], None, 1, "Unknown option 'Replace'", None),
            ("ProcessFile", [], None, 1,
             "content could not be extracted - Either of the parameters has to be set", None),
            ("LoadFile", ["not-a-container.bin"], None, 1, None, None),
            ("ClearLinks", [], None, 0, "OK", {}),
            ("GetVisibleAspects", [], None, 0, "OK", all_aspects),
            # Inside it, the configuration's view puts its aspects in force.
            ("LoadConfigFile", ["piping-only.json", "merge"], None, 0, "OK", {}),
            ("GetVisibleAspects", [], None, 0, "OK", {"VisibleAspects": ["Piping"]}),
            # The colour and link loaders take the checked file as a name inside the package.
            ("LoadColorFile", [os.path.join(self.plant, "piping-only.json")], None, 0, "OK", {}),
            ("LoadLinkFile", ["piping-only.json"], None, 0, "OK", {}),
        ])
        with open(self.log) as log:
            self.assertNotIn("its address leaves the package", log.read())

    def test_a_query_that_finds_nothing_falls_back_to_the_search(self):
        client = self.client()
        config = os.path.join(self.folder, "config")

        def searched(text):
            """Whether the search panel's history, which it saves after every search, holds the text."""
            for folder, _, names in os.walk(config):
                for name in names:
                    with open(os.path.join(folder, name), "rb") as saved:
                        if text.encode() in saved.read():
                            return True
            return False

        self.run_table(client, [
            # The vessel is found: its text goes into the search field, and no search starts.
            ("SearchFallback", [], "Tag=V-101", 0, "OK", {}),
            ("SearchFallback", [], "Tag=NO-SUCH-TAG&Type=NO-SUCH-TYPE", 0, "OK", {}),
        ])
        self.wait_for(lambda: searched("NO-SUCH-TAG&NO-SUCH-TYPE"), "the search did not start")
        self.assertFalse(searched("V-101"))
        client.command("SearchFallback", 3, [], Condition="Tag=NOTHING-1&Tag=NOTHING-2", ConditionCombineMode="or")
        self.assertEqual(client.result_of(3)["ErrorCode"], 0)
        self.wait_for(lambda: searched("NOTHING-1|NOTHING-2"), "the search of alternatives did not start")

    def test_camera_views_are_set_read_and_reset(self):
        client = self.client()

        def near(view, position, rotation):
            turned = [(view["Rotation"][a] - r + 180) % 360 - 180 for a, r in zip("XYZ", rotation)]
            return all(abs(view["Position"][a] - p) < 0.01 for a, p in zip("XYZ", position)) and \
                all(abs(t) < 0.05 for t in turned)

        def rests(request_id):
            """The view once the camera stays where it is."""
            views = [self.view(client, request_id)]
            end = time.time() + 60
            while time.time() < end:
                time.sleep(0.3)
                views.append(self.view(client, request_id))
                if near(views[-1], [views[-2]["Position"][a] for a in "XYZ"],
                        [views[-2]["Rotation"][a] for a in "XYZ"]):
                    return views[-1]
            self.fail("the camera does not come to rest: %s" % views[-3:])

        self.run_table(client, [("ResetView", [], None, 0, "OK", None)])
        home = rests(1)
        # Position, then rotation or target; the view read back, rotations within a whole turn.
        rows = [
            ("SetCameraView", ["12.5", "-3", "40", "0", "0", "90"], (12.5, -3, 40), (0, 0, 90)),
            ("SetCameraView", ["1", "2", "3", "0", "-20", "45"], (1, 2, 3), (0, -20, 45)),
            ("SetCameraViewLookAtTarget", ["0", "0", "10", "10", "0", "10"], (0, 0, 10), (0, 0, 0)),
            ("SetCameraViewLookAtTarget", ["5", "-2", "10", "5", "8", "10"], (5, -2, 10), (0, 0, 90)),
        ]
        for number, (name, parameters, position, rotation) in enumerate(rows, 10):
            self.run_table(client, [(name, parameters, None, 0, "OK", None)])
            view = self.view(client, number)
            self.assertTrue(near(view, position, rotation), (name, parameters, view))
        # ResetView undoes colours, hiding and aspects as well as the camera.
        self.run_table(client, [
            ("Color", ["FF00FF"], "Tag=V-101", 0, "OK", None),
            ("ShowOnly", [], "Tag=V-102", 0, "OK", None),
            ("SetVisibleAspects", ["Piping"], None, 0, "OK", None),
            ("Highlight", [], "Tag=V-102", 0, "OK", None),
            ("ResetView", [], None, 0, "OK", None),
            ("GetVisibleAspects", [], None, 0, "OK", {"VisibleAspects": ["Piping", "Equipment", "Structure"]}),
        ])
        again = rests(20)
        self.assertTrue(near(again, [home["Position"][a] for a in "XYZ"], [home["Rotation"][a] for a in "XYZ"]),
                        (home, again))
        self.run_table(client, [("Fit", [], "Tag=V-101", 0, "OK", None)])
        self.wait_for(lambda: count_pixels(magenta) == 0, "the fill colour outlived ResetView")
        self.run_table(client, [("Color", ["FF00FF"], "Tag=V-101", 0, "OK", None)])
        self.wait_for(lambda: count_pixels(magenta) > 500, "V-101 stayed hidden after ResetView")
        self.run_table(client, [("ResetView", [], None, 0, "OK", None)])

    def test_clipping_cuts_the_view_and_is_read_back(self):
        client = self.client()
        none = {"Clipping": {"Mode": "None"}}
        self.run_table(client, [
            ("GetClippingInfo", [], None, 0, "OK", none),
            ("ClearClipping", [], None, 0, "OK", None),
            ("ClearClipping", [], None, 0, "OK", None),
            ("SorviClip", ["1"], "Tag=NO-SUCH", 6, "No elements hit by query", None),
            ("SetClippingPlane", ["0.5", "2000"], None, 0, "OK", None),
            ("Color", ["FF00FF"], "Tag=V-101", 0, "OK", None),
            ("Fit", [], "Tag=V-101", 0, "OK", None),
        ])
        self.wait_for(lambda: count_pixels(magenta) > 500, "the vessel is not in view")
        # A box around the separator beside it: the vessel is cut away.
        self.run_table(client, [("VolumeClipByCoordinates", ["27", "7", "-1", "33", "13", "12"], None, 0, "OK", None)])
        client.command("GetClippingInfo", 5)
        clipping = client.result_of(5)["ResultData"]["Clipping"]
        self.assertEqual((clipping["Mode"], len(clipping["Bounds"])), ("Volume", 1), clipping)
        box = clipping["Bounds"][0]
        for corner, values in (("Min", (27, 7, -1)), ("Max", (33, 13, 12)), ("Center", (30, 10, 5.5))):
            for axis, value in zip("XYZ", values):
                self.assertAlmostEqual(box[corner][axis], value, places=3, msg=(corner, box))
        self.run_table(client, [("Fit", [], "Tag=V-101", 0, "OK", None)])
        self.wait_for(lambda: count_pixels(magenta) == 0, "the vessel shows outside the clipping box")
        # Clipped to the vessel itself, it shows again.
        self.run_table(client, [
            ("SorviClip", ["0.5"], "Tag=V-101", 0, "OK", None),
            ("GetClippingInfo", [], None, 0, "OK", {"Clipping": {"Mode": "Sorvi"}}),
        ])
        self.wait_for(lambda: count_pixels(magenta) > 500, "the vessel is cut away by its own clipping")
        self.run_table(client, [
            ("VolumeClip", ["0.5"], "Tag=V-101", 0, "OK", None),
            ("GetClippingInfo", [], None, 0, "OK", None),
        ])
        client.command("GetClippingInfo", 6)
        clipping = client.result_of(6)["ResultData"]["Clipping"]
        self.assertEqual(clipping["Mode"], "Volume")
        box = clipping["Bounds"][0]
        self.assertTrue(box["Min"]["X"] < 30 < box["Max"]["X"] and box["Min"]["Y"] < 2 < box["Max"]["Y"], box)
        self.wait_for(lambda: count_pixels(magenta) > 500, "the vessel is cut away by its volume clipping")
        self.run_table(client, [
            ("ClearClipping", [], None, 0, "OK", None),
            ("GetClippingInfo", [], None, 0, "OK", none),
            ("ResetView", [], None, 0, "OK", None),
        ])

    def test_selection_highlight_colour_and_visibility(self):
        client = self.client()
        all_aspects = {"VisibleAspects": ["Piping", "Equipment", "Structure"]}
        vessel = "Tag=V-101"
        self.run_table(client, [
            ("GetVisibleAspects", [], None, 0, "OK", all_aspects),
            ("SetVisibleAspects", ["structure", "PIPING"], None, 0, "OK", None),
            ("GetVisibleAspects", [], None, 0, "OK", {"VisibleAspects": ["Piping", "Structure"]}),
            ("SetVisibleAspects", ["Equipment", "Wiring"], None, 1, "Unknown attribute 'Wiring'", None),
            ("GetVisibleAspects", [], None, 0, "OK", {"VisibleAspects": ["Piping", "Structure"]}),
            ("SetVisibleAspects", [], None, 0, "OK", None),
            ("GetVisibleAspects", [], None, 0, "OK", {"VisibleAspects": []}),
            ("SetVisibleAspects", ["Piping", "Equipment", "Structure"], None, 0, "OK", None),
            ("GetVisibleAspects", [], None, 0, "OK", all_aspects),
            ("Select", [], vessel, 0, "OK", None),
            ("Select", ["true"], "Tag=V-102", 0, "OK", None),
            ("ClearSelection", [], None, 0, "OK", None),
            ("Highlight", [], "Tag=NO-SUCH", 6, "No elements hit by query", None),
            ("Highlight", [], vessel, 0, "OK", None),
            ("ClearHighlight", [], None, 0, "OK", None),
            ("ClearColor", [], vessel, 0, "OK", None),
            ("Fit", [], vessel, 0, "OK", None),
        ])
        client.command("Highlight", 50, [], Condition=vessel, Target=10)
        self.assertEqual(client.result_of(50)["ErrorCode"], 5)
        # The vessel fills the view; coloured, it shows in magenta on the screen, and not once it is cleared,
        # hidden or left out of ShowOnly.
        self.wait_for(lambda: count_pixels(magenta) == 0, "magenta on the screen before any colour")
        steps = [
            ("Color", ["FF00FF"], vessel, True),
            ("SetVisibility", ["false"], vessel, False),
            ("SetVisibility", ["true"], vessel, True),
            ("ShowOnly", [], "Tag=V-102", False),
            ("ShowOnly", [], vessel, True),
            ("ClearColor", [], vessel, False),
        ]
        for number, (name, parameters, condition, shown) in enumerate(steps, 60):
            client.command(name, number, parameters, Condition=condition)
            result = client.result_of(number)
            self.assertEqual((result["ErrorCode"], result["ErrorMessage"]), (0, "OK"), name)
            if shown:
                self.wait_for(lambda: count_pixels(magenta) > 500, "no magenta after %s %s" % (name, parameters))
            else:
                self.wait_for(lambda: count_pixels(magenta) == 0, "magenta after %s %s" % (name, parameters))


    def test_sheet_batches_report_open_colour_and_fit_the_drawings(self):
        client = self.client()
        vessel = "Tag=V-101"
        sheet = "Process unit\\PID-100"

        def drawings(request_id):
            client.command("GetSorviPidDrawings", request_id, Condition=vessel, Target=10)
            result = client.result_of(request_id)
            self.assertEqual(result["ErrorCode"], 0, result)
            return result["ResultData"]["GetSorviPidDrawings"]

        current = {"SorviPidDrawingFilter": ["QZRCurrent"]}
        # Code, message and result data of each request on the sheets; none shows yet.
        rows = [
            ("GetSorviPidDrawings", [], vessel, {}, 0, "OK", {"GetSorviPidDrawings": {sheet: {
                "Identifier": "Process%20unit%5CPID-100", "IsOpen": False, "IsFocused": False}}}),
            ("GetSorviPidDrawings", [], "Tag=NO-SUCH", {}, 6, "No elements hit by query", None),
            ("Select", [], vessel, current, 6, "No elements hit by query", None),
            ("ClearSelection", [], None, current, 0, "OK", {}),
            ("Highlight", [], vessel, {}, 5, "Command not supported for SorviPid", None),
            ("SorviPidDrawingFilter", ["A", "B"], None, {}, 0, "OK", {}),
            ("OpenSorviPidDrawings", [], vessel, {}, 0, "OK", {}),
        ]
        for number, (name, parameters, condition, extra, code, message, data) in enumerate(rows, 1):
            members = {"Condition": condition} if condition else {}
            if extra:
                members["AdditionalParameters"] = extra
            client.command(name, number, parameters, Target=10, **members)
            result = client.result_of(number)
            self.assertEqual((result["ErrorCode"], result["ErrorMessage"]), (code, message), (name, extra))
            if data is not None:
                self.assertEqual(result.get("ResultData"), data, (name, extra))
        self.wait_for(lambda: drawings(20)[sheet]["IsFocused"], "the vessel's sheet does not open")
        self.assertTrue(drawings(21)[sheet]["IsOpen"])
        # Nothing selected on the sheet, whatever came before.
        client.command("ClearSelection", 22, Target=10)
        self.assertEqual(client.result_of(22)["ErrorCode"], 0)
        # The shown sheet's vessel in magenta, then zoomed to: it fills far more of the screen.
        steps = [
            ("Color", ["FF00FF"], current, lambda count: count > 20),
            ("Fit", [], current, lambda count: count > 3 * before[0]),
            ("Select", ["true"], current, None),
            ("ClearColor", [], {}, lambda count: count == 0),
        ]
        before = [0]
        for number, (name, parameters, extra, shows) in enumerate(steps, 30):
            client.command(name, number, parameters, Condition=vessel, Target=10, AdditionalParameters=extra)
            result = client.result_of(number)
            self.assertEqual((result["ErrorCode"], result["ErrorMessage"]), (0, "OK"), name)
            if shows is not None:
                self.wait_for(lambda: shows(count_pixels(magenta)), "the sheet after %s" % name)
            before[0] = count_pixels(magenta)
        self.run_table(client, [("ResetView", [], None, 0, "OK", None)])


    def test_events_reach_the_channel_that_registered_them(self):
        client = self.client()
        guid = re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")

        def finished():
            client.command("GetLifeCycleState", 1)
            return client.result_of(1)["ResultData"]["LifeCycleState"]["ModelFinishedLoading"] > 0

        self.wait_for(finished, "the model's loading never ends")
        # Custom attribute states load as the tests before change the custom attributes.
        client.command("GetLifeCycleState", 2)
        states = client.result_of(2)["ResultData"]["LifeCycleState"]["CustomAttributesFinishedLoading"]
        self.run_table(client, [
            ("GetLifeCycleState", [], None, 0, "OK", {"LifeCycleState": {
                "WaitingForModelSelection": 1, "ModelLoadingStarted": 1, "ModelFinishedLoading": 1,
                "CustomAttributesFinishedLoading": states}}),
            ("AddEventCallback", ["selectionchanged", "900"], None, 0, "OK", None),
            ("AddEventCallback", ["PointerClicked", "900"], None, 1,
             "The RequestId '900' is already in use by another event callback", None),
            ("AddEventCallback", ["Hover", "901"], None, 1, "Unknown event name 'Hover'", None),
            ("RemoveEventCallback", ["901"], None, 1, "The RequestId '901' is not associated with any event callback",
             None),
            ("AddEventCallback", ["PointerClicked", "902"], None, 0, "OK", None),
        ])
        # Another client may use the same event request id.
        other = self.client()
        other.command("AddEventCallback", 1, ["LifeCycle", "900"])
        self.assertEqual(other.result_of(1)["ErrorCode"], 0)
        # Each selection change arrives with the registration's request id and every selected object.
        for number, (condition, add, count) in enumerate(
                [("Tag=V-101", "false", 1), ("Tag=V-102", "true", 2), (None, None, 0)], 10):
            if condition:
                client.command("Select", number, [add], Condition=condition)
            else:
                client.command("ClearSelection", number)
            answered = client.result_of(number)
            self.assertEqual(answered["ErrorCode"], 0, answered)
            objects = client.result_of(900)["ResultData"]["SelectionChanged"]["Objects"]
            self.assertEqual(len(objects), count, objects)
            self.assertTrue(all(guid.match(uid) for uid in objects), objects)
        # A click on the vessel in the middle of the view reports its button, place and model point.
        self.run_table(client, [("Fit", [], "Tag=V-101", 0, "OK", None),
                                ("Color", ["FF00FF"], "Tag=V-101", 0, "OK", None)])
        # The spots are taken from the picture that shows the vessel: the camera may still be on its way in
        # the one before.
        spots, height = [], [0]

        def vessel_in_view():
            width, height[0], data = screen_pixels()
            spots[:] = [(x, y) for y in range(0, height[0], 9) for x in range(0, width, 9)
                        if magenta(*data[3 * (y * width + x):3 * (y * width + x) + 3])]
            return len(spots) > 20

        self.wait_for(vessel_in_view, "the vessel is not in view")
        height = height[0]
        x, y = spots[len(spots) // 2]
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True, timeout=30)
        # The view keeps marking what the pointer was last over: it rests in a corner of the view, far from
        # the vessel that later tests fit into the middle.
        subprocess.run(["xdotool", "mousemove", str(min(x for x, _ in spots) - 300), str(height - 300)],
                       check=True, timeout=30)
        clicked = client.result_of(902)["ResultData"]["PointerClicked"]
        self.assertEqual(clicked["Button"], "Left", clicked)
        self.assertIn("ModelPosition", clicked)
        point = clicked["ModelPosition"]
        self.assertTrue(25 < point["X"] < 35 and -4 < point["Y"] < 8, point)
        self.run_table(client, [
            ("RemoveEventCallback", ["900"], None, 0, "OK", None),
            ("RemoveEventCallback", ["902"], None, 0, "OK", None),
            ("RemoveEventCallback", ["900"], None, 1, "The RequestId '900' is not associated with any event callback",
             None),
            ("ClearColor", [], "Tag=V-101", 0, "OK", None),
            ("ClearSelection", [], None, 0, "OK", None),
        ])


    def test_screenshots_are_returned_or_saved_inside_the_users_folders(self):
        client = self.client()

        def identify(data):
            """Format, width and height as ImageMagick reads them."""
            out = subprocess.run(["identify", "-format", "%m %w %h", "-"], input=data, capture_output=True,
                                 check=True, timeout=60).stdout.decode()
            kind, width, height = out.split()
            return kind, int(width), int(height)

        def taken(request_id, parameters):
            client.command("TakeScreenshot", request_id, parameters)
            result = client.result_of(request_id)
            self.assertEqual((result["ErrorCode"], result["ErrorMessage"]), (0, "OK"), parameters)
            return base64.b64decode(result["ResultData"]["TakeScreenshot"]["ImageData"])

        self.run_table(client, [("Color", ["FF00FF"], "Tag=V-101", 0, "OK", None),
                                ("Fit", [], "Tag=V-101", 0, "OK", None)])
        self.wait_for(lambda: count_pixels(magenta) > 500, "the vessel is not in view")

        def magenta_in(parameters, number):
            pixels = subprocess.run(["convert", "-", "-depth", "8", "rgb:-"], input=taken(number, parameters),
                                    capture_output=True, check=True, timeout=60).stdout
            return sum(1 for i in range(0, len(pixels) - 2, 3 * 5) if magenta(*pixels[i:i + 3]))

        # The pictures are of the view at rest: one in best quality waits for the camera to stop and the
        # model's streaming to settle (the window's picture may show the vessel while it is still on its way).
        at_rest = ["400", "300", "0", "jpg", "false", "true", "false", "true"]
        self.wait_for(lambda: magenta_in(at_rest, 9) > 20, "no picture at rest shows the vessel")
        # Format, size and the coloured vessel of each picture, whatever the window's size.
        for number, (parameters, expected) in enumerate([
                ([], ("JPEG", 1500, 1061)),
                (["400", "300", "0", "PNG"], ("PNG", 400, 300)),
                (["0", "-5", "0", "jpg", "true", "false"], ("JPEG", 1500, 1061)),
        ], 10):
            picture = taken(number, parameters)
            self.assertEqual(identify(picture), expected, parameters)
            pixels = subprocess.run(["convert", "-", "-depth", "8", "rgb:-"], input=picture, capture_output=True,
                                    check=True, timeout=60).stdout
            shown = sum(1 for i in range(0, len(pixels) - 2, 3 * 5) if magenta(*pixels[i:i + 3]))
            self.assertGreater(shown, 100, parameters)

        # A narrow field of view draws the vessel larger, a wide one smaller, for that picture only; in best
        # quality the picture waits for the model to rest.
        plain = magenta_in(["400", "300"], 13)
        self.assertGreater(magenta_in(["400", "300", "15"], 14), 2 * plain)
        self.assertLess(magenta_in(["400", "300", "120"], 15), plain / 2)
        self.assertLess(abs(magenta_in(["400", "300"], 16) - plain), plain / 5)
        self.assertGreater(magenta_in(at_rest, 17), plain / 2)
        pictures = os.path.join(self.folder, "Pictures")
        os.makedirs(pictures, exist_ok=True)
        outside = os.path.join(self.folder, "outside")
        os.makedirs(outside, exist_ok=True)
        os.symlink(outside, os.path.join(pictures, "escape"))
        refused = "The file {0} may not be written: {1}"
        rows = [
            ([os.path.join(pictures, "shot.jpeg"), "640", "480", "0", "png"], 0, "OK", "shot.png", ("PNG", 640, 480)),
            (["%HOME%/Pictures/home.jpg", "320", "200"], 0, "OK", "home.jpg", ("JPEG", 320, 200)),
            ([os.path.join(pictures, "shot.jpeg")], 1, "invalid image format", None, None),
            ([os.path.join(pictures, "shot.gif"), "10", "10", "0", "gif"], 1, "Invalid image format", None, None),
            ([os.path.join(pictures, "escape", "out.png")], 1,
             refused.format(os.path.join(pictures, "escape", "out.png"),
                            "it lies outside the folders the commands may write to"), None, None),
            ([pictures + "/../outside/up.png"], 1,
             refused.format(pictures + "/../outside/up.png", "the path holds a \"..\" or \".\" step"), None, None),
            ([os.path.join(outside, "o.png")], 1,
             refused.format(os.path.join(outside, "o.png"), "it lies outside the folders the commands may write to"),
             None, None),
            (["relative.png"], 1, refused.format("relative.png", "the path is not absolute"), None, None),
        ]
        for number, (parameters, code, message, name, expected) in enumerate(rows, 20):
            client.command("TakeAndSaveScreenshot", number, parameters)
            result = client.result_of(number)
            self.assertEqual((result["ErrorCode"], result["ErrorMessage"]), (code, message), parameters)
            if name:
                with open(os.path.join(pictures, name), "rb") as saved:
                    self.assertEqual(identify(saved.read()), expected, parameters)
        self.assertEqual(os.listdir(outside), [])
        self.assertEqual(sorted(os.listdir(pictures)), ["escape", "home.jpg", "shot.png"])
        self.run_table(client, [("FocusViewer", [], None, 0, "OK", {}),
                                ("ClearColor", [], "Tag=V-101", 0, "OK", None)])

    def test_user_messages_show_and_the_answer_does_not_wait_for_them(self):
        # The last of the group: the boxes stay open.
        client = self.client()
        self.run_table(client, [("ShowMessage", ["The pump is due", "Maintenance note"], None, 0, "OK", {}),
                                ("ShowMessage", ["Without a title"], None, 0, "OK", {}),
                                ("ShowMessage", [], None, 3, "Not enough parameters for command ShowMessage. Expected 1 got 0.",
                                 None)])
        # Answered at once; the boxes are the window's own, and its log names each as it opens.
        for line in ("MessageBox (Maintenance note): The pump is due", "MessageBox (Information): Without a title"):
            self.wait_for(lambda: line in open(self.log).read(), "no box: " + line)

    def test_the_model_tree_is_read_and_reconfigured(self):
        client = self.client()

        def data(name, parameters=(), **members):
            client.command(name, 1, list(parameters), **members)
            result = client.result_of(1)
            self.assertEqual((result["ErrorCode"], result["ErrorMessage"]), (0, "OK"), (name, parameters))
            return result["ResultData"]

        def names(nodes):
            return [(node["Name"], node["Type"]) for node in nodes]

        root = {"Id": "00000000-0000-0000-0000-000000000000", "Name": "3D", "Type": "Folder"}
        self.assertEqual(data("GetTreeConfiguration"), {"TreeConfiguration": ["Hierarchy path"]})
        self.assertEqual(data("GetTreeRootNode"), {"GetTreeRootNode": root})
        # The path to the vessel, from the root down to its object, folders expanded on the way.
        (uid, path), = data("GetTreeStructure", Condition="Tag=V-101")["GetTreeStructure"].items()
        self.assertEqual(names(path), [("3D", "Folder"), ("Demo plant", "Folder"), ("Area 100", "Folder"),
                                       ("Equipment", "Folder"), ("V-101", "Folder"), ("Object " + uid, "Object")])
        self.assertEqual(path[-1]["Id"], uid)
        equipment = path[3]
        siblings = data("GetTreeFolderSiblings", [equipment["Id"]])["GetTreeFolderSiblings"]
        children = data("GetTreeFolderChildren", [path[2]["Id"]])["GetTreeFolderChildren"]
        self.assertEqual(sorted(names(siblings) + [("Equipment", "Folder")]), sorted(names(children)))
        self.assertIn(("V-101", "Folder"), names(data("GetTreeFolderChildren", [equipment["Id"]])["GetTreeFolderChildren"]))
        objects = data("GetTreeNodesOfFolder", [equipment["Id"]])["GetTreeNodesOfFolder"]
        self.assertIn(uid, [node["Id"] for node in objects])
        self.assertTrue(all(node["Type"] == "Object" for node in objects))
        self.assertEqual(data("GetTreeFolderSiblings", [root["Id"]]), {"GetTreeFolderSiblings": []})
        self.run_table(client, [
            ("GetTreeFolderChildren", [uid], None, 1, "Folder with id not found: " + uid, None),
            ("GetTreeFolderChildren", ["no folder"], None, 1, "No folder id is given: no folder", None),
            ("GetTreeStructure", [], "Tag=NO-SUCH", 6, "No elements hit by query", None),
            ("SetTreeConfiguration", ["type", "TYPE"], None, 1, "Duplicate attribute 'TYPE'", None),
            ("SetTreeConfiguration", ["Tag", "Wiring"], None, 1, "Unknown attribute 'Wiring'", None),
            ("GetTreeConfiguration", [], None, 0, "OK", {"TreeConfiguration": ["Hierarchy path"]}),
            ("SetTreeConfiguration", ["tag"], None, 0, "OK", None),
            ("GetTreeConfiguration", [], None, 0, "OK", {"TreeConfiguration": ["tag"]}),
        ])
        # One level of tags now: the vessel's folder sits right below the root.
        (_, path), = data("GetTreeStructure", Condition="Tag=V-101")["GetTreeStructure"].items()
        self.assertEqual(names(path)[:2], [("3D", "Folder"), ("V-101", "Folder")])
        self.run_table(client, [("SetTreeConfiguration", ["Hierarchy path"], None, 0, "OK", None),
                                ("SetTreeConfiguration", [], None, 0, "OK", None),
                                ("GetTreeConfiguration", [], None, 0, "OK", {"TreeConfiguration": []}),
                                ("SetTreeConfiguration", ["Hierarchy path"], None, 0, "OK", None)])


    def test_custom_attributes_are_configured_changed_and_exported(self):
        client = self.client()
        definition = {"Name": "Inspection", "Mode": 2, "Parameter1": "", "Parameter2": "", "Parameter3": "",
                      "ReadOnly": False,
                      "SourceDefinitions": [{"Id": 7, "SourceAttribute": "Tag", "Filter": "", "DefaultValue": "open"}]}
        shown = dict(definition, Mode="FreeText")
        change = {"Id": 7, "SourceValue": "V-101", "CustomValue": "checked", "User": "api",
                  "Timestamp": "2027-01-02 04:00:00", "IsSessionChange": True}

        def configure(mode, definitions):
            return {"SetCustomAttributeConfiguration": {"GeneralDefinitions": definitions, "UpdateMode": mode}}

        def export(everything):
            return {"ExportCustomAttributes": {"ExportAllAttributes": everything}}

        vessel_value = lambda: self.attribute_of("Tag=V-101", "Inspection", client)
        # Name, record, target, code, message, result data; then the vessel's custom value, read back as one
        # of its attributes.
        rows = [
            ("GetCustomAttributeConfiguration", None, 10, 0, "OK", None, None),
            ("SetCustomAttributeConfiguration", configure(1, [definition]), None, 0, "OK", {}, "open"),
            ("GetCustomAttributeConfiguration", None, None, 0, "OK", {"GetCustomAttributeConfiguration": [shown]}, None),
            ("SetCustomAttributeConfiguration", configure(0, [definition]), None, 1,
             "Ids are already present in configuration: 7", None, None),
            ("ImportCustomAttributeChangeset",
             {"ImportCustomAttributeChangeSet": {"ChangeSet": {"Changes": [change]}, "ShowLoadScreen": False}}, None, 0,
             "OK", {}, "checked"),
            ("ExportCustomAttributes", export(False), None, 0, "OK", {"ExportCustomAttributes": {"Changes": [change]}},
             None),
            ("ExportCustomAttributes", None, None, 1, "ExportCustomAttributes needs its parameter record", None, None),
            ("ClearCustomAttributes", None, None, 0, "OK", {}, "open"),
            ("ExportCustomAttributes", export(False), None, 0, "OK", {"ExportCustomAttributes": {"Changes": []}}, None),
        ]
        for number, (name, record, target, code, message, data, value) in enumerate(rows, 1):
            members = {"AdditionalParameters": record} if record else {}
            if target:
                members["Target"] = target
            client.command(name, number, [], **members)
            result = client.result_of(number)
            self.assertEqual((result["ErrorCode"], result["ErrorMessage"]), (code, message), name)
            if data is not None:
                self.assertEqual(result.get("ResultData"), data, name)
            if value is not None:
                self.wait_for(lambda: vessel_value() == value, "the vessel's value after %s is not %s" % (name, value))
        # The drawings' store is another one.
        client.command("GetCustomAttributeConfiguration", 20, Target=10)
        drawings = client.result_of(20)["ResultData"]["GetCustomAttributeConfiguration"]
        self.assertNotIn("Inspection", [entry["Name"] for entry in drawings])
        client.command("ExportCustomAttributes", 21, [], AdditionalParameters=export(True))
        every = client.result_of(21)["ResultData"]["ExportCustomAttributes"]["Changes"]
        self.assertIn(("V-101", "open"), [(line["SourceValue"], line["CustomValue"]) for line in every])

    def attribute_of(self, condition, name, client):
        client.command("GetObjectsAttributes", 99, [], Condition=condition)
        (values,) = client.result_of(99)["ResultData"]["ObjectsAttributes"].values()
        return values.get(name)


class Sketches(RunningViewer):
    """A sketch opened by a command comes in front in a sketch view of its own, in sketch mode; the viewer of
    this group is its own, so that no other group's screen checks run over that view."""

    run_table = Commands.run_table

    def test_a_sketch_file_opens_from_inside_the_models_folder_only(self):
        client = self.client()
        sketch = {"FileVersionMajor": 5, "SketchItems": [
            {"Type": 100, "Name": "Box", "LengthX": 1, "LengthY": 1, "LengthZ": 1}]}
        for path in (os.path.join(self.folder, "outside-sketch.json"), os.path.join(self.plant, "boxes.json")):
            with open(path, "w") as out:
                json.dump(sketch, out)
        refused = "The address '%s' cannot be loaded: "
        self.run_table(client, [
            ("LoadSketch", [], None, 3, "Not enough parameters for command LoadSketch. Expected 1 got 0.", None),
            ("LoadSketch", ["../outside-sketch.json"], None, 1,
             refused % "../outside-sketch.json" + "it leaves the model's folder", None),
            ("LoadSketch", ["no-such-sketch.qzrsk"], None, 1,
             refused % "no-such-sketch.qzrsk" + "the file cannot be found", None),
            # An older plain sketch file opens in a view of the given name.
            ("LoadSketch", ["boxes.json", "From the API"], None, 0, "OK", {}),
        ])


class Workflow(RunningViewer):
    """The workflow panel logged in to a workflow server and a ticket opened by another program; the server
    is the loopback stand-in, which keeps every request it gets."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.record = os.path.join(cls.folder, "workflow-requests.jsonl")
        stand_in = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "remote", "workflow",
                                "WorkflowStandIn.py")
        cls.server = subprocess.Popen(["/usr/bin/python3", stand_in, cls.record, "--tickets", "3"],
                                      stdout=subprocess.PIPE, text=True)
        cls.server_address = "http://127.0.0.1:%s" % cls.server.stdout.readline().split()[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()
        cls.server.wait()
        cls.server.stdout.close()
        super().tearDownClass()

    def requested(self):
        try:
            with open(self.record) as record:
                return [json.loads(line)["path"] for line in record if line.strip()]
        except OSError:
            return []

    def answer(self, client, request_id, name, parameters):
        client.command(name, request_id, parameters)
        # A login answers once it has ended, however long a busy machine takes over it (while the viewer
        # also streams the plant): the test's own time limit stands guard, not the socket's.
        client.sock.settimeout(None)
        result = client.result_of(request_id)
        return result["ErrorCode"], result["ErrorMessage"]

    def wait_until(self, condition, what):
        """Until the condition holds, as long as the viewer runs (the test's time limit ends a hang)."""
        while not condition():
            self.assertIsNone(self.process.poll(), "%s; the viewer ended:\n%s" % (what, open(self.log).read()[-4000:]))
            time.sleep(0.3)

    def test_a_login_the_server_refuses_is_answered_with_the_servers_address(self):
        client = self.client()
        self.assertLess(count_pixels_where(white, 0, 100, 240, 800), 100)
        # A server that is neither https nor on this machine is refused before anything is sent: the
        # command is answered all the same.
        self.assertEqual(self.answer(client, 2, "TavLogin", ["https://id.example", "http://tickets.example"]),
                         (1, "The login to the workflow server http://tickets.example failed"))
        self.assertEqual(self.requested(), [])
        # No identity provider answers for this authority: a port of this machine that is held but never
        # listened on refuses at once (an outside name would hang on the resolver of a machine off the net).
        with socket.socket() as unanswered:
            unanswered.bind(("127.0.0.1", 0))
            authority = "https://127.0.0.1:%d" % unanswered.getsockname()[1]
            self.assertEqual(self.answer(client, 1, "TavLogin", [authority, self.server_address]),
                             (1, "The login to the workflow server %s failed" % self.server_address))
        self.assertTrue(self.requested(), "the workflow server was not asked")
        # The object tree panel, where the tickets would appear, shows all the same.
        self.wait_until(lambda: count_pixels_where(white, 0, 100, 240, 800) > 1000, "the object tree panel stays shut")


class Links(RunningViewer):
    """Deep links through the desktop's scheme handler, and the command file."""

    def position(self):
        return self.view(self.client(), 1)["Position"]

    def wait_for_position(self, x, y, z, deadline=60):
        end = time.time() + deadline
        position = None
        while time.time() < end:
            position = self.position()
            if all(abs(position[a] - v) < 0.01 for a, v in zip("XYZ", (x, y, z))):
                return
            time.sleep(0.2)
        self.fail("the camera is at %s, not at %s" % (position, (x, y, z)))

    def handler_program(self):
        entry = os.path.join(self.folder, "data", "applications", "qzrviewer-qzrapi.desktop")
        exec_line = next(line for line in open(entry).read().splitlines() if line.startswith("Exec="))
        program, placeholder = exec_line[len("Exec="):].rsplit(" ", 1)
        self.assertEqual(placeholder, "%u")
        self.assertTrue(program.startswith('"') and program.endswith('"'), program)
        return program[1:-1]

    def open_link(self, link):
        return subprocess.run([self.handler_program(), link], env=self.environment, capture_output=True, text=True,
                              timeout=60)

    def test_the_program_is_the_users_handler_of_its_links(self):
        entry = os.path.join(self.folder, "data", "applications", "qzrviewer-qzrapi.desktop")
        result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout), (0, ""), result.stdout)
        self.assertIn("MimeType=x-scheme-handler/qzrapi;", open(entry).read())
        mimeapps = open(os.path.join(self.folder, "config", "mimeapps.list")).read()
        self.assertIn("[Default Applications]\nx-scheme-handler/qzrapi=qzrviewer-qzrapi.desktop;", mimeapps)
        self.assertTrue(os.path.samefile(self.handler_program(), VIEWER))

    def test_a_link_opened_by_the_desktop_runs_in_the_running_viewer(self):
        result = self.open_link("qzrapi://?CMD!SetCameraView=1.5!2!3!0!0!90")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.wait_for_position(1.5, 2, 3)

    def test_a_link_runs_only_what_a_link_may(self):
        result = self.open_link("qzrapi://?CMD!QuitApplication&CMD!SetCameraView=4!5!6!0!0!90")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.wait_for_position(4, 5, 6)
        self.assertIsNone(self.process.poll())
        self.assertIn("Command QuitApplication is not allowed from links", open(self.log).read())

    def test_a_link_for_another_model_runs_nothing(self):
        client = self.client()
        client.command("SetCameraView", 2, ["7", "8", "9", "0", "0", "90"])
        self.assertEqual(client.result_of(2)["ErrorCode"], 0)
        result = self.open_link("qzrapi:///somewhere/else?CMD!SetCameraView=10!11!12!0!0!90")
        self.assertEqual(result.returncode, 0, result.stderr)
        # The refusal shows in a box; a link after it still runs, and the refused one never did.
        self.open_link("qzrapi://?CMD!SetCameraView=7!8!9.5!0!0!90")
        self.wait_for_position(7, 8, 9.5)

    def test_lines_of_the_command_file_run_once_each(self):
        path = os.path.join(self.runtime, "qzrviewer", "CommandTransfer.txt")
        self.assertTrue(os.path.isdir(os.path.dirname(path)))
        self.assertEqual(os.stat(os.path.dirname(path)).st_mode & 0o777, 0o700)

        def append(*lines):
            with open(path, "a") as command_file:
                command_file.write("".join(line + "\n" for line in lines))

        def camera(x, y, z):
            return json.dumps({"Command": "SetCameraView", "CommandParameters": [str(x), str(y), str(z), "0", "0", "90"]})

        append(camera(20, 21, 22), "{broken", json.dumps({"Command": "QuitApplication", "CommandParameters": []}),
               camera(23, 24, 25))
        self.wait_for_position(23, 24, 25)
        log = open(self.log).read()
        self.assertIn("Error parsing command from text file: [RequestId: -1]", log)
        self.assertIn("Command QuitApplication is not allowed from links", log)
        self.assertIsNone(self.process.poll())
        # A line for another model is left alone; the lines read before do not run again.
        client = self.client()
        client.command("SetCameraView", 3, ["30", "31", "32", "0", "0", "90"])
        self.assertEqual(client.result_of(3)["ErrorCode"], 0)
        append(json.dumps({"Command": "SetCameraView", "Model": "/somewhere/else",
                           "CommandParameters": ["1", "1", "1", "0", "0", "90"]}), "{broken again")
        end = time.time() + 60
        while time.time() < end and "broken again" not in open(self.log).read():
            time.sleep(0.2)
        time.sleep(1)
        position = self.position()
        self.assertEqual([round(position[a]) for a in "XYZ"], [30, 31, 32])


class OnTheStartScreen(RunningViewer):
    """A viewer that shows its start screen: a request that names a model opens it, then runs."""

    open_plant = False

    def test_a_request_for_a_model_opens_it_and_runs_once_it_has_loaded(self):
        client = self.client()
        self.assertEqual(self.counts_once(client, "WaitingForModelSelection"), {
            "WaitingForModelSelection": 1, "ModelLoadingStarted": 0, "ModelFinishedLoading": 0,
            "CustomAttributesFinishedLoading": 0})
        # Without a model nothing waits for one in vain: a request for the loaded model would be refused.
        client.command("GetCameraView", 1, Model=self.plant)
        results = [client.result_of(1)]
        # The model's LoadModel answers first, the command once the model's configuration is in force.
        while len(results) < 2:
            results.append(client.result_of(1))
        self.assertEqual([(r["ErrorCode"], r["ErrorMessage"]) for r in results], [(0, "OK"), (0, "OK")])
        self.assertIn("CameraView", results[1]["ResultData"])
        self.assertEqual(results[0].get("ResultData"), {})
        # The model's opening and its end are counted.
        self.assertEqual(self.counts_once(client, "ModelFinishedLoading"), {
            "WaitingForModelSelection": 1, "ModelLoadingStarted": 1, "ModelFinishedLoading": 1,
            "CustomAttributesFinishedLoading": 0})

    def counts_once(self, client, step):
        """The life-cycle counts once `step` has been counted (the viewer counts the steps it sees each frame)."""
        end = time.time() + 60
        while True:
            client.command("GetLifeCycleState", 10)
            counts = client.result_of(10)["ResultData"]["LifeCycleState"]
            if counts[step] > 0 or time.time() > end:
                return counts
            time.sleep(0.2)

    def test_quitting_answers_and_ends_the_viewer(self):
        client = self.client()
        client.command("QuitApplication", 30, ["5"])
        result = client.result_of(30)
        self.assertEqual((result["ErrorCode"], result.get("ResultData")), (0, {"Accepted": "true"}))
        self.assertEqual(self.process.wait(timeout=60), 0)


class ModelCommands(RunningViewer):
    """The model and authentication commands, on a viewer of their own: the box that CacheModel shows
    would cover the view that the screen checks of the other commands read."""

    run_table = Commands.run_table
    data_of = Commands.data_of
    wait_for = Commands.wait_for

    def test_custom_attribute_workbooks_load_from_inside_the_models_folder_only(self):
        client = self.client()
        events = self.client()
        self.wait_for(lambda: self.data_of(client, 1, "GetLifeCycleState")["LifeCycleState"]["ModelFinishedLoading"],
                      "the model's loading never ends")
        self.run_table(events, [("AddEventCallback", ["LifeCycle", "700"], None, 0, "OK", None)])
        folder = os.path.join(self.plant, "attributes")
        os.makedirs(folder, exist_ok=True)
        outside = os.path.join(self.folder, "outside")
        os.makedirs(outside, exist_ok=True)
        # The two workbooks as people make them, written by openpyxl.
        definitions, state = os.path.join(folder, "coating.xlsx"), os.path.join(folder, "state.xlsx")
        subprocess.run(["/usr/bin/python3", "-c", """import sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.title = 'Definition'
sheet.append(['Name', 'Id', 'DataType', 'SourceAttribute', 'TargetAttribute', 'Filter', 'DefaultValue',
              'Parameter1', 'Parameter2', 'Parameter3'])
sheet.append(['Coating', 8, 'FreeText', 'Tag', None, None, 'bare', None, None, None])
book.save(sys.argv[1])
book = openpyxl.Workbook()
book.active.append(['Id', 'SourceValue', 'CustomValue', 'User', 'Timestamp'])
book.active.append([8, 'V-101', 'painted', 'api', '2027-01-02 05:00:00'])
book.save(sys.argv[2])
for name in sys.argv[3:]:
    book.save(name)
""", definitions, state, os.path.join(outside, "state.xlsx")], check=True, timeout=120)
        os.symlink(outside, os.path.join(folder, "escape"))
        coating = lambda: self.attribute_of("Tag=V-101", "Coating", client)

        def finished(source):
            """Waits for the end of a custom attribute state's load of that source."""
            while True:
                step = events.result_of(700)["ResultData"]
                if (step["LifeCycle"], step["Source"]) == ("CustomAttributesFinishedLoading", source):
                    return

        self.run_table(client, [("LoadCustomAttributeConfigurationFile", [definitions], None, 0, "OK", {})])
        self.wait_for(lambda: coating() == "bare", "the definition workbook gives the vessel no coating")
        # The definitions' own default state follows them.
        finished("ThreeD")
        # Answered before the file is read; its end is a life-cycle step of the 3D source.
        self.run_table(client, [("LoadCustomAttributeDataFile", ["attributes/state.xlsx"], None, 0, "OK", {})])
        finished("ThreeD")
        self.assertEqual(coating(), "painted")
        # A load that fails ends too; a batch on the drawings loads their store.
        with open(os.path.join(folder, "broken.xlsx"), "w") as broken:
            broken.write("no workbook")
        client.command("LoadCustomAttributeDataFile", 30, ["attributes/broken.xlsx"], Target=10)
        self.assertEqual(client.result_of(30)["ErrorMessage"], "OK")
        finished("Sorvipid")
        self.wait_for(lambda: "broken.xlsx" in open(self.log).read(), "the broken workbook was not read")
        refused = "The address '{0}' cannot be loaded: "
        for number, (name, address) in enumerate([
                ("LoadCustomAttributeDataFile", os.path.join(outside, "state.xlsx")),
                ("LoadCustomAttributeDataFile", "attributes/escape/state.xlsx"),
                ("LoadCustomAttributeDataFile", folder + "/../../outside/state.xlsx"),
                ("LoadCustomAttributeConfigurationFile", "https://elsewhere.example/coating.xlsx"),
                ("LoadCustomAttributeConfigurationFile", "attributes/escape/state.xlsx"),
        ], 40):
            client.command(name, number, [address])
            result = client.result_of(number)
            self.assertEqual(result["ErrorCode"], 1, (name, address))
            self.assertTrue(result["ErrorMessage"].startswith(refused.format(address)), result["ErrorMessage"])
        # Nothing of the refused files was read.
        events.sock.settimeout(2)
        with self.assertRaises(socket.timeout):
            events.result()
        self.assertEqual(coating(), "painted")

    attribute_of = Commands.attribute_of

    def test_the_project_is_reported_and_its_packages_exported_inside_the_users_folders(self):
        client = self.client()
        info = self.data_of(client, 1, "GetProjectInfo")["ProjectInfo"]
        self.assertRegex(info.pop("ApplicationVersion"), r"^\d+\.\d+\.\d+\.\d+$")
        # The sample package was converted on 12 January 2026 at 10:15 UTC.
        self.assertEqual(info, {"ConversionDateUTC": "01/12/2026 10:15:00", "MinimumSupportedMajorVersion": 4,
                                "MaximumSupportedMajorVersion": 6})
        documents = os.path.join(self.folder, "Documents")
        os.makedirs(documents, exist_ok=True)
        outside = os.path.join(self.folder, "not-the-users")
        os.makedirs(outside, exist_ok=True)
        exported = os.path.join(documents, "packages.qzrf")
        self.run_table(client, [("ExportPackageFile", [exported], None, 0, "OK",
                                 {"ExportPackage": "There is no package to export."})])
        self.assertFalse(os.path.exists(exported), "a file was written without packages")
        # A package in a saved-file container of its own (info.json and content.json in a zip), loaded into the
        # user's object tree.
        import zipfile
        with zipfile.ZipFile(os.path.join(self.plant, "vessels.qzrf"), "w") as archive:
            archive.writestr("info.json", json.dumps({
                "Identifier": "5f0c7c38-1d7e-4a43-9a51-3a4f4c2b9d01", "VersionIdentifier": "8e2d3b9a-4c11-4f6e-9d0a-7b5c1e2f3a40",
                "Name": "Vessels", "FeatureType": 13, "MajorVersion": 1, "MinorVersion": 0, "ViewerVersion": "1.0",
                "CreatedDate": "2027-01-02T05:00:00.0000000Z"}))
            archive.writestr("content.json", json.dumps({"Packages": {"Vessels": {"Conditions": [
                {"Type": "Attribute", "Parameters": ["Type", "==", "Vessel"]}]}}}))
        self.run_table(client, [("LoadFile", ["vessels.qzrf"], None, 0, "OK", None)])
        refused = "The file {0} may not be written: {1}"
        self.run_table(client, [
            ("ExportPackageFile", [os.path.join(documents, "packages.zip")], None, 1,
             "invalid file format, should end with .qzrf", None),
            ("ExportPackageFile", [os.path.join(outside, "packages.qzrf")], None, 1,
             refused.format(os.path.join(outside, "packages.qzrf"),
                            "it lies outside the folders the commands may write to"), None),
            ("ExportPackageFile", [documents + "/../not-the-users/packages.qzrf"], None, 1,
             refused.format(documents + "/../not-the-users/packages.qzrf", "the path holds a \"..\" or \".\" step"),
             None),
        ])
        self.assertEqual(os.listdir(outside), [])
        data = base64.b64decode(self.data_of(client, 20, "ExportPackageFile", [exported])["ExportPackage"]["PackageData"])
        with open(exported, "rb") as written:
            self.assertEqual(written.read(), data)
        # The project file holds the package in a container of its own, read by unzip.
        listing = subprocess.run(["unzip", "-Z1", exported], capture_output=True, check=True, timeout=60).stdout.split()
        self.assertEqual(listing, [b"info.json", b"content.json", b"containers/Vessels"])
        nested = os.path.join(self.folder, "Vessels.zip")
        with open(nested, "wb") as out:
            out.write(subprocess.run(["unzip", "-p", exported, "containers/Vessels"], capture_output=True, check=True,
                                     timeout=60).stdout)
        content = json.loads(subprocess.run(["unzip", "-p", nested, "content.json"], capture_output=True, check=True,
                                            timeout=60).stdout)
        self.assertEqual(list(content["Packages"]), ["Vessels"], content)
        # Without a path the package comes back only (its entry names stand uncompressed in the zip).
        again = base64.b64decode(self.data_of(client, 21, "ExportPackageFile")["ExportPackage"]["PackageData"])
        self.assertTrue(again.startswith(b"PK") and b"containers/Vessels" in again)

    def test_model_and_authentication_commands(self):
        client = self.client()
        with open(os.path.join(self.plant, "auth.json"), "w") as out:
            json.dump({}, out)
        domain = "https://plants.example/area-1/"
        self.run_table(client, [
            ("ClearSelection", [], None, 0, "OK", None),
            ("Auth", [], None, 0, "OK", {}),
            ("Auth", [], "code=abc&state=forged", 0, "OK", {}),
            ("ClearAuthConfig", [domain], None, 0, "OK", {"ClearedDomains": []}),
            ("SetAuthConfig", [domain, "https://elsewhere.example/auth.json"], None, 1,
             "The address 'https://elsewhere.example/auth.json' cannot be loaded: it is not on the model's server",
             None),
            ("SetAuthConfig", [domain, "none.json"], None, 1,
             "The address 'none.json' cannot be loaded: the file cannot be found", None),
            ("SetAuthConfig", [domain, "auth.json"], None, 0, "OK", {}),
            # The start screen is gone: the user is told that caching is not possible now.
            ("CacheModel", [], None, 0, "OK", {}),
            ("Relay", [], "Tag=V-101", 0, "OK", {}),
        ])
        with open(self.log) as log:
            self.assertIn("Caching model not possible in this state", log.read())
        cleared = self.data_of(client, 20, "ClearAuthConfig", [domain])["ClearedDomains"]
        self.assertEqual(len(cleared), 1, cleared)
        self.assertEqual(self.data_of(client, 21, "ClearAuthConfig", [domain]), {"ClearedDomains": []})
        # The relayed query runs as a request of its own: it selects the vessel.
        (uid,) = self.data_of(client, 22, "GetObjects", Condition="Tag=V-101")["Objects"]
        self.wait_for(lambda: self.data_of(client, 23, "GetSelectedObjects") == {"SelectedObjects": [uid]},
                      "the relayed query did not select the vessel")
        self.run_table(client, [("ClearSelection", [], None, 0, "OK", None)])
        with open(self.log) as log:
            self.assertNotIn("forged", log.read())

    def test_isolation_plans_and_comments(self):
        client = self.client()
        (uid,) = self.data_of(client, 1, "GetObjects", Condition="Tag=V-101")["Objects"]
        with open(os.path.join(self.plant, "comments.json"), "w") as out:
            json.dump({"ConfigVersion": 4, "Tags": [{"GameObjectId": uid, "Text": "Check the feed drum",
                                                      "FontSize": 4, "FontColor": "#FF0000",
                                                      "Position": {"x": 0, "y": 1, "z": 0},
                                                      "Markup": {"Commands": []}}]}, out)
        other = "00000000-0000-4000-8000-000000000001"
        # The object tree panel, where a plan appears, opens at the window's left over a white tree.
        self.assertLess(count_pixels_where(white, 0, 100, 240, 800), 100)
        self.run_table(client, [
            ("OrvandelGetComments", [], None, 0, "OK", {"OrvandelComments": []}),
            ("LoadConfigFile", ["comments.json", "Merge"], None, 0, "OK", {}),
            ("OrvandelGetComments", [], None, 0, "OK",
             {"OrvandelComments": [{"LinkedId": uid, "Text": "Check the feed drum"}]}),
            ("OrvandelFocusComment", [uid], None, 0, "OK", {}),
            ("OrvandelFocusComment", [other], None, 1, "No comment is linked to " + other, None),
            ("OrvandelFocusComment", ["V-101"], None, 1, "'V-101' is no object identifier", None),
            # The token and key would travel in clear text to another computer: refused.
            ("ZidIraduSetAuth", ["http://plans.example", "secret-token", "secret-key"], None, 1,
             "The isolation plan server http://plans.example is refused: only https, or http to this computer,"
             " is used", None),
            ("ZidIraduSetAuth", ["https://plans.example", "secret-token", "secret-key"], None, 0, "OK", {}),
            ("ZidIraduCreateIsolationPlan", ["../P-1", "Plan"], None, 1, "Not an isolation plan identifier: ../P-1",
             None),
            ("ZidIraduOpenIsolationPlan", ["P 1"], None, 1, "Not an isolation plan identifier: P 1", None),
            ("ZidIraduCreateIsolationPlan", ["P-1", "Plan one"], None, 0, "OK", {}),
            # The sample package names no site cameras.
            ("SetZuviverOruzizCameraView", ["3", "40", "1", "2", "3", "0", "0", "90"], None, 1,
             "ZuviverOruziz is not available", None),
        ])
        Commands.wait_for(self, lambda: count_pixels_where(white, 0, 100, 240, 800) > 1000,
                          "the object tree panel stays shut")
        with open(self.log) as log:
            text = log.read()
        self.assertNotIn("secret-token", text)
        self.assertNotIn("secret-key", text)


def solid_png(width, height, rgb):
    """A PNG of one colour, written with zlib alone."""
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class SiteCameraOverlay(RunningViewer):
    """A picture laid over the model from a camera pose, fetched from the loopback stand-in of the
    site-camera service, which the user allowed in the stored settings; on a viewer of its own, because
    the overlay covers the view."""

    run_table = Commands.run_table
    data_of = Commands.data_of
    wait_for = Commands.wait_for

    @classmethod
    def prepare_plant(cls):
        stand_in = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing", "fixtures",
                                "site_camera_service.py")
        cls.service_folder = os.path.join(cls.folder, "service")
        os.makedirs(os.path.join(cls.service_folder, "images"))
        with open(os.path.join(cls.service_folder, "images", "magenta.png"), "wb") as out:
            out.write(solid_png(64, 32, (255, 0, 255)))
        cls.service = subprocess.Popen(["/usr/bin/python3", stand_in, cls.service_folder],
                                       stdout=subprocess.PIPE, text=True)
        cls.origin = "http://127.0.0.1:%s" % cls.service.stdout.readline().split()[1]
        settings = os.path.join(cls.folder, "config", "qzr-viewer")
        os.makedirs(settings, 0o700)
        with open(os.path.join(settings, "settings.json"), "w") as out:
            json.dump({"SiteCameraOverlayAddresses": "https://cameras.example.com " + cls.origin}, out)
        os.chmod(os.path.join(settings, "settings.json"), 0o600)

    @classmethod
    def tearDownClass(cls):
        cls.service.kill()
        cls.service.wait()
        cls.service.stdout.close()
        super().tearDownClass()

    def requests(self):
        try:
            with open(os.path.join(self.service_folder, "requests.log")) as log:
                return log.read().splitlines()
        except OSError:
            return []

    def test_a_picture_from_an_allowed_origin_is_laid_over_the_model_faded_and_left(self):
        client = self.client()

        def values(view):
            return [view["Position"][a] for a in "XYZ"] + [view["Rotation"][a] for a in "XYZ"]
        # The pose of the camera once it has come to rest after opening the plant.
        views = [values(self.view(client, 1))]
        end = time.time() + 60
        while time.time() < end and (len(views) < 2 or views[-1] != views[-2]):
            time.sleep(0.3)
            views.append(values(self.view(client, 1)))
        before = views[-1]
        pose = [repr(value) for value in before]
        picture = self.origin + "/public/magenta.png"
        not_allowed = "http://127.0.0.1:1/public/magenta.png"
        self.run_table(client, [
            ("ZuviverOruzizReleaseImage", [], None, 1, "There is no image overlay active", None),
            ("ZuviverOruzizSetImageOpacity", ["0.5"], None, 1, "There is no image overlay active", None),
            ("ZuviverOruzizOverlayImage", [not_allowed, "40", *pose, "false"], None, 1,
             "Texture download failed: the address " + not_allowed + " is not among the origins of the setting "
             "SiteCameraOverlayAddresses", None),
            ("ZuviverOruzizOverlayImage", [self.origin + "/public/none.png", "40", *pose, "false"], None, 1,
             "Texture download failed: Not Found", None),
            ("ZuviverOruzizOverlayImage", [self.origin + "/moved/magenta.png", "40", *pose, "false"], None, 1,
             "Texture download failed: " + self.origin + "/moved/magenta.png answered with a redirect, which is "
             "not followed", None),
        ])
        self.assertEqual(self.requests(), ["GET /public/none.png -", "GET /moved/magenta.png -"],
                         "nothing of the refused address, and no redirect followed")
        self.assertLess(count_pixels(magenta), 50)

        # The camera stands where the picture was taken and looks where it looked.
        self.run_table(client, [
            ("ZuviverOruzizOverlayImage", [picture, "40", *pose, "false"], None, 0, "OK", {}),
            ("ZuviverOruzizSetImageOpacity", ["1"], None, 0, "OK", {}),
        ])
        self.wait_for(lambda: count_pixels(magenta) > 5000, "the opaque picture does not cover the view")
        self.run_table(client, [("ZuviverOruzizSetImageOpacity", ["0"], None, 0, "OK", {})])
        inside = values(self.view(client, 20))
        for got, wanted in zip(inside[:3], before[:3]):
            self.assertAlmostEqual(got, wanted, delta=0.05, msg=(inside, before))
        for got, wanted in zip(inside[3:], before[3:]):
            self.assertAlmostEqual((got - wanted + 180) % 360 - 180, 0, delta=0.5, msg=(inside, before))
        self.wait_for(lambda: count_pixels(magenta) < 50, "a transparent overlay still shows")
        self.run_table(client, [("ZuviverOruzizSetImageOpacity", ["2"], None, 0, "OK", {})])
        self.wait_for(lambda: count_pixels(magenta) > 5000, "the opaque picture does not cover the view")
        self.run_table(client, [
            ("ZuviverOruzizReleaseImage", [], None, 0, "OK", {}),
            ("ZuviverOruzizReleaseImage", [], None, 1, "There is no image overlay active", None),
        ])
        self.wait_for(lambda: count_pixels(magenta) < 50, "the picture stays after the overlay was left")
        self.assertNotIn("bearer", " ".join(self.requests()))


def orange(r, g, b):
    return r > 200 and 90 < g < 170 and b < 60


def green(r, g, b):
    return g > 200 and r < 60 and b < 60


def blue(r, g, b):
    return b > 200 and r < 60 and g < 60


def yellow(r, g, b):
    return r > 200 and g > 200 and b < 60


def cyan(r, g, b):
    return g > 120 and b > 120 and r < 70 and abs(g - b) < 60


def tinted_green(r, g, b):
    return g > r + 30 and g > b + 15


def ring(height, radius=1.6, steps=16):
    """A closed polyline round the vessel V-101 (standing at (30, 2)), in engineering coordinates."""
    import math
    return [{"X": 30 + radius * math.cos(2 * math.pi * i / steps), "Y": 2 + radius * math.sin(2 * math.pi * i / steps),
             "Z": height} for i in range(steps + 1)]


class Drawings(RunningViewer):
    """Lines, labels and points of interest other programs draw into the 3D view, by drawing; and a message
    box whose answer goes back to the program that asked."""

    def send(self, client, request_id, name, parameters=(), **members):
        client.command(name, request_id, list(parameters), **members)
        result = client.result_of(request_id)
        return result["ErrorCode"], result["ErrorMessage"]

    def wait_for(self, condition, what, deadline=60):
        Commands.wait_for(self, condition, what, deadline)

    def settled(self, colour):
        """The count of pixels of a colour once two grabs a moment apart agree."""
        counts = [count_pixels(colour)]
        self.wait_for(lambda: counts.append(count_pixels(colour)) or abs(counts[-1] - counts[-2]) < 10,
                      "the view does not settle")
        return counts[-1]

    def test_a_message_box_answers_when_the_user_closes_it(self):
        client = self.client()
        client.command("GetMessageCallback", 5, AdditionalParameters={"GetMessageCallback": {
            "Message": "Pump P-101 is due", "TitleType": 0, "CustomTitle": "Maintenance", "ButtonType": 0,
            "CustomTextButton2": "Later"}})
        line = "Custom MessageBox, 3 buttons (Maintenance):[/Later/] Pump P-101 is due"
        self.wait_for(lambda: line in open(self.log).read(), "no box: " + line)
        # No answer while the box shows.
        client.sock.settimeout(1)
        with self.assertRaises(socket.timeout):
            client.result()
        client.sock.settimeout(60)
        # A click beside the box, low in the 3D view, counts as its first button.
        subprocess.run(["xdotool", "mousemove", "260", "720", "click", "1"], check=True, timeout=30)
        subprocess.run(["xdotool", "mousemove", "1900", "1070"], check=True, timeout=30)
        result = client.result_of(5)
        self.assertEqual((result["ErrorCode"], result["ErrorMessage"], result.get("ResultData")),
                         (0, "OK", {"MessageCallback": 1}))

    def test_drawings_are_drawn_kept_apart_by_their_ids_and_destroyed_whole(self):
        client = self.client()
        # Looking down at the vessel from the south.
        self.assertEqual(self.send(client, 1, "SetCameraViewLookAtTarget", ["30", "-12", "14", "30", "2", "5"]),
                         (0, "OK"))
        for colour in (orange, green, blue, yellow):
            self.wait_for(lambda: count_pixels(colour) < 20, "%s on the screen before any drawing" % colour.__name__)

        def line(colour, height, drawing=None):
            record = {"Vertices": ring(height), "Width": 0.4, "Color": colour}
            if drawing is not None:
                record["DrawingId"] = drawing
            return {"DrawLine": record}

        orange_line = line({"R": 255, "G": 128, "B": 0, "Alpha": 255}, 6)
        steps = [
            # Without a drawing id the line goes into "Default".
            ("DrawLine", [], orange_line, (0, "OK"), {orange: True}),
            ("DrawLine", [], line({"R": 0, "G": 255, "B": 0, "Alpha": 255}, 4, "plan"), (0, "OK"), {green: True}),
            # Ids differ by case: "PLAN" is a drawing of its own.
            ("DrawLine", [], line({"R": 0, "G": 0, "B": 255, "Alpha": 255}, 8, "PLAN"), (0, "OK"), {blue: True}),
            ("PlaceText", [], {"PlaceText": {"DrawingId": "plan", "Text": "CHECK V-101", "Size": 1.2,
                                             "Position": {"X": 27, "Y": 0, "Z": 1}, "Alignment": 0,
                                             "EulerRotation": {"X": 0, "Y": 0, "Z": 0},
                                             "Color": {"R": 255, "G": 255, "B": 0, "Alpha": 255}}},
             (0, "OK"), {yellow: True}),
            ("DestroyDrawing", ["PLAN"], None, (0, "OK"), {blue: False, green: True, yellow: True, orange: True}),
            ("DestroyDrawing", ["PLAN"], None, (1, "Unknown drawing id: PLAN"), {}),
            ("DestroyDrawing", ["plan"], None, (0, "OK"), {green: False, yellow: False, orange: True}),
            ("DestroyDrawing", ["Default"], None, (0, "OK"), {orange: False}),
            ("DestroyDrawing", ["never used"], None, (1, "Unknown drawing id: never used"), {}),
            ("DestroyDrawing", [], None, (3, "Not enough parameters for command DestroyDrawing. Expected 1 got 0."), {}),
            ("DrawLine", [], None, (1, 'DrawLine needs its parameter record "DrawLine"'), {}),
            ("PlaceText", [], orange_line, (1, 'PlaceText needs its parameter record "PlaceText"'), {}),
            ("PlacePoi", [], None, (1, 'PlacePoi needs its parameter record "PlacePoi"'), {}),
        ]
        for number, (name, parameters, record, answer, shown) in enumerate(steps, 10):
            members = {"AdditionalParameters": record} if record else {}
            self.assertEqual(self.send(client, number, name, parameters, **members), answer, (name, parameters))
            for colour, visible in shown.items():
                if visible:
                    self.wait_for(lambda: count_pixels(colour) > 60, "no %s after %s %s" % (colour.__name__, name, parameters))
                else:
                    self.wait_for(lambda: count_pixels(colour) < 20, "%s after %s %s" % (colour.__name__, name, parameters))
        # No drawing is left: the first line's drawing is gone with it.
        self.assertEqual(self.send(client, 40, "DestroyDrawing", ["Default"]), (1, "Unknown drawing id: Default"))

    def test_copies_of_an_obj_model_stand_where_their_instances_say(self):
        client = self.client()
        self.assertEqual(self.send(client, 1, "SetCameraViewLookAtTarget", ["20", "-14", "4", "20", "2", "2"]),
                         (0, "OK"))
        models = os.path.join(self.plant, "models")
        os.makedirs(models, exist_ok=True)
        # A cube of 1.5 m whose vertices are cyan.
        corners = [(x, y, z) for x in (-0.75, 0.75) for y in (-0.75, 0.75) for z in (-0.75, 0.75)]
        faces = [(1, 3, 4, 2), (5, 6, 8, 7), (1, 2, 6, 5), (3, 7, 8, 4), (1, 5, 7, 3), (2, 4, 8, 6)]
        with open(os.path.join(models, "cube.obj"), "w") as obj:
            obj.write("o cube\n")
            obj.writelines("v %g %g %g 0 1 1\n" % corner for corner in corners)
            obj.writelines("f %d %d %d %d\n" % face for face in faces)
        outside = os.path.join(self.folder, "outside-models")
        os.makedirs(outside, exist_ok=True)
        shutil.copy(os.path.join(models, "cube.obj"), outside)
        before = self.settled(cyan)

        def instances(*xs):
            return [{"Position": {"X": x, "Y": 0, "Z": 2}, "Rotation": {"X": 0, "Y": 0, "Z": 30},
                     "Scale": {"X": 1, "Y": 1, "Z": 1}} for x in xs]

        def place(number, path, *xs):
            return self.send(client, number, "PlaceObj", AdditionalParameters={"PlaceObj": {
                "DrawingId": "models", "ObjLocalPath": path, "Instances": instances(*xs), "SuppressLoadingScreen": True}})

        self.assertEqual(place(10, "models/cube.obj", 20), (0, "OK"))
        self.wait_for(lambda: count_pixels(cyan) > before + 40, "no cube on the screen")
        one = self.settled(cyan) - before
        self.assertEqual(self.send(client, 11, "DestroyDrawing", ["models"]), (0, "OK"))
        self.wait_for(lambda: count_pixels(cyan) < before + 10, "the cube stays after its drawing went")
        # Three instances, three copies.
        self.assertEqual(place(12, "models/cube.obj", 16, 20, 24), (0, "OK"))
        self.wait_for(lambda: count_pixels(cyan) - before > 2.5 * one, "not three cubes on the screen")
        self.assertEqual(self.send(client, 13, "DestroyDrawing", ["models"]), (0, "OK"))
        self.wait_for(lambda: count_pixels(cyan) < before + 10, "the cubes stay after their drawing went")
        refused = "The address '{0}' cannot be loaded: "
        for number, path in enumerate([os.path.join(outside, "cube.obj"), "models/../../outside-models/cube.obj"], 20):
            code, message = place(number, path, 20)
            self.assertEqual(code, 1, path)
            self.assertTrue(message.startswith(refused.format(path)), message)
        self.assertEqual(self.send(client, 30, "DestroyDrawing", ["models"]), (1, "Unknown drawing id: models"))

    def test_points_of_interest_of_a_drawing_show_until_it_is_destroyed(self):
        client = self.client()
        self.assertEqual(self.send(client, 1, "SetCameraViewLookAtTarget", ["20", "-10", "3", "20", "2", "3"]),
                         (0, "OK"))
        before = self.settled(tinted_green)
        points = [{"DrawingId": "inspection", "Name": "Check %d" % i, "Position": {"X": 19 + i, "Y": 0, "Z": 3},
                   "Links": [{"Name": "Report", "Url": "https://example.com/report/%d" % i}]} for i in range(3)]
        for number, point in enumerate(points, 10):
            self.assertEqual(self.send(client, number, "PlacePoi", AdditionalParameters={"PlacePoi": point}),
                             (0, "OK"))
        self.wait_for(lambda: count_pixels(tinted_green) > before + 150, "no point of interest on the screen")
        self.assertEqual(self.send(client, 20, "DestroyDrawing", ["inspection"]), (0, "OK"))
        self.wait_for(lambda: count_pixels(tinted_green) < before + 20, "the points stay after their drawing went")


if __name__ == "__main__":
    # A group, or one test of it as GROUP.TEST.
    group, _, only = sys.argv.pop(1).partition(".")
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(globals()[group])
    if only:
        suite = unittest.TestSuite(test for test in suite if test.id().endswith("." + only))
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
