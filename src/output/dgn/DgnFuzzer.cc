// libFuzzer target for design files read as seeds: any input must end in a file model or an error of
// ours, never a crash, a sanitizer report or an allocation beyond one element's bytes.

#include <cstdint>
#include <span>
#include <sstream>
#include <string>

#include "base/Errors.h"
#include "output/dgn/DGNFile.h"
#include "output/dgn/DgnResources.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::SetMaxInputLength(argc, argv, 16 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::testing::WriteSeed(*folder, "seed.dgn", qzr::output::dgn::Resources::DefaultSeed());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    try {
        qzr::output::dgn::DGNFile file(stream);
        for (auto& element : file.Header) {
            element->ToBytes();
        }
        for (auto& element : file.Elements) {
            element->ToBytes();
        }
        (void)file.Scale();
        (void)file.GlobalOrigin();
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
