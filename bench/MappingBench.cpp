// The 2D-to-3D mapping's two costs a user waits for. Reading the EXIF data of 1 000 JPEG pictures (each
// 4000 x 3000 in its header, with the tags a camera writes: make, model, focal length, exposure, GPS) by
// our reader, against exiftool reading the same tags of the same 1 000 files in one run (its figure
// includes starting perl and reading the files, as a user running it would pay). And a mapped picture page
// (a JPEG of 2000 x 1500 made a one-page PDF) drawn at 150 dpi by the viewer's drawing program, against
// pdftoppm drawing the same page of the same file at 150 dpi into an uncompressed picture (PPM, so that
// no PNG compression weighs on it). Medians of 5 runs in milliseconds.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "MedianTime.h"
#include "pid/export/JpegPdfWriter.h"
#include "pid/view/PdfDocument.h"
#include "tools/mapping/ExifReader.h"
#include "tools/mapping/ExifTestSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The median of 5 runs in milliseconds.
double MedianMs(const std::function<void()>& run) {
    return qzr::benchsupport::MedianMicroseconds([] {}, run, 5) / 1000.0;
}

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool Run(const std::string& command) {
    return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

struct Folder {
    fs::path Path = fs::temp_directory_path() / ("qzr-mapping-bench-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(Path); }
    ~Folder() { fs::remove_all(Path); }
};

// A camera's EXIF: the main directory, the EXIF directory and the GPS directory.
Bytes CameraJpeg() {
    using namespace qzr::tools::exiftest;
    const TiffWriter w(true);
    const Directory main{
        {TiffWriter::Ascii(0x010F, "Canon"), TiffWriter::Ascii(0x0110, "Canon PowerShot G7 X"),
         w.Short(0x0112, 1), w.Rational(0x011A, {{72, 1}}), w.Rational(0x011B, {{72, 1}}), w.Short(0x0128, 2),
         TiffWriter::Ascii(0x0131, "Firmware 1.0"), TiffWriter::Ascii(0x0132, "2026:12:31 12:00:00"),
         w.Pointer(0x8769, 1), w.Pointer(0x8825, 2)},
        std::nullopt};
    const Directory exif{{w.Rational(0x829A, {{1, 250}}), w.Rational(0x829D, {{28, 10}}),
                          w.Short(0x8827, 200), w.Rational(0x920A, {{88, 10}}), w.Short(0x9209, 16),
                          w.Long(0xA002, 4000), w.Long(0xA003, 3000), w.Short(0xA405, 24)},
                         std::nullopt};
    const Directory gps{{TiffWriter::Ascii(1, "N"), w.Rational(2, {{48, 1}, {30, 1}, {1512, 100}}),
                         TiffWriter::Ascii(3, "E"), w.Rational(4, {{11, 1}, {15, 1}, {0, 1}})},
                        std::nullopt};
    return Jpeg(w.Write({main, exif, gps}), 4000, 3000);
}

void BM_ExifOf1000Jpegs(benchmark::State& state) {
    Folder folder;
    const Bytes jpeg = CameraJpeg();
    for (int i = 0; i < 1000; ++i) {
        WriteAll(folder.Path / ("p" + std::to_string(i) + ".jpg"), jpeg);
    }
    std::vector<Bytes> files;
    for (int i = 0; i < 1000; ++i) {
        files.push_back(ReadAll(folder.Path / ("p" + std::to_string(i) + ".jpg")));
    }
    const std::string exiftool =
        "exiftool -fast2 -q -s -Make -Model -FocalLength -FocalLengthIn35mmFormat "
        "-ExposureTime -FNumber -GPSLatitude -GPSLongitude -ImageWidth -ImageHeight '" +
        folder.Path.string() + "'";
    double ours = 0;
    double peer = 0;
    double width = 0;
    for (auto _ : state) {
        ours = MedianMs([&] {
            for (const Bytes& file : files) {
                width += qzr::tools::ExifReader::ReadJpeg(file, "p.jpg").Width;
            }
        });
        peer = MedianMs([&] {
            if (!Run(exiftool)) {
                state.SkipWithError("exiftool did not run");
            }
        });
    }
    benchmark::DoNotOptimize(width);
    state.counters["ours_ms"] = ours;
    state.counters["exiftool_ms"] = peer;
    std::printf("EXIF of 1000 JPEGs: our reader %.2f ms, exiftool %.2f ms (medians of 5)\n", ours, peer);
}

void BM_MappedPageAt150Dpi(benchmark::State& state) {
    Folder folder;
    const fs::path jpegPath = folder.Path / "picture.jpg";
    if (!Run("/usr/bin/python3 -c \"from PIL import Image, ImageDraw; im = Image.new('RGB', (2000, 1500), "
             "(230, 230, 220)); d = ImageDraw.Draw(im); [d.line((i * 20, 0, 2000 - i * 20, 1500), fill=(i % "
             "255, 40, "
             "90), width=3) for i in range(100)]; im.save('" +
             jpegPath.string() + "', quality=90)\"")) {
        state.SkipWithError("PIL did not write the picture");
        return;
    }
    const Bytes pdf = qzr::pid::WriteJpegPdfPage(ReadAll(jpegPath), 2000, 1500);
    const fs::path pdfPath = folder.Path / "page.pdf";
    WriteAll(pdfPath, pdf);
    const qzr::pid::PdfDocument document(pdf, "page.pdf");
    const std::string pdftoppm =
        "pdftoppm -r 150 -f 1 -l 1 '" + pdfPath.string() + "' '" + (folder.Path / "out").string() + "'";
    double ours = 0;
    double peer = 0;
    int pixels = 0;
    for (auto _ : state) {
        ours = MedianMs([&] { pixels += document.RenderPage(0, 150.0F / 72.0F).Width; });
        peer = MedianMs([&] {
            if (!Run(pdftoppm)) {
                state.SkipWithError("pdftoppm did not run");
            }
        });
    }
    benchmark::DoNotOptimize(pixels);
    state.counters["ours_ms"] = ours;
    state.counters["pdftoppm_ms"] = peer;
    std::printf("Mapped picture page at 150 dpi: drawing program %.2f ms, pdftoppm %.2f ms (medians of 5)\n",
                ours, peer);
}

}  // namespace

BENCHMARK(BM_ExifOf1000Jpegs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MappedPageAt150Dpi)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
