/*
 * Gives sketch item types their readable names from one constant table that pairs each number with
 * its text. ToString looks a single value up in it, and EnumNames hands out the whole table, so
 * that other code, such as the check of the descriptor bindings, can walk over the known types. A
 * member added to the enumeration needs a row here too, or it prints as a number and that check
 * passes over it.
 */
#include "sketches/descriptors/SketchItemEnums.h"

#include <array>

namespace qzr::sketches::items {

namespace {

using T = SketchItemType;
constexpr auto V = [](T type) { return static_cast<std::int64_t>(type); };

// The count has to match the rows: a row too many does not compile, while a count set too high
// leaves default entries at the end.
constexpr std::array<core::EnumName, 43> kNames{{
    {V(T::None), "None"},
    {V(T::UserDefined), "UserDefined"},
    {V(T::Cube), "Cube"},
    {V(T::EquipmentHorizontal), "EquipmentHorizontal"},
    {V(T::EquipmentVertical), "EquipmentVertical"},
    {V(T::Platform), "Platform"},
    {V(T::Wall), "Wall"},
    {V(T::WallNode), "WallNode"},
    {V(T::WallElement), "WallElement"},
    {V(T::WallSection), "WallSection"},
    {V(T::SymbolScaffold), "SymbolScaffold"},
    {V(T::FacadeScaffoldingRun), "FacadeScaffoldingRun"},
    {V(T::BirdcageScaffoldingRun), "BirdcageScaffoldingRun"},
    {V(T::GroundPlate), "GroundPlate"},
    {V(T::Column), "Column"},
    {V(T::Beam), "Beam"},
    {V(T::Brace), "Brace"},
    {V(T::Slab), "Slab"},
    {V(T::PipingNode), "PipingNode"},
    {V(T::PipingSection), "PipingSection"},
    {V(T::PipingSystem), "PipingSystem"},
    {V(T::PipingSystemContainer), "PipingSystemContainer"},
    {V(T::PipingParametricSymbol), "PipingParametricSymbol"},
    {V(T::PipingGroup), "PipingGroup"},
    {V(T::Valve), "Valve"},
    {V(T::BallValve), "BallValve"},
    {V(T::Filter), "Filter"},
    {V(T::PipeReducer), "PipeReducer"},
    {V(T::Flange), "Flange"},
    {V(T::Sphere), "Sphere"},
    {V(T::HvacNode), "HvacNode"},
    {V(T::HvacSection), "HvacSection"},
    {V(T::HvacSystem), "HvacSystem"},
    {V(T::Composite), "Composite"},
    {V(T::ParametricSymbol), "ParametricSymbol"},
    {V(T::Container), "Container"},
    {V(T::SketchSelectionContainer), "SketchSelectionContainer"},
    {V(T::CablewaysSystem), "CablewaysSystem"},
    {V(T::CablewaysNode), "CablewaysNode"},
    {V(T::CablewaysSection), "CablewaysSection"},
    {V(T::ProxyCube), "ProxyCube"},
    {V(T::CustomObj), "CustomObj"},
    {V(T::ConvertedObj), "ConvertedObj"},
}};

}  // namespace

// The argument picks the overload and its value is not read. The span points at static data, so
// callers may keep it.
std::span<const core::EnumName> EnumNames(SketchItemType) {
    return kNames;
}

std::string ToString(SketchItemType type) {
    for (const auto& name : kNames) {
        if (name.value == V(type)) {
            return std::string(name.name);
        }
    }
    // A number without a row, such as 150, comes back as "150", so an error message can still tell
    // which type was met.
    return std::to_string(V(type));
}

}  // namespace qzr::sketches::items
