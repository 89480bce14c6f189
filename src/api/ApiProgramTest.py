"""The command API of the running qzrviewer, driven as another program drives it: a client of its own on
plain sockets (socket, struct, json), nothing of the viewer's code.

Run with QZRVIEWER naming the program and QZR_MAKE_SAMPLE the sample package writer, on an X display.
"""

import base64
import fcntl
import json
import os
import socket
import struct
import subprocess
import sys
import threading
import time
import unittest

sys.dont_write_bytecode = True  # the modules beside it are read from the source tree, which stays clean
from ApiProgramClient import VIEWER, Client, RunningViewer, saved_in, white, count_pixels_where
from ApiProgramCommands import Commands  # noqa: F401 (a group of the command line)
from ApiProgramDrawings import Drawings, SiteCameraOverlay  # noqa: F401 (groups of the command line)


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

    def test_a_link_of_a_tag_alone_selects_it_or_else_searches_for_it(self):
        # As a QR code of a tag number gives it: the tag is the object's name; a tag the model lacks goes to
        # the search panel, which searches for it (and saves its history); a found one fills the field only.
        client = self.client()
        client.command("GetObjects", 2, [], Condition="Tag=V-101")
        (vessel,) = client.result_of(2)["ResultData"]["Objects"]

        def selected():
            client.command("GetSelectedObjects", 3)
            return client.result_of(3)["ResultData"]["SelectedObjects"]

        config = os.path.join(self.folder, "config")
        self.assertEqual(self.open_link("qzrapi://?V-101").returncode, 0)
        end = time.time() + 60
        while time.time() < end and selected() != [vessel]:
            time.sleep(0.2)
        self.assertEqual(selected(), [vessel])
        self.assertEqual(self.open_link("qzrapi://?NO-SUCH-TAG-7").returncode, 0)
        end = time.time() + 60
        while time.time() < end and not saved_in(config, "NO-SUCH-TAG-7"):
            time.sleep(0.2)
        self.assertTrue(saved_in(config, "NO-SUCH-TAG-7"), "the tag the model lacks was not searched for")
        self.assertFalse(saved_in(config, "V-101"), "the tag that was found was searched for")
        # Nothing was found to select: the selection stays.
        self.assertEqual(selected(), [vessel])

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


if __name__ == "__main__":
    # A group, or one test of it as GROUP.TEST.
    group, _, only = sys.argv.pop(1).partition(".")
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(globals()[group])
    if only:
        suite = unittest.TestSuite(test for test in suite if test.id().endswith("." + only))
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
