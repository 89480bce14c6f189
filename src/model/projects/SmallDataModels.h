#pragma once

// Small records that carry persisted or exchanged state for other subsystems, each with its conversion to
// and from the map of a JSON object (keys compared exactly): a placed walk-mode avatar, the attributes a
// centre-of-gravity task reads, a clickable area of a drawing, and the visibility and colour state of one
// 3D element as a view stores it.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/ids/Guid.h"
#include "core/json/OrderedJsonFwd.h"
#include "math/types/Color32.h"
#include "math/types/Quaternion.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "platform/access/RequestPath.h"

namespace qzr::model::elements {
class ElementProperties;
class MasterElementStorage;
}  // namespace qzr::model::elements
namespace qzr::model::meshes {
class AspectController;
}

namespace qzr::model {

class ModelFilePathProvider;

// What can write itself as the map of a JSON object.
class IObjectDictionary {
public:
    virtual ~IObjectDictionary() = default;
    virtual core::OrderedJson ToDictionary() const = 0;
};

struct AvatarDataModel final : IObjectDictionary {
    math::types::Vector3 Position;
    math::types::Quaternion Rotation;
    math::types::Vector3 Scale;
    std::optional<std::string> CharacterType;
    std::shared_ptr<platform::RequestPath> CustomPath;
    std::optional<std::string> CustomName;

    // "Position" in plant coordinates (the scene position less the geometry translation), "Rotation",
    // "Scale", "CharacterType" (null when none), "CustomPath" (its address) and "CustomName" when set.
    core::OrderedJson ToDictionary() const override;
    // Reads only the keys present; a record without "Rotation" or "Scale" keeps the identity and (1, 1, 1)
    // rather than a degenerate transform. A "Position" or "Scale" that is no object is an ArgumentError; one
    // that lacks a component gives the origin and (1, 1, 1); a bad "Rotation" gives the identity. A
    // "CustomPath" is read as the user typed it against the package's `paths` (as given without them).
    static AvatarDataModel FromDict(const core::OrderedJson& map, int configVersion,
                                    const ModelFilePathProvider* paths);
};

struct COGDataModel {
    std::optional<std::string> Task;
    std::optional<std::string> DryWeightAttribute;
    std::optional<std::string> DryXAttribute;
    std::optional<std::string> DryYAttribute;
    std::optional<std::string> DryZAttribute;
    std::optional<std::string> WetWeightAttribute;
    std::optional<std::string> WetXAttribute;
    std::optional<std::string> WetYAttribute;
    std::optional<std::string> WetZAttribute;

    core::OrderedJson ToDict() const;
    // An "Attributes" value that is no object is an ArgumentError.
    static COGDataModel FromDict(const core::OrderedJson& map);
};

struct DrawingClickArea {
    std::unordered_set<std::string> ids;
    math::types::Rect RelativeBoundRect;
    math::types::Vector2 RelativeLineStart;
    math::types::Vector2 RelativeLineEnd;
    math::types::Rect BoundingBox;
    math::types::Vector2 LineStart;
    math::types::Vector2 LineEnd;

    math::types::Vector2 LineOffset() const;
    bool IsLine() const;
    float LineLength() const;
    bool PointingDown() const;
    // Degrees from (1, 0), signed by the offset's y (0 counts as positive); 0 for a zero-length line.
    float Angle() const;
};

// The state of one 3D element as a view stores it.
struct ElementState {
    std::optional<bool> CheckState;
    std::optional<math::types::Color32> Color;
    std::optional<std::map<std::string, math::types::Color32>> AspectColors;

    bool IsEmpty() const { return !CheckState && !Color && !AspectColors; }
};

namespace ElementPropertiesDataModel {

// True when the state is not empty. Part colours are kept by the name `aspects` gives their aspect (none
// without it).
bool ToElementState(const elements::ElementProperties& properties, ElementState& state,
                    const meshes::AspectController* aspects);
// Aspect colours apply to the aspects `aspects` knows by name (none without it).
void ApplyElementState(elements::ElementProperties properties, const ElementState& state,
                       const meshes::AspectController* aspects);
// To the 3D elements of `elements`; unknown elements are skipped.
void ApplyTreeStates(const std::unordered_map<core::Guid, ElementState>& states,
                     const elements::MasterElementStorage& elements, const meshes::AspectController* aspects);

}  // namespace ElementPropertiesDataModel

}  // namespace qzr::model
