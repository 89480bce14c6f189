#pragma once

// A named set of piping port values: formula texts (numbers with units such as "0 mm", codes, or texts
// with a leading apostrophe) that the variant loader writes into the parameters of a piping port.

#include <cstddef>
#include <optional>
#include <string>

namespace qzr::math {

// The fields in the order the port parameters are written.
// clang-format off
#define QZR_PIPING_PORT_FIELDS(X) \
    X(EndPractice) X(EndPreparation) X(EndStandard) X(FlangeOrHubOutsideDiameter) X(FlangeOrHubThickness) \
    X(FlangeOrMechanicalGrooveWidth) X(FlangeProjection) X(FlangeProjectionOrSocketOffset) X(FlowDirection) \
    X(ID) X(LinerThicknessAtFaceOfFlange) X(LinerThicknessAtInsideDiameter) X(NPD) X(NPDUnitType) \
    X(PipingInsideDiameter) X(PipingOutsideDiameter) X(PipingPointBasis) X(PortIndex) X(PressureRating) \
    X(RaisedFaceOrSocketDiameter) X(RatingPractice) X(ReinforcedWallThickness) X(SchedulePractice) \
    X(ScheduleThickness) X(SeatingDepth) X(SeatingOrGrooveOrSocketDepth) X(TerminationClass) \
    X(TerminationSubClass) X(WallThicknessOrGrooveSetback)
// clang-format on

class PipingPortMapping {
public:
    std::optional<std::string> Name;
#define QZR_PIPING_PORT_DECLARE(field) std::string field;
    QZR_PIPING_PORT_FIELDS(QZR_PIPING_PORT_DECLARE)
#undef QZR_PIPING_PORT_DECLARE
};

// Equal when the names are equal ignoring letter case (ordinal); a mapping without a name equals only
// itself and hashes to 0.
class PipingPortMappingComparer {
public:
    static const PipingPortMappingComparer& Instance();

    bool Equals(const PipingPortMapping* x, const PipingPortMapping* y) const;
    std::size_t GetHashCode(const PipingPortMapping& obj) const;

    bool operator()(const PipingPortMapping& x, const PipingPortMapping& y) const { return Equals(&x, &y); }
    std::size_t operator()(const PipingPortMapping& obj) const { return GetHashCode(obj); }
};

}  // namespace qzr::math
