#pragma once

// The stored form of a saved view: the record written as JSON into a saved-file container of feature
// type View, in engineering coordinates (double precision; the camera rotation stays in the scene frame),
// and its conversion from and to the running program's view.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "core/json/OrderedJsonFwd.h"
#include "core/time/DateTime.h"
#include "interaction/views/SettingsView.h"
#include "math/algebra/BoundsD.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Quaternion.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::interaction::views::persistence {

class ViewModel {
public:
    static constexpr std::int32_t FileVersionMajor = 1;
    static constexpr std::int32_t FileVersionMinor = 0;

    core::Guid Identifier;
    core::Guid Version;
    std::string Name;
    std::optional<math::BoundsD> VolumeClippingBounds;
    std::optional<bool> VolumeClippingActive;
    std::optional<math::Vector3D> CutoutPosition;
    std::optional<bool> CutoutActive;
    std::optional<math::Vector3D> CameraPosition;
    std::optional<math::types::Quaternion> CameraRotation;
    std::optional<math::Vector3D> CameraTarget;
    std::shared_ptr<std::vector<std::string>> ActiveAspects;
    std::shared_ptr<ElementStateMap> ObjectProperties;
    std::optional<bool> HighlightEnabled;
    std::shared_ptr<std::vector<core::Guid>> HighlightedElements;
    std::optional<double> DayNightCycleTimeMultiplier;
    std::optional<core::DateTime> DayNightCycleStartTime;

    // A new container: fresh metadata named after the view, feature type View, version 1.0, the record's
    // identifiers, and the JSON text of the record as its content.
    std::shared_ptr<shared::SerializationContainer> ToContainer() const;
    // The JSON text of the record (indented; absent values as null).
    std::string ToJson() const;
    // Reads a record from its container. A missing container is the argument error "container"; another
    // feature type fails with "Wrong feature type: {0}", another major version with
    // "Unsupported version: {0}.{1}"; content that is no view record is a base::FormatError.
    static ViewModel Parse(const shared::SerializationContainer* container);
    static ViewModel FromJson(const std::string& text);
};

// The element states of a view in their JSON object form: element GUID text to {"CheckState", "Color",
// "AspectColors"}, colours as #RRGGBBAA. Configuration files carry the same form, compressed. Reading
// raises base::FormatError on anything that is no such object.
core::OrderedJson ElementStatesToJson(const ElementStateMap& states);
ElementStateMap ElementStatesFromJson(const core::OrderedJson& json);

}  // namespace qzr::interaction::views::persistence

namespace qzr::interaction::views {

class ViewsPersistenceManager {
public:
    ViewsPersistenceManager() = delete;
    // Scene to engineering coordinates; the identifiers stay all-zero.
    static persistence::ViewModel ToPersistenceView(const IViewModel& view);
    static ViewPtr ToModelView(const persistence::ViewModel& record);
};

}  // namespace qzr::interaction::views
