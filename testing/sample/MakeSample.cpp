// qzr-make-sample [--objects N] [folder]: writes the demo plant package (default
// build/samples/demo-plant), or with --objects a plant of exactly N objects made of repeated areas.
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace {

int Usage() {
    std::fprintf(stderr, "Usage: qzr-make-sample [--objects N] [folder]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::size_t> objects;
    std::optional<std::filesystem::path> folder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--objects") {
            if (objects || i + 1 == argc) {
                return Usage();
            }
            const std::string_view value = argv[++i];
            std::size_t count = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
            if (error != std::errc() || end != value.data() + value.size() || count == 0) {
                std::fprintf(stderr, "qzr-make-sample: --objects needs a whole number above 0, not '%s'\n",
                             argv[i]);
                return 2;
            }
            objects = count;
        } else if (arg.starts_with("-") || folder) {
            return Usage();
        } else {
            folder = std::filesystem::path(arg);
        }
    }
    const std::filesystem::path root = folder.value_or("build/samples/demo-plant");
    try {
        std::size_t written = 0;
        if (objects) {
            qzr::testing::SamplePackage::WriteScaled(*objects, root);
            written = *objects;
        } else {
            const auto plant = qzr::testing::SamplePlant::Build();
            qzr::testing::SamplePackage::Write(plant, root);
            written = plant.Objects.size();
        }
        std::printf("Wrote %zu objects to %s\n", written, root.string().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qzr-make-sample: %s\n", error.what());
        return 1;
    }
    return 0;
}
