#pragma once

#include <cstdint>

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

// What a handle drag or click does to the selected items.
enum class SketchEditMode : std::int32_t {
    None = 0,
    Move = 1,
    Scale = 2,
    Rotate = 3,
    Select = 9,
};

}  // namespace qzr::sketches::items
