// The 3D sketch file: the save and the load of a sketch of 1 000 item records (container, content and
// the repairs an older file gets), in ms per item, beside the JSON text of the same records written and
// read alone; and the import of an OBJ file of 10^6 triangles, in ms, beside splitting the same bytes
// into lines and fields.

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "MedianTime.h"
#include "core/json/OrderedJson.h"
#include "sketches/files/SketchFile.h"
#include "sketches/importing/ObjImporter.h"

namespace {

using namespace qzr::sketches;
using qzr::core::OrderedJson;

constexpr int kItems = 1000;

files::SketchModel ThousandItems() {
    files::SketchModel model;
    model.ApplicationVersion = "bench";
    for (int i = 0; i < kItems; ++i) {
        OrderedJson record = OrderedJson::object();
        record["Type"] = 100;
        record["ObjectId"] = "6f1c2d3e-4a5b-4c6d-8e7f-" + std::to_string(100000000000 + i);
        record["Name"] = "Box of the pump platform " + std::to_string(i);
        record["Position"] = {{"X", i * 0.5}, {"Y", 1.0}, {"Z", 2.0}};
        record["Rotation"] = {{"X", 0.0}, {"Y", 90.0}, {"Z", 0.0}};
        record["Color"] = "#808080FF";
        record["Deactivated"] = false;
        record["DynamicProperties"] = {
            {"Height", "1.25"}, {"Material", "Steel S355"}, {"Tag", "P-" + std::to_string(i)}};
        record["LaserscanClippingMode"] = 0;
        record["LengthX"] = 1.0;
        record["LengthY"] = 2.0;
        record["LengthZ"] = 0.5;
        model.SketchItems.push_back(std::move(record));
    }
    return model;
}

// A grid of 501 × 1001 vertices: 10^6 triangles, as an exporter of another program writes them.
std::string MillionTriangles() {
    constexpr int kRows = 501;
    constexpr int kColumns = 1001;
    std::ostringstream out;
    out << "o Grid\n";
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            out << "v " << c * 0.01 << ' ' << r * 0.01 << ' ' << ((r * 7 + c * 3) % 11) * 0.001 << '\n';
        }
    }
    out << "vn 0 0 1\n";
    for (int r = 0; r + 1 < kRows; ++r) {
        for (int c = 0; c + 1 < kColumns; ++c) {
            const int a = r * kColumns + c + 1;
            const int b = a + 1;
            const int d = a + kColumns;
            const int e = d + 1;
            out << "f " << a << "//1 " << b << "//1 " << e << "//1\n";
            out << "f " << a << "//1 " << e << "//1 " << d << "//1\n";
        }
    }
    return out.str();
}

double MedianMs(const std::function<void()>& run, int runs) {
    return qzr::benchsupport::MedianMicroseconds([] {}, run, runs) / 1000.0;
}

}  // namespace

int main() {
    const auto model = ThousandItems();
    std::vector<std::uint8_t> bytes;
    const double save = MedianMs(
        [&] {
            bytes.clear();
            files::CreateSketchContainer(model, std::vector<std::uint8_t>(20000, 7), "Bench",
                                         qzr::core::Guid::NewGuid())
                .Serialize(bytes);
        },
        21);
    std::size_t loaded = 0;
    const double load = MedianMs(
        [&] {
            auto file = files::ReadSketchFile(bytes, ".qzrsk");
            files::FixLoadedSketch(file.Model, 5, 0);
            loaded = file.Model.SketchItems.size();
        },
        21);
    std::string text;
    const double jsonWrite = MedianMs([&] { text = model.ToJson().dump(2); }, 21);
    const double jsonRead = MedianMs([&] { loaded += OrderedJson::parse(text)["SketchItems"].size(); }, 21);
    std::printf(
        "sketch file of %d items (%zu bytes): save %.4f ms per item, load %.4f ms per item "
        "(JSON text alone: write %.4f, read %.4f ms per item)\n",
        kItems, bytes.size(), save / kItems, load / kItems, jsonWrite / kItems, jsonRead / kItems);

    const auto obj = MillionTriangles();
    std::size_t triangles = 0;
    const double import = MedianMs(
        [&] {
            const auto meshes = importing::ObjImporter::Import(obj, "grid.obj");
            triangles = meshes.empty() ? 0 : meshes[0].Triangles.size() / 3;
        },
        5);
    std::size_t fields = 0;
    const double split = MedianMs(
        [&] {
            fields = 0;
            std::string_view rest(obj);
            bool inField = false;
            for (const char c : rest) {
                const bool space = c == ' ' || c == '\n';
                fields += (!space && !inField) ? 1 : 0;
                inField = !space;
            }
        },
        5);
    std::printf(
        "OBJ import of %zu triangles (%zu bytes): %.1f ms (splitting the same bytes into %zu fields: %.1f "
        "ms)\n",
        triangles, obj.size(), import, fields, split);
    return loaded == 0 ? 1 : 0;
}
