"""A client of the viewer's command API of its own, written from the protocol alone: a TCP connection to
127.0.0.1, the identifier "QZRAPI1\\n", then JSON messages each framed by a 4-byte big-endian length, and
results framed the same way. It starts qzrviewer with a model on the command line and checks what the
viewer answers about its life cycle and what a highlight shows.

Run with QZRVIEWER naming the program and QZR_MAKE_SAMPLE the sample package writer, on an X display;
pictures are decoded by ImageMagick's `convert`.
"""

import base64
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

IDENTIFIER = b"QZRAPI1\n"
DEADLINE = 180


class Connection:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=120)
        self.sock.sendall(IDENTIFIER)
        self.pending = b""
        self.next_id = 1

    def close(self):
        self.sock.close()

    def _take(self, count):
        while len(self.pending) < count:
            chunk = self.sock.recv(1 << 16)
            if not chunk:
                raise EOFError("the viewer closed the connection")
            self.pending += chunk
        data, self.pending = self.pending[:count], self.pending[count:]
        return data

    def ask(self, command, parameters=(), condition=None):
        """Sends one command and returns its result (results of other requests are skipped)."""
        request_id = self.next_id
        self.next_id += 1
        message = {"Command": command, "RequestId": request_id, "CommandParameters": [str(p) for p in parameters]}
        if condition is not None:
            message["Condition"] = condition
        body = json.dumps(message).encode("utf-8")
        self.sock.sendall(struct.pack(">i", len(body)) + body)
        while True:
            (length,) = struct.unpack(">i", self._take(4))
            result = json.loads(self._take(length).decode("utf-8"))
            if result.get("RequestId") == request_id:
                return result


def until(condition, what, deadline=DEADLINE):
    end = time.time() + deadline
    while True:
        value = condition()
        if value:
            return value
        if time.time() > end:
            raise AssertionError("gave up waiting: " + what)
        time.sleep(0.25)


def decode(png):
    """(width, height, RGB bytes) of a PNG, decoded by ImageMagick."""
    ppm = subprocess.run(["convert", "png:-", "-depth", "8", "ppm:-"], input=png, capture_output=True,
                         check=True, timeout=60).stdout
    fields, position = [], 0
    while len(fields) < 4:
        while ppm[position:position + 1].isspace():
            position += 1
        end = position
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[position:end])
        position = end
    return int(fields[1]), int(fields[2]), ppm[position + 1:]


