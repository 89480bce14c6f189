#pragma once

// P&ID sketches, the changed colours of sheets and sheet comments as saved-file containers: the content
// is one root object {"Drawings": [...]}, each entry a sheet with its items, colours and identifiers.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pid/sketch/SketchConfiguration.h"
#include "shared/containers/FeatureTypes.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::pid::sketch {

// One sheet of a sketch file.
struct DrawingSerializationModel {
    std::string Folder;
    std::string DrawingName;
    std::optional<std::string> SketchColor;
    std::optional<std::vector<ItemDescriptor>> Items;
    std::optional<DrawingState::GuidColors> Colors;
    std::optional<DrawingState::GuidFactors> LineWidthFactors;
    core::Guid Identifier;
    core::Guid VersionIdentifier;

    // A sketch: its items but the sheet comments (they have containers of their own), every item on the
    // sketch's layer (the first layer among the items, whose name they all take; the configuration's
    // descriptors change with them).
    static DrawingSerializationModel FromConfig(
        SorviPidSketchConfig& config, const std::function<bool(const ItemDescriptor&)>& filter = {});
    // The changed colours and line widths of a sheet.
    static DrawingSerializationModel FromState(const DrawingState& state);
    static DrawingSerializationModel FromComment(const model::SerializationModel::DrawingElement& drawing,
                                                 ItemDescriptor commentDescriptor);
    // A configuration of the sheet `match` finds by folder and name (none when it finds none); the colours
    // are not carried over.
    SketchConfigPtr ToSketchConfig(const std::function<SorviPidSketchConfig::Drawing(
                                       const std::string& folder, const std::string& name)>& match) const;

    core::OrderedJson ToJson() const;
    // base::FormatError for a member of the wrong kind; the item reader's errors for an item it can't read.
    static DrawingSerializationModel FromJson(const core::OrderedJson& json);
};

inline constexpr std::int32_t SketchFileVersionMajor = 1;
inline constexpr std::int32_t SketchFileVersionMinor = 0;

// The root of every content text: its one key "Drawings", the drawing models (one in a sketch's or a
// comment's container, one per drawing in a state's).
struct SorviPidSerializationModel {
    std::vector<DrawingSerializationModel> Drawings;

    core::OrderedJson ToJson() const;
    // base::FormatError for a root that is no object or a "Drawings" that is no list.
    static SorviPidSerializationModel FromJson(const core::OrderedJson& json);
};

// The content text of the drawings, indented; and read back (base::FormatError for anything else).
std::string WriteContent(const std::vector<DrawingSerializationModel>& drawings);
std::vector<DrawingSerializationModel> ReadContent(std::string_view content);

// The model in a container of that feature type, version 1.0, its identifiers the model's, no name.
std::shared_ptr<shared::SerializationContainer> ToContainer(const DrawingSerializationModel& model,
                                                            shared::FeatureTypes featureType);
// The changed colours of the given sheets, those with any, in one container with all-zero identifiers.
std::shared_ptr<shared::SerializationContainer> GetState(const std::vector<const DrawingState*>& states);

// Merges one loaded sheet into its state: the configuration of the model's identifier takes the model's
// items in place of its own (when `isClearDescriptors`), then the sheet's styles are replaced by the
// model's colours.
void Include(DrawingState& state, SorviPidSketchController* configs, const DrawingSerializationModel& model,
             bool isClearDescriptors);

}  // namespace qzr::pid::sketch
