#include "output/dgn/DgnResources.h"

#include <array>

#include "output/dgn/DGNByteWriter.h"
#include "output/dgn/DgnElements.h"

namespace qzr::output::dgn::Resources {

namespace {

// Our palette: black background; white, blue, green, red, yellow, magenta, cyan and orange as colour
// indices 0 to 7; a 6 × 6 × 6 colour cube; then greys.
Bytes MakeColors() {
    Bytes colors = {0, 0,   0,   255, 255, 255, 0,   0, 255, 0,   255, 0,   255, 0,
                    0, 255, 255, 0,   255, 0,   255, 0, 255, 255, 255, 128, 0};
    constexpr std::array<std::uint8_t, 6> kSteps = {0, 51, 102, 153, 204, 255};
    for (const std::uint8_t r : kSteps) {
        for (const std::uint8_t g : kSteps) {
            for (const std::uint8_t b : kSteps) {
                colors.insert(colors.end(), {r, g, b});
            }
        }
    }
    for (int grey = 8; colors.size() < 768; grey += 8) {
        colors.insert(colors.end(), 3, static_cast<std::uint8_t>(grey));
    }
    return colors;
}

Bytes MakeColorTable() {
    const std::span<const std::uint8_t> colors = DefaultColors();
    Bytes element;
    ElementHeader header(ElementColorTable::TypeNumber);
    header.Level = 1;
    header.WordsToFollow = 401;
    header.AppendBytes(element);
    // The display header: group 0, linkage offset past the content, class 0, new, weight 0, colour 0.
    DGNByteWriter::AppendUInt16(element, 0);
    DGNByteWriter::AppendUInt16(element, (770 + 4) / 2);
    element.insert(element.end(), {0, efNew, 0, 0});
    DGNByteWriter::AppendUInt16(element, 0);
    element.insert(element.end(), colors.begin(), colors.end());
    return element;
}

Bytes MakeSeed() {
    // The design file header of a 3D file: level 8 with the two high bits set, 1536 bytes.
    Bytes seed;
    ElementHeader header(TCBElement::TypeNumber);
    header.Level = 8;
    header.Reserved = true;
    header.ComponentOfComplex = true;
    header.WordsToFollow = 1536 / 2 - 2;
    header.AppendBytes(seed);
    seed.resize(1536, 0);
    const auto put = [&seed](std::size_t at, const Bytes& value) {
        std::copy(value.begin(), value.end(), seed.begin() + static_cast<std::ptrdiff_t>(at));
    };
    put(1112, DGNByteWriter::IntToBytes(SeedSubUnits, false));
    put(1116, DGNByteWriter::IntToBytes(SeedMastreUnit, false));
    // Unit names: metres, millimetres.
    put(1120, {'m', ' '});
    put(1122, {'m', 'm'});
    // The 3D flag of the header's settings.
    seed[1214] |= 0x40;
    put(1240, DGNByteWriter::Vector3DToBytes({0, 0, 0}));
    const Bytes table = MakeColorTable();
    seed.insert(seed.end(), table.begin(), table.end());
    seed.insert(seed.end(), {0xFF, 0xFF});
    return seed;
}

}  // namespace

std::span<const std::uint8_t> DefaultSeed() {
    static const Bytes kSeed = MakeSeed();
    return kSeed;
}

std::span<const std::uint8_t> DefaultColorTable() {
    static const Bytes kTable = MakeColorTable();
    return kTable;
}

std::span<const std::uint8_t> DefaultColors() {
    static const Bytes kColors = MakeColors();
    return kColors;
}

}  // namespace qzr::output::dgn::Resources
