// Hostile 3D sketch files against the sketch file reader: what reading each costs in time and memory.
//   bench_sketchfilelimits write <kind> <file>   writes one of the files:
//     empty   33 554 424 empty item records ("{}") in one content.json, deflated
//     boxes   10 000 000 box records ({"Type":100}), deflated
//     nested  a nested container whose content is 80 000 000 empty records, the container deflated again
//     real    a sketch of 20 000 box records as the program writes them (what a large real sketch costs)
//   bench_sketchfilelimits read <file>           reads it as the viewer's load does and prints the outcome,
//                                                 the time and the peak resident size.
// The peak resident size is that of the whole process, so each file is read by a run of its own (run the
// read under /usr/bin/time -v for the same figure from outside).

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "core/json/OrderedJson.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/SerializationContainer.h"
#include "sketches/files/SketchFile.h"

namespace {

using namespace qzr;

// A content text of `count` copies of the record as the sketch's items.
std::string Content(const std::string& record, std::size_t count) {
    std::string text = R"({"FileVersionMajor": 6, "FileVersionMinor": 1, "SketchItems": [)";
    text.reserve(text.size() + count * (record.size() + 1) + 4);
    for (std::size_t i = 0; i < count; ++i) {
        text += record;
        text += i + 1 < count ? "," : "";
    }
    return text + "]}";
}

shared::SerializationContainer Sketch(std::string content) {
    shared::SerializationContainer container;
    shared::Metadata info;
    info.FeatureType = shared::FeatureTypes::Sketch;
    info.MajorVersion = 6;
    info.MinorVersion = 1;
    info.Name = "Hostile";
    container.Info = info;
    container.Content = std::move(content);
    return container;
}

std::string RealContent() {
    sketches::files::SketchModel model;
    for (int i = 0; i < 20000; ++i) {
        core::OrderedJson record = core::OrderedJson::object();
        record["Type"] = 100;
        record["ObjectId"] = core::Guid::NewGuid().ToString();
        record["Name"] = "Box of the pump platform " + std::to_string(i);
        record["Position"] = {{"X", i * 0.5}, {"Y", 1.0}, {"Z", 2.0}};
        record["Rotation"] = {{"X", 0.0}, {"Y", 90.0}, {"Z", 0.0}};
        record["Color"] = "#808080FF";
        record["DynamicProperties"] = {{"Height", "1.25"}, {"Tag", "P-" + std::to_string(i)}};
        record["LengthX"] = 1.0;
        record["LengthY"] = 2.0;
        record["LengthZ"] = 0.5;
        model.SketchItems.push_back(std::move(record));
    }
    return sketches::files::WriteContent(model);
}

int Write(const std::string& kind, const std::string& file) {
    shared::SerializationContainer container;
    if (kind == "empty") {
        container = Sketch(Content("{}", (std::size_t{1} << 25) - 8));
    } else if (kind == "boxes") {
        container = Sketch(Content(R"({"Type":100})", 10'000'000));
    } else if (kind == "nested") {
        container = Sketch(Content("{}", 1));
        container.Dependencies["inner"] =
            std::make_shared<shared::SerializationContainer>(Sketch(Content("{}", 80'000'000)));
    } else if (kind == "real") {
        container = Sketch(RealContent());
    } else {
        std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
        return 2;
    }
    std::vector<std::uint8_t> bytes;
    container.Serialize(bytes);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("%s: %zu bytes\n", file.c_str(), bytes.size());
    return 0;
}

int Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const auto start = std::chrono::steady_clock::now();
    std::string outcome;
    try {
        const auto read = sketches::files::ReadSketchFile(bytes, ".qzrsk");
        outcome = "read, " + std::to_string(read.Model.SketchItems.size()) + " records";
    } catch (const std::exception& e) {
        outcome = std::string("refused: ") + e.what();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s (%zu bytes): %s\n  %.2f s, peak resident %.1f MB\n", file.c_str(), bytes.size(),
                outcome.c_str(), seconds, static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write" && argc == 4) {
        return Write(argv[2], argv[3]);
    }
    if (command == "read" && argc == 3) {
        return Read(argv[2]);
    }
    std::fprintf(stderr, "usage: %s write empty|boxes|nested|real FILE | read FILE\n", argv[0]);
    return 2;
}
