#pragma once

// The library's own seed: a 3D design file header (1000 units of resolution per metre, the origin at 0)
// and a colour table of our palette.

#include <cstdint>
#include <span>

#include "output/dgn/DgnTypes.h"

namespace qzr::output::dgn::Resources {

// A complete design file: the header, the colour table and the end word.
std::span<const std::uint8_t> DefaultSeed();
// One complete colour table element.
std::span<const std::uint8_t> DefaultColorTable();
// 256 red, green, blue triples: entry 0 the background, entry n + 1 colour index n.
std::span<const std::uint8_t> DefaultColors();

constexpr std::int32_t SeedSubUnits = 1000;
constexpr std::int32_t SeedMastreUnit = 1;

}  // namespace qzr::output::dgn::Resources
