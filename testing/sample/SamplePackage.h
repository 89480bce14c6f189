#pragma once

#include <cstddef>
#include <filesystem>

#include "testing/sample/SamplePlant.h"

namespace qzr::testing {

// Writes the sample plant as a model package folder, every file through the package writer.
class SamplePackage {
public:
    // Objects per attribute lookup group file, taken in GUID order.
    static constexpr std::size_t ObjectsPerLookupGroup = 64;
    // Attribute names per attribute set file, in the order the names first occur.
    static constexpr std::size_t AttributesPerSetFile = 2;

    // Files already in the folder are replaced; the folder and its Data folder are made when missing.
    static void Write(const SamplePlant& plant, const std::filesystem::path& root);
};

}  // namespace qzr::testing
