"""The demo plant as the viewer draws it without a window: from its folder and from nginx.

Needs QZRVIEWER (the program) and QZR_MAKE_SAMPLE (the sample package writer). Checks the share of the
picture the plant covers and that the package's own colours appear, and that the package served over
HTTP gives the same picture.
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

VIEWER = os.environ["QZRVIEWER"]
MAKE_SAMPLE = os.environ["QZR_MAKE_SAMPLE"]
NGINX = "/usr/sbin/nginx"
BACKGROUND = (49, 77, 121)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def is_background(pixel):
    return all(abs(a - b) <= 2 for a, b in zip(pixel, BACKGROUND))


def direction(rgb):
    length = sum(c * c for c in rgb) ** 0.5
    return tuple(c / length for c in rgb) if length > 0 else (0.0, 0.0, 0.0)


class DemoPlantPicture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="qzr-demo-picture-")
        cls.package = os.path.join(cls.folder, "demo-plant")
        subprocess.run([MAKE_SAMPLE, cls.package], check=True, capture_output=True)
        # A settings folder of the test's own, whose background colour setting puts a plain background
        # in place of the sky, so that the plant can be told from it.
        cls.config = os.path.join(cls.folder, "config")
        os.makedirs(os.path.join(cls.config, "qzr-viewer"))
        with open(os.path.join(cls.config, "qzr-viewer", "userConfig.qzr"), "w") as out:
            out.write('{"ConfigVersion": 4, "UserSettings": [{"BackgroundColor": "#314D79"}]}')

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, True)

    def picture(self, model, name):
        path = os.path.join(self.folder, name)
        result = subprocess.run([VIEWER, "--offscreen", "--model", model, "--width", "480", "--height", "320",
                                 "--screenshot", path], capture_output=True, text=True, timeout=300,
                                env=dict(os.environ, XDG_CONFIG_HOME=self.config))
        self.assertEqual(result.returncode, 0, result.stderr)
        with Image.open(path) as image:
            return list(image.convert("RGB").getdata())

    def test_the_plant_fills_part_of_the_picture_in_its_colours(self):
        pixels = self.picture(self.package, "folder.png")
        plant = [p for p in pixels if not is_background(p)]
        self.assertGreater(len(plant) / len(pixels), 0.03)
        self.assertLess(len(plant) / len(pixels), 0.9)
        # The sample gives its steel yellow, its vessels grey and its pipes blue: each shows as lit.
        found = set()
        for pixel in plant:
            d = direction(pixel)
            if d[0] > 0.6 and d[1] > 0.5 and d[2] < 0.35:
                found.add("yellow")
            elif abs(d[0] - d[1]) < 0.05 and abs(d[1] - d[2]) < 0.05:
                found.add("grey")
        self.assertEqual(found, {"yellow", "grey"})

    def test_the_tank_wears_the_band_of_its_texture(self):
        # The package paints a magenta band round the storage tank's shell: it shows only once the
        # texture is on the tank's part.
        pixels = self.picture(self.package, "texture.png")
        band = [p for p in pixels if p[0] > 25 and p[0] > 3 * p[1] and p[2] > 3 * p[1]]
        self.assertGreater(len(band), 100)

    def test_a_pdf_plan_listed_by_the_package_lies_under_the_plant(self):
        # The package lays the first page of a PDF (red, with a blue square) flat under the plant, in
        # tiles of about 5 m; a name that leaves the folder is refused.
        package = os.path.join(self.folder, "planned-plant")
        subprocess.run([MAKE_SAMPLE, package], check=True, capture_output=True)
        planes = os.path.join(package, "Data", "texturedPlanes")
        os.makedirs(planes)
        content = b"1 0 0 rg 0 0 842 595 re f\n0 0 1 rg 100 100 200 200 re f\n"
        objects = [b"<< /Type /Catalog /Pages 2 0 R >>", b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 842 595] /Contents 4 0 R >>",
                   b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream"]
        pdf = b"%PDF-1.4\n"
        offsets = []
        for number, body in enumerate(objects, 1):
            offsets.append(len(pdf))
            pdf += b"%d 0 obj\n" % number + body + b"\nendobj\n"
        xref = len(pdf)
        pdf += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
        pdf += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
        pdf += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
        with open(os.path.join(planes, "plan.pdf"), "wb") as out:
            out.write(pdf)
        with open(os.path.join(planes, "texturedPlanesIndex.txt"), "w") as out:
            out.write(" plan.pdf \n\n../attributeKeys.bytes\n")
        with open(os.path.join(planes, "plan.json"), "w") as out:
            out.write('{"Origin2d": {"X": 0, "Y": 0}, "ViewPort2d": {"X": 0.297, "Y": 0.21}, '
                      '"Origin3d": {"X": 25, "Y": -5, "Z": -0.05}, "Scale": 150, '
                      '"Rotation": {"X": 0, "Y": 90, "Z": 0}}')
        pixels = self.picture(package, "plan.png")
        red = sum(1 for p in pixels if p[0] > 200 and p[1] < 40 and p[2] < 40)
        blue = sum(1 for p in pixels if p[2] > 200 and p[0] < 40 and p[1] < 40)
        self.assertGreater(red / len(pixels), 0.05)
        self.assertGreater(blue, 100)

    def test_a_plant_of_many_triangles_is_in_its_picture_too(self):
        # Some 300,000 triangles: a plant the window draws in parts over several frames at rest.
        package = os.path.join(self.folder, "larger-plant")
        subprocess.run([MAKE_SAMPLE, "--objects", "5000", package], check=True, capture_output=True)
        pixels = self.picture(package, "larger.png")
        plant = [p for p in pixels if not is_background(p)]
        self.assertGreater(len(plant) / len(pixels), 0.03)

    def test_the_package_served_by_nginx_gives_the_same_picture(self):
        port = free_port()
        prefix = os.path.join(self.folder, "nginx")
        os.makedirs(os.path.join(prefix, "tmp"), exist_ok=True)
        conf = os.path.join(prefix, "nginx.conf")
        with open(conf, "w") as out:
            out.write(f"""daemon off; master_process off; worker_processes 1;
{"user root root;" if os.geteuid() == 0 else ""}
pid {prefix}/nginx.pid; error_log {prefix}/error.log warn;
events {{ worker_connections 64; }}
http {{
  access_log off; client_body_temp_path {prefix}/tmp/body; proxy_temp_path {prefix}/tmp/proxy;
  fastcgi_temp_path {prefix}/tmp/fastcgi; uwsgi_temp_path {prefix}/tmp/uwsgi; scgi_temp_path {prefix}/tmp/scgi;
  default_type application/octet-stream;
  server {{ listen 127.0.0.1:{port}; root {self.folder}; }}
}}
""")
        server = subprocess.Popen([NGINX, "-p", prefix, "-c", conf, "-e", os.path.join(prefix, "error.log")])
        try:
            for _ in range(100):
                try:
                    socket.create_connection(("127.0.0.1", port), timeout=0.1).close()
                    break
                except OSError:
                    time.sleep(0.05)
            served = self.picture(f"http://127.0.0.1:{port}/demo-plant/", "served.png")
        finally:
            server.kill()
            server.wait()
        local = self.picture(self.package, "local.png")
        different = sum(1 for a, b in zip(local, served) if a != b)
        self.assertLess(different / len(local), 0.001)


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)
