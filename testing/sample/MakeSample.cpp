// qzr-make-sample [folder]: writes the demo plant package (default build/samples/demo-plant).
#include <cstdio>
#include <exception>
#include <filesystem>

#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "Usage: qzr-make-sample [folder]\n");
        return 2;
    }
    const std::filesystem::path root = argc == 2 ? argv[1] : "build/samples/demo-plant";
    try {
        const auto plant = qzr::testing::SamplePlant::Build();
        qzr::testing::SamplePackage::Write(plant, root);
        std::printf("Wrote %zu objects to %s\n", plant.Objects.size(), root.string().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qzr-make-sample: %s\n", error.what());
        return 1;
    }
    return 0;
}
