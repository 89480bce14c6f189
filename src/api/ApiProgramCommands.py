"""The commands of the running qzrviewer's API, each table sent as requests by a client of its own and
checked by their answers and their effect on the screen."""

import base64
import json
import os
import re
import subprocess
import time

from ApiProgramClient import RunningViewer, saved_in, screen_pixels, count_pixels, magenta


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
            return saved_in(config, text)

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
