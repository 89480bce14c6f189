#include "testing/fuzz/FuzzSeeds.h"

#include <cstdlib>
#include <fstream>

namespace qzr::testing {

std::optional<std::filesystem::path> FuzzSeedFolder() {
    const char* folder = std::getenv("QZR_FUZZ_SEEDS");
    if (folder == nullptr || *folder == '\0') {
        return std::nullopt;
    }
    std::filesystem::create_directories(folder);
    return std::filesystem::path(folder);
}

void WriteSeed(const std::filesystem::path& folder, const std::string& name,
               std::span<const std::uint8_t> bytes) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteSeed(const std::filesystem::path& folder, const std::string& name, std::string_view text) {
    std::ofstream(folder / name, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace qzr::testing
