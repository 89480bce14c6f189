#pragma once

// The saved form of the user's measurements: every point measurement and every chain with the camera pose
// at the moment it was taken, in engineering coordinates, as a feature container of type
// MeasurementSnapshot (version 1.0) nested in project files.

#include <memory>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "math/algebra/Vector3D.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::tools {

class MeasureController;

enum class MeasurementType : std::int32_t { Point = 0, Chain = 1 };

struct MeasurementPersistentData {
    std::string Type;
    std::vector<math::Vector3D> NodePositions;
};

class MeasurementSnapshot {
public:
    static constexpr std::int32_t FileVersionMajor = 1;
    static constexpr std::int32_t FileVersionMinor = 0;

    std::string Name;
    core::Guid Version;
    core::Guid Identifier;
    std::vector<MeasurementPersistentData> ContainedMeasurements;
    math::Vector3D CurrentCameraPosition;
    math::Vector3D CurrentCameraRotation;

    std::shared_ptr<shared::SerializationContainer> ToContainer() const;
    static MeasurementSnapshot Parse(const shared::SerializationContainer* container);
    std::string ToJson() const;

    static std::string ConvertMeasurementTypeToString(MeasurementType type);
    static MeasurementType ParseMeasurementType(const std::string& text);

    // One "Point" entry per point measurement and one "Chain" entry per chain (its nodes along the chain
    // from one end to the other), in the order of the controller's list; a new Version.
    void TakeMeasurements(const MeasureController& controller);
    // Re-creates the entries in order, each node exactly at its saved position whatever the axis locks.
    // A chain of fewer than two positions, or a point without one, is skipped.
    void RestoreMeasurements(MeasureController& controller) const;
};

}  // namespace qzr::tools
