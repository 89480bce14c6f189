/*
 * Defines the static tables that the symbol interpreter shares, with the few functions that work
 * on them. Apart from the angle unit they start out empty, and ShapeNamesInit fills just the shape
 * names, so code that reads a table depends on the setup having run first. The state belongs to
 * the process and not to a symbol: a change made for one symbol is seen by the next. The functions
 * keep no state beyond these variables, and nothing here takes a lock.
 */
#include "math/symbols/Base.h"

#include "math/symbols/VisualBasicFile.h"

namespace qzr::math {

std::vector<std::string> Base::PlaneAngleSpacesAndUnitSigns;
// Starts without a value, which lets a reader tell "not loaded yet" from a loaded but empty text.
std::optional<std::string> Base::UnitKeywords;
// Holds 77 empty strings until ShapeNamesInit runs, so an early lookup yields an empty name and no
// error.
std::array<std::string, Base::ShapeNameCount> Base::ShapeNames;
// The comparer type is given twice because it serves as both hash and equality. The two must
// agree: "A" and "a" have to hash alike and compare equal, or the set would keep both. Inserting a
// name that is already there changes nothing, so to replace a mapping it must be erased first.
std::unordered_set<PipingPortMapping, PipingPortMappingComparer, PipingPortMappingComparer>
    Base::PipingPortMappings;
std::map<std::string, std::string> Base::PipingPortCodeListMappings;
Equation::ParserDictionary Base::ParserDictionary;
std::string Base::PlaneAngleSiBaseUnit = "rad";
// Both pointers start out null, and VersionNumber tests each one before using it.
std::shared_ptr<VisualBasicFile> Base::SymbolClass;
std::shared_ptr<VisualBasicFile> Base::SymbolClassDefinition;

// The pointers are looked at again on every call, so assigning one takes effect at once. When both
// are set the symbol class wins, even if the definition carries a higher version.
std::int32_t Base::VersionNumber() {
    if (SymbolClass) {
        return SymbolClass->Version();
    }
    if (SymbolClassDefinition) {
        return SymbolClassDefinition->Version();
    }
    return 1998;
}

// Has to run before ShapeNames is read. It writes every entry from a constant list, so a second
// call leaves the same table.
void Base::ShapeNamesInit() {
    // The position of a name is its meaning: entry i names counter i, with DatumPoint at 20 and
    // VesselEnd at 62. A name put in the middle would move all later ones by one and mislabel
    // their counters, so new names belong at the end, together with a higher ShapeNameCount. A
    // name too many does not compile; a name too few does, and leaves a null pointer in the last
    // place.
    static constexpr const char* kNames[ShapeNameCount] = {"Box",
                                                           "Cone",
                                                           "Cylinder",
                                                           "EccentricCircularCone",
                                                           "EccentricRectangularPrism",
                                                           "EccentricTransitionElement",
                                                           "ExtrudedSolid",
                                                           "HexagonalSolid",
                                                           "OctagonalSolid",
                                                           "Parameter",
                                                           "RectangularTorus",
                                                           "SphericalSegment",
                                                           "Sphere",
                                                           "Torus",
                                                           "TransitionElement",
                                                           "TriangularSolid",
                                                           "TruncatedRectangularPrism",
                                                           "PipingConnector",
                                                           "Operator",
                                                           "Light",
                                                           "DatumPoint",
                                                           "Point",
                                                           "Line",
                                                           "PipingPort",
                                                           "Union",
                                                           "UVVector",
                                                           "ForLoop",
                                                           "FoundationConnector",
                                                           "CableTrayConnector",
                                                           "CableConnector",
                                                           "HVACConnector",
                                                           "HangerConnector",
                                                           "ConduitConnector",
                                                           "ElbowPipingConnector",
                                                           "HVACPort",
                                                           "CablePort",
                                                           "CableTrayPort",
                                                           "ConduitPort",
                                                           "FoundationPort",
                                                           "Text",
                                                           "HangerPort",
                                                           "RotationalSolid",
                                                           "Part",
                                                           "CylindricalJoint",
                                                           "HorizontalXJoint",
                                                           "HorizontalYJoint",
                                                           "PlanarJoint",
                                                           "PlanarSlotJoint",
                                                           "PointOnJoint",
                                                           "PrismaticJoint",
                                                           "RevoluteJoint",
                                                           "RigidJoint",
                                                           "SphericalJoint",
                                                           "TranslationJoint",
                                                           "VerticalJoint",
                                                           "Circle",
                                                           "ExtrudedCrossSection",
                                                           "PartClasses",
                                                           "Condition",
                                                           "If",
                                                           "CentreOfGravity",
                                                           "CodeListParameter",
                                                           "VesselEnd",
                                                           "SmartPipingConnector",
                                                           "ControlPoint",
                                                           "WritebackParameter",
                                                           "PolygonObject",
                                                           "Polygon",
                                                           "XYZVector",
                                                           "SmartControlPoint",
                                                           "ExtrudedText",
                                                           "CircularHole",
                                                           "Color",
                                                           "DetectionCircles",
                                                           "Ply",
                                                           "AngularHandle",
                                                           "LinearHandle"};
    for (std::size_t i = 0; i < ShapeNameCount; ++i) {
        // Builds a std::string from the pointer, which must not be null; this is why the list has
        // to fill all 77 places.
        ShapeNames[i] = kNames[i];
    }
}

// Looks at neither argument and leaves fromReferences as it was. Callers must treat the missing
// value as "name unknown", not as an empty result.
std::optional<std::string> Base::CalculateExpression(const std::string& /*expression*/,
                                                     std::vector<TreeCell*>& /*fromReferences*/) {
    return std::nullopt;
}

// Returns normally, so the caller carries on after the failure. As the log sink drops its text,
// nothing of the exception remains afterwards; a caller that needs the message must read it before
// coming here.
void Base::HandleException(const std::exception& exception, bool /*showMessageBox*/) {
    AbstractLogFile::AddToLog(exception.what());
}

}  // namespace qzr::math
