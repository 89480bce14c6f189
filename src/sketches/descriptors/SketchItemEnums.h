#pragma once

// The enumerations that sketch records store by number: the item types, the steel profiles, where an
// imported model came from and how an item is clipped against laser scans. They live in the items'
// namespace, where the item classes use them, and here, below the items, so that the records can name
// them too.

#include <cstdint>
#include <span>
#include <string>

#include "core/text/Value.h"

namespace qzr::sketches::items {

// The kinds of sketch items, stored by number in sketch files.
enum class SketchItemType : std::int32_t {
    None = 0,
    UserDefined = 1,
    Cube = 100,
    EquipmentHorizontal = 101,
    EquipmentVertical = 102,
    Platform = 200,
    Wall = 210,
    WallNode = 211,
    WallElement = 212,
    WallSection = 213,
    SymbolScaffold = 223,
    FacadeScaffoldingRun = 224,
    BirdcageScaffoldingRun = 225,
    GroundPlate = 300,
    Column = 310,
    Beam = 320,
    Brace = 330,
    Slab = 340,
    PipingNode = 400,
    PipingSection = 402,
    PipingSystem = 410,
    PipingSystemContainer = 415,
    PipingParametricSymbol = 420,
    PipingGroup = 430,
    Valve = 600,
    BallValve = 601,
    Filter = 602,
    PipeReducer = 700,
    Flange = 800,
    Sphere = 1050,
    HvacNode = 2000,
    HvacSection = 2010,
    HvacSystem = 2100,
    Composite = 3000,
    ParametricSymbol = 3001,
    Container = 3002,
    SketchSelectionContainer = 3003,
    CablewaysSystem = 3500,
    CablewaysNode = 3510,
    CablewaysSection = 3520,
    ProxyCube = 9998,
    CustomObj = 9999,
    ConvertedObj = 10000,
};

// Every value, in the order of the enumeration.
std::span<const core::EnumName> EnumNames(SketchItemType);
// The member's name ("Cube"), or its number for a value outside the enumeration.
std::string ToString(SketchItemType type);

enum class SteelProfiles : std::int32_t {
    HEB100 = 0,
    HEB160 = 1,
    HEB200 = 2,
    HEB260 = 3,
    HEB300 = 4,
    HEB400 = 5,
    HEB500 = 6,
    HEB600 = 7,
    HEB800 = 8,
    HEB1000 = 9,
};

// Where an imported model's mesh came from.
enum class CustomObjSource : std::int32_t { Unknown = 0, Catalogue = 1, Selection = 2, Dialog = 3 };

// How an item is clipped against laser scans.
enum class LaserscanClippingMode : std::int32_t {
    Ignore = 0,
    Isolate = 1,
    Delete = 2,
    ClipOutside = 3,
    Update = 4,
};

}  // namespace qzr::sketches::items
