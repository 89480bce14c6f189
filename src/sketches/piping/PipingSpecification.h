#pragma once

// The nominal pipe diameters the piping discipline may use, each with the dimensions of its fittings.
// Every length is in metres. A specification is never changed once it is loaded; systems, validators and
// nodes share it.

#include <memory>
#include <string>
#include <vector>

namespace qzr::sketches::piping {

struct ValveInfo {
    float Length = 0;
    float HandWheelHeight = 0;
    float HandWheelShaftDiameter = 0;
    float HandWheelDiameter = 0;
};

struct BoltedEnd {
    float Diameter = 0;
    float Thickness = 0;
};

struct FemaleEnd {
    float Diameter = 0;
    float Thickness = 0;
};

struct PipingDiameter {
    std::string Name;
    // The nominal size as the workbook writes it, not converted.
    float NPD = 0;
    // The outside diameter.
    float Diameter = 0;
    float FlangeLength = 0;
    float FlangeDiameter = 0;
    float FlangeThickness = 0;
    float SpaceBetweenFlanges = 0.002F;
    float TNodePartLength = 0;
    float ElbowRadius = 0;
    ValveInfo BallValveInfo;
    ValveInfo GateValveInfo;
    std::shared_ptr<const BoltedEnd> BoltedParams;
    std::shared_ptr<const FemaleEnd> FemaleParams;

    const std::string& ToString() const { return Name; }
};

class PipingSpecification {
public:
    // In the order of the workbook's rows.
    std::vector<PipingDiameter> NPDs;

    // The first entry within 0.0001 of the value; null when none is.
    const PipingDiameter* GetInfoByDiameter(float diameter) const;
    const PipingDiameter* GetInfoByNPD(float npd) const;
    PipingDiameter* GetInfoByNPD(float npd);
    // The entry of the nearest diameter; of two as near, the earlier. Fails on an empty specification.
    const PipingDiameter& GetNearestByDiameter(float diameter) const;
};

}  // namespace qzr::sketches::piping
