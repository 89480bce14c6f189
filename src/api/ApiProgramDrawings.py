"""Pictures and drawings other programs lay into the running qzrviewer's 3D view through its API: a site
camera's picture laid over the model, and lines, labels and points of interest drawn by drawing."""

import json
import os
import shutil
import socket
import struct
import subprocess
import time

from ApiProgramClient import RunningViewer, count_pixels, magenta
from ApiProgramCommands import Commands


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