class ModelOnTheCommandLine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="qzr-api-peer-")
        runtime = os.path.join(cls.folder, "runtime")
        os.mkdir(runtime, 0o700)
        plant = os.path.join(cls.folder, "plant")
        subprocess.run([os.environ["QZR_MAKE_SAMPLE"], plant], check=True, capture_output=True, timeout=300)
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            cls.port = probe.getsockname()[1]
        cls.log = open(os.path.join(cls.folder, "viewer.log"), "w")
        environment = dict(os.environ, QT_QPA_PLATFORM="xcb", HOME=cls.folder, XDG_RUNTIME_DIR=runtime,
                           XDG_CONFIG_HOME=os.path.join(cls.folder, "config"),
                           XDG_DATA_HOME=os.path.join(cls.folder, "data"))
        cls.viewer = subprocess.Popen([os.environ.get("QZRVIEWER", "qzrviewer"), "--model", plant,
                                       "--apitcpport", str(cls.port)],
                                      env=environment, stdout=subprocess.DEVNULL, stderr=cls.log)

        def connected():
            if cls.viewer.poll() is not None:
                raise AssertionError("the viewer ended with %s" % cls.viewer.returncode)
            try:
                return Connection(cls.port)
            except OSError:
                return None

        cls.api = until(connected, "the viewer's command port")

    @classmethod
    def tearDownClass(cls):
        cls.api.close()
        if cls.viewer.poll() is not None:
            sys.stderr.write("the viewer ended with %s\n" % cls.viewer.returncode)
        cls.viewer.kill()
        cls.viewer.wait()
        cls.log.close()
        shutil.rmtree(cls.folder, True)

    def succeeds(self, command, parameters=(), condition=None):
        result = self.api.ask(command, parameters, condition)
        self.assertEqual((result["ErrorCode"], result["ErrorMessage"]), (0, "OK"), (command, result))
        return result.get("ResultData")

    def counts(self):
        return self.succeeds("GetLifeCycleState")["LifeCycleState"]

    def loaded(self):
        until(lambda: self.counts()["ModelFinishedLoading"] >= 1, "the model's loading to end")

    def picture(self):
        """The view as a 320 x 200 PNG's pixels."""
        data = self.succeeds("TakeScreenshot", [320, 200, 0, "png"])
        return decode(base64.b64decode(data["TakeScreenshot"]["ImageData"]))[2]

    def picture_when(self, condition, what):
        """The first picture, taken again and again, that fulfils the condition."""
        shots = []

        def fulfilled():
            shots.append(self.picture())
            return condition(shots[-1], shots[-2] if len(shots) > 1 else None)

        until(fulfilled, what)
        return shots[-1]

    def test_1_the_model_given_at_start_goes_through_the_model_selection(self):
        self.loaded()
        counts = self.counts()
        self.assertEqual(list(counts), ["WaitingForModelSelection", "ModelLoadingStarted", "ModelFinishedLoading",
                                        "CustomAttributesFinishedLoading"])
        self.assertEqual((counts["WaitingForModelSelection"], counts["ModelLoadingStarted"],
                          counts["ModelFinishedLoading"]), (1, 1, 1), counts)
        self.assertGreaterEqual(counts["CustomAttributesFinishedLoading"], 0)

    def test_2_a_highlight_greys_the_other_objects_and_hides_none(self):
        self.loaded()
        vessel = "Tag=V-101"

        def differs(a, b, i):
            return abs(a[i] - b[i]) + abs(a[i + 1] - b[i + 1]) + abs(a[i + 2] - b[i + 2]) > 24

        def changed(a, b, share):
            return sum(1 for i in range(0, len(a), 3) if differs(a, b, i)) > len(a) // 3 * share

        # These commands answer without data.
        self.assertFalse(self.succeeds("ResetView"))
        normal = self.picture_when(lambda shot, before: shot == before, "the view to settle")
        self.assertFalse(self.succeeds("ShowOnly", condition=vessel))
        alone = self.picture_when(lambda shot, before: shot == before and changed(shot, normal, 0.02),
                                  "the other objects to go")
        # Where the other objects are: drawn normally, gone when the vessel is shown alone.
        rest = [i for i in range(0, len(normal), 3) if differs(normal, alone, i)]
        self.assertFalse(self.succeeds("ResetView"))
        self.picture_when(lambda shot, _: sum(1 for i in rest if not differs(shot, normal, i)) > len(rest) * 0.9,
                          "the other objects to come back")
        self.assertFalse(self.succeeds("Highlight", condition=vessel))

        # Highlighted, the other objects are still there, and not in their own colours.
        def greyed(shot, _):
            shown = sum(1 for i in rest if differs(shot, alone, i))
            recoloured = sum(1 for i in rest if differs(shot, normal, i))
            return shown > len(rest) * 0.5 and recoloured > len(rest) * 0.5

        highlighted = self.picture_when(greyed, "the other objects to show greyed")
        if os.environ.get("QZR_PEER_PICTURES"):
            for name, rgb in (("normal", normal), ("highlighted", highlighted), ("alone", alone)):
                with open(os.path.join(os.environ["QZR_PEER_PICTURES"], name + ".ppm"), "wb") as out:
                    out.write(b"P6 320 200 255\n" + rgb)
        self.assertFalse(self.succeeds("ClearHighlight"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
