"""The command API's client for the tests of the running qzrviewer: frames and a client on plain sockets
(socket, struct, json), the viewer with the sample plant that a group of tests drives, and the display's
pixels read back by ImageMagick."""

import json
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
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


def saved_in(folder, text):
    """Whether a file below the folder holds the text: the search panel saves its history there after every
    search."""
    for place, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(place, name), "rb") as saved:
                if text.encode() in saved.read():
                    return True
    return False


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
