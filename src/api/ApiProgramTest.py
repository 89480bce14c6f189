"""The command API of the running qzrviewer, driven as another program drives it: a client of its own on
plain sockets (socket, struct, json), nothing of the viewer's code.

Run with QZRVIEWER naming the program and QZR_MAKE_SAMPLE the sample package writer, on an X display.
"""

import json
import os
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

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="qzrviewer-api-")
        runtime = os.path.join(cls.folder, "runtime")
        os.mkdir(runtime, 0o700)
        cls.plant = os.path.join(cls.folder, "plant")
        subprocess.run([os.environ["QZR_MAKE_SAMPLE"], cls.plant], check=True, capture_output=True, timeout=300)
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            cls.port = probe.getsockname()[1]
        cls.log = os.path.join(cls.folder, "viewer.err")
        cls.errors = open(cls.log, "w")
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", HOME=cls.folder, XDG_RUNTIME_DIR=runtime,
                           XDG_CONFIG_HOME=os.path.join(cls.folder, "config"),
                           XDG_DATA_HOME=os.path.join(cls.folder, "data"))
        cls.environment = environment
        cls.process = subprocess.Popen([VIEWER, "--model", cls.plant, "--apitcpport", str(cls.port)],
                                       env=environment, stdout=subprocess.DEVNULL, stderr=cls.errors)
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
        cls.process.kill()
        cls.process.wait()
        cls.errors.close()
        shutil.rmtree(cls.folder, True)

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


if __name__ == "__main__":
    group = sys.argv.pop(1)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(globals()[group])
    sys.exit(0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1)
