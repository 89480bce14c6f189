// Drawings: a drawing of 10^4 objects on one A3 area (rendered three times off-screen, edges found,
// coloured, written as PNG, traced per colour and written as the SVG page), and the tracing of a
// 4000 × 3000 picture of outlines beside potrace on the same picture (a PBM file; its time includes
// reading that file and writing its SVG, ours starts from the picture in memory).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "HeadlessContext.h"
#include "MedianTime.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Scene.h"
#include "math/tracer/Tracer.h"
#include "output/drawings/DrawingCreation.h"
#include "testing/base/PeakMemory.h"

namespace {

using namespace qzr;
using math::types::Matrix4x4;
using math::types::Vector3;

// A cube of edge 1 about its centre; each corner's normal points out of it diagonally.
std::shared_ptr<engine::Mesh> Cube() {
    std::vector<Vector3> corners;
    std::vector<Vector3> normals;
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner((i & 1) ? 0.5F : -0.5F, (i & 2) ? 0.5F : -0.5F, (i & 4) ? 0.5F : -0.5F);
        corners.push_back(corner);
        normals.push_back(corner.normalized());
    }
    const std::vector<std::int32_t> triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    auto mesh = std::make_shared<engine::Mesh>("Cube");
    mesh->SetVertices(std::move(corners));
    mesh->SetNormals(std::move(normals));
    mesh->SetTriangles(triangles);
    return mesh;
}

double DrawingSeconds() {
    engine::Scene scene;
    const auto cube = Cube();
    output::drawings::DrawingInput input;
    input.Name = "Bench";
    const std::string page =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"420mm\" height=\"297mm\"><g id=\"layer1\"><text>"
        "###DRAWINGNAME### ###SCALE###</text></g><g id=\"layer3\" /></svg>";
    input.TemplatePage.assign(page.begin(), page.end());
    output::drawings::DrawingArea area;
    area.Left = 15;
    area.Top = 15;
    area.Width = 390;
    area.Height = 267;
    area.ViewDirection = math::ViewDirection::FromTopSouthWest;
    input.Areas.push_back(area);
    input.MaxTextureSize = 8192;
    std::mt19937 random(7);
    for (int i = 0; i < 10000; ++i) {
        const float height = 0.3F + static_cast<float>(random() % 100) / 50.0F;
        const Matrix4x4 place = Matrix4x4::TRS(
            {static_cast<float>(i % 100) * 1.5F, height / 2.0F, static_cast<float>(i / 100) * 1.5F},
            math::types::Quaternion::identity, {1.0F, height, 1.0F});
        input.Objects.push_back(
            {{{cube, place}}, 0xFF000000u | static_cast<std::uint32_t>(random() & 0xFFFFFF)});
    }
    bool done = false;
    std::size_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    core::Routine routine = output::drawings::SvgImporterAndExporter::CreateDrawing(
        std::move(input), [](const std::string&, float) { return true; },
        [&](std::optional<output::drawings::DrawingResult> result) {
            done = result.has_value();
            bytes = result ? result->Svg.size() : 0;
        });
    while (routine.Step()) {
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("drawing of 10^4 objects: %.2f s (%s, SVG page %.1f MB)\n", seconds, done ? "made" : "FAILED",
                static_cast<double>(bytes) / 1e6);
    return seconds;
}

// Outlines of rectangles and discs, two pixels wide, over a 4000 × 3000 picture.
std::vector<bool> Outlines(int width, int height) {
    std::vector<bool> set(static_cast<std::size_t>(width) * height, false);
    std::mt19937 random(11);
    for (int shape = 0; shape < 3000; ++shape) {
        const int x0 = static_cast<int>(random() % static_cast<unsigned>(width - 200));
        const int y0 = static_cast<int>(random() % static_cast<unsigned>(height - 200));
        const int w = 10 + static_cast<int>(random() % 190);
        const int h = 10 + static_cast<int>(random() % 190);
        const bool disc = shape % 3 == 0;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                bool on;
                if (disc) {
                    const double dx = (x - x0 - w / 2.0) / (w / 2.0);
                    const double dy = (y - y0 - h / 2.0) / (h / 2.0);
                    const double r = dx * dx + dy * dy;
                    on = r <= 1.0 && r >= 0.9;
                } else {
                    on = x < x0 + 2 || x >= x0 + w - 2 || y < y0 + 2 || y >= y0 + h - 2;
                }
                if (on) {
                    set[static_cast<std::size_t>(y) * width + x] = true;
                }
            }
        }
    }
    return set;
}

}  // namespace

int main() {
    if (!benchsupport::HeadlessContext()) {
        std::printf("no EGL device: the drawing is skipped\n");
    } else {
        benchsupport::HeadlessContext()->MakeCurrent();
        DrawingSeconds();
    }

    constexpr int width = 4000;
    constexpr int height = 3000;
    const std::vector<bool> set = Outlines(width, height);
    const auto directory =
        std::filesystem::temp_directory_path() / ("qzr-drawing-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const auto pbm = directory / "outlines.pbm";
    {
        std::ofstream out(pbm, std::ios::binary);
        out << "P4\n" << width << ' ' << height << '\n';
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; x += 8) {
                unsigned char byte = 0;
                for (int b = 0; b < 8 && x + b < width; ++b) {
                    byte |= set[static_cast<std::size_t>(y) * width + x + b] ? (0x80 >> b) : 0;
                }
                out.put(static_cast<char>(byte));
            }
        }
    }
    std::size_t curves = 0;
    testing::ResetPeakMemory();
    const std::int64_t before = testing::PeakKilobytes();
    const double ours =
        benchsupport::MedianMicroseconds([] {},
                                         [&] {
                                             std::vector<std::uint32_t> bitmap(set.size());
                                             for (std::size_t i = 0; i < set.size(); ++i) {
                                                 bitmap[i] = set[i] ? 0u : 0xFFFFFFFFu;
                                             }
                                             math::Tracer tracer(std::move(bitmap), width, height);
                                             tracer.SetColor(0u);
                                             tracer.Trace();
                                             curves = tracer.CurveList.size();
                                         },
                                         3);
    const std::int64_t peak = testing::PeakKilobytes();
    const std::string command = "potrace -b svg -z minority -o /dev/null '" + pbm.string() + "'";
    const double theirs =
        benchsupport::MedianMicroseconds([] {}, [&] { (void)std::system(command.c_str()); }, 3);
    std::printf("tracing 4000 x 3000 (%zu outlines): %.0f ms, peak memory +%.0f MB\n", curves, ours / 1000.0,
                static_cast<double>(peak - before) / 1024.0);
    std::printf("potrace on the same picture: %.0f ms\n", theirs / 1000.0);
    std::printf("ratio ours / potrace: %.2f\n", ours / theirs);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
    return 0;
}
