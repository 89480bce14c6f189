/*
 * Sketch configurations, sheet states and single comments are turned into
 * DrawingSerializationModel values, written as JSON text and wrapped in containers, and read back
 * the same way. Saving runs from one of the From functions through ToJson and WriteContent into
 * ToContainer or GetState; loading runs from ReadContent through FromJson to ToSketchConfig or
 * Include. Optional members tell "not saved" (JSON null) from "saved but empty", and both
 * directions must keep that difference. Descriptors travel as shared pointers, so changing an item
 * in a model changes it in the configuration it came from. Content of the wrong shape is reported
 * as base::FormatError.
 */
#include "pid/sketch/SketchPersistence.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/Errors.h"
#include "shared/colors/ColorHelper.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::pid::sketch {

using ordered_json = core::OrderedJson;

namespace {

// A missing key and an explicit null both give nullptr, so callers treat the nulls ToJson writes
// for unset members exactly like absent members. The pointer refers into `json` and is good only
// while that object lives unchanged.
const ordered_json* Member(const ordered_json& json, const char* key) {
    const auto found = json.find(key);
    return found == json.end() || found->is_null() ? nullptr : &*found;
}

// Missing or null reads as an empty text; a number, list or object is an error that names the key.
std::string Text(const ordered_json& json, const char* key) {
    const ordered_json* value = Member(json, key);
    if (value == nullptr) {
        return {};
    }
    if (!value->is_string()) {
        throw base::FormatError(std::string("Error deserializing json - ") + key + " is no text");
    }
    return value->get<std::string>();
}

// Missing, null or empty text gives the default Guid, so a file without identifiers still loads.
// Text that is there but doesn't parse is an error and doesn't fall back to the default.
core::Guid ReadGuid(const ordered_json& json, const char* key) {
    const std::string text = Text(json, key);
    if (text.empty()) {
        return core::Guid();
    }
    const auto guid = core::Guid::TryParse(text);
    if (!guid) {
        throw base::FormatError(std::string("Error deserializing json - ") + key + " is no GUID: " + text);
    }
    return *guid;
}

// For map keys. Unlike ReadGuid there is no default for an empty text: the key goes straight to
// TryParse, so entries without a usable GUID don't collect under the default one.
core::Guid ReadKey(const std::string& text) {
    const auto guid = core::Guid::TryParse(text);
    if (!guid) {
        throw base::FormatError("Error deserializing json - no GUID: " + text);
    }
    return *guid;
}

// The sheet's description as a comment keeps it. The last two members are results of the drawing's
// methods, stored as they are at the time of the call.
AssociatedDrawing DrawingOf(const model::SerializationModel::DrawingElement& drawing) {
    AssociatedDrawing associated;
    associated.FileName = drawing.FileName;
    associated.OriginalFileName = drawing.OriginalFileName;
    associated.DrawingFolder = drawing.DrawingFolder;
    associated.DisplayName = drawing.DisplayName;
    associated.HideInTree = drawing.HideInTree;
    associated.OriginalOrCurrentFileName = drawing.OriginalOrCurrentFileName();
    associated.Path = drawing.Path();
    return associated;
}

}  // namespace

// VersionIdentifier and LineWidthFactors stay unset here; a caller that wants a version identifier
// sets it on the result before ToContainer copies it into the metadata.
DrawingSerializationModel DrawingSerializationModel::FromConfig(
    SorviPidSketchConfig& config, const std::function<bool(const ItemDescriptor&)>& filter) {
    DrawingSerializationModel model;
    if (config.DrawingElement) {
        model.Folder = config.DrawingElement->DrawingFolder.value_or(std::string());
        model.DrawingName = config.DrawingElement->DisplayName.value_or(std::string());
    }
    // Set even when the configuration has no colours, so the file then holds an empty object
    // rather than null.
    model.Colors = config.CustomPidObjectColors;
    model.Identifier = config.Identifier;
    if (config.SketchColor) {
        model.SketchColor = DrawingState::ColorText(*config.SketchColor);
    }
    // The list exists from here on, even if no descriptor passes, and is written as [] and not as
    // null.
    model.Items.emplace();
    for (const ItemDescriptor& d : config.Descriptors) {
        // The null check comes first, so the filter is never handed a null descriptor. The filter
        // does see comments; they are dropped afterwards whatever it answers.
        if (d && (!filter || filter(d)) && d->Type != SketchItemType::Comment) {
            model.Items->push_back(d);
        }
    }
    // Dereferencing is fine because nulls were left out above. Only kept items are searched: if
    // the filter drops the layer, or there is none, the items keep the layer names they had.
    const auto layer = std::find_if(model.Items->begin(), model.Items->end(), [](const ItemDescriptor& d) {
        return d->Type == SketchItemType::SorviPidLayer;
    });
    if (layer != model.Items->end()) {
        const std::string name = (*layer)->Name;
        // The layer item takes its own name as well. With a rectangle on "old", a layer named
        // "Layer A" and a rectangle on "other", all three end with LayerName "Layer A".
        for (const ItemDescriptor& d : *model.Items) {
            d->LayerName = name;
        }
    }
    return model;
}

// Items, SketchColor and both identifiers keep their defaults, so a sheet's state can't be matched
// to a sketch by identifier unless the caller sets one.
DrawingSerializationModel DrawingSerializationModel::FromState(const DrawingState& state) {
    DrawingSerializationModel model;
    if (state.Drawing()) {
        model.Folder = state.Drawing()->DrawingFolder.value_or(std::string());
        model.DrawingName = state.Drawing()->DisplayName.value_or(std::string());
    }
    model.Colors = state.SerializeChangedColors();
    model.LineWidthFactors = state.SerializeChangedLineWidthFactors();
    return model;
}

// The single item is the comment; colours, line widths and identifiers stay at their defaults.
DrawingSerializationModel DrawingSerializationModel::FromComment(
    const model::SerializationModel::DrawingElement& drawing, ItemDescriptor commentDescriptor) {
    DrawingSerializationModel model;
    model.Folder = drawing.DrawingFolder.value_or(std::string());
    model.DrawingName = drawing.DisplayName.value_or(std::string());
    model.Items = std::vector<ItemDescriptor>{std::move(commentDescriptor)};
    return model;
}

// The new configuration shares its descriptors with this model. VersionIdentifier has no place in
// it and is dropped, so a caller that needs it must take it from the model.
SketchConfigPtr DrawingSerializationModel::ToSketchConfig(
    const std::function<SorviPidSketchConfig::Drawing(const std::string&, const std::string&)>& match) const {
    auto config = std::make_shared<SorviPidSketchConfig>();
    config->Identifier = Identifier;
    // An empty std::function would throw when called, so it is tested first and stands for "no
    // sheet".
    config->DrawingElement = match ? match(Folder, DrawingName) : nullptr;
    math::types::Color color;
    // An unreadable colour text doesn't fail the load; the sketch just has no colour. "#00FF00" is
    // taken, while "#00FF0" and "" leave SketchColor unset.
    if (SketchColor && !SketchColor->empty() &&
        shared::ColorHelper::TryGetColorFromHex(*SketchColor, color)) {
        config->SketchColor = color;
    }
    if (Items) {
        for (const ItemDescriptor& d : *Items) {
            config->AddDescriptor(d);
        }
    }
    return config;
}

// The keys are written in the order of these assignments, since the object is an ordered one, and
// each key is present even when its member is unset. Moving a line changes the saved text.
ordered_json DrawingSerializationModel::ToJson() const {
    ordered_json json = ordered_json::object();
    json["Folder"] = Folder;
    json["DrawingName"] = DrawingName;
    json["SketchColor"] = SketchColor ? ordered_json(*SketchColor) : ordered_json(nullptr);
    if (Items) {
        json["Items"] = ordered_json::array();
        for (const ItemDescriptor& d : *Items) {
            json["Items"].push_back(d ? d->ToJson() : ordered_json(nullptr));
        }
    } else {
        json["Items"] = nullptr;
    }
    if (Colors) {
        json["Colors"] = ordered_json::object();
        for (const auto& [uid, text] : *Colors) {
            json["Colors"][uid.ToString()] = text;
        }
    } else {
        json["Colors"] = nullptr;
    }
    if (LineWidthFactors) {
        json["LineWidthFactors"] = ordered_json::object();
        for (const auto& [uid, factor] : *LineWidthFactors) {
            json["LineWidthFactors"][uid.ToString()] = factor;
        }
    } else {
        json["LineWidthFactors"] = nullptr;
    }
    json["Identifier"] = Identifier.ToString();
    json["VersionIdentifier"] = VersionIdentifier.ToString();
    return json;
}

// Members may be missing, but one of the wrong kind throws. Unknown keys are ignored, as only the
// named ones are looked up.
DrawingSerializationModel DrawingSerializationModel::FromJson(const ordered_json& json) {
    if (!json.is_object()) {
        throw base::FormatError("Error deserializing json - a drawing is no object");
    }
    DrawingSerializationModel model;
    model.Folder = Text(json, "Folder");
    model.DrawingName = Text(json, "DrawingName");
    // Asks for the member first because Text alone would turn a missing colour into a set but
    // empty one, and the next save would then write "" in place of null.
    if (Member(json, "SketchColor") != nullptr) {
        model.SketchColor = Text(json, "SketchColor");
    }
    if (const ordered_json* items = Member(json, "Items")) {
        if (!items->is_array()) {
            throw base::FormatError("Error deserializing json - Items is no list");
        }
        model.Items.emplace();
        model.Items->reserve(items->size());
        for (const ordered_json& item : *items) {
            // Callers of ReadContent need to catch one type only: a FormatError passes on
            // unchanged, and another base::Error from the item reader becomes a FormatError with
            // the usual prefix. The narrower handler has to stand first, or it would never be
            // reached.
            try {
                model.Items->push_back(DescriptorFromJson(item));
            } catch (const base::FormatError&) {
                throw;
            } catch (const base::Error& e) {
                // A type without a class of its own.
                throw base::FormatError(std::string("Error deserializing json - ") + e.what());
            }
        }
    }
    if (const ordered_json* colors = Member(json, "Colors")) {
        if (!colors->is_object()) {
            throw base::FormatError("Error deserializing json - Colors is no map");
        }
        model.Colors.emplace();
        // Two keys that parse to the same GUID end in one entry, holding the later value.
        for (const auto& [key, value] : colors->items()) {
            if (!value.is_string()) {
                throw base::FormatError("Error deserializing json - a colour is no text");
            }
            (*model.Colors)[ReadKey(key)] = value.get<std::string>();
        }
    }
    if (const ordered_json* factors = Member(json, "LineWidthFactors")) {
        if (!factors->is_object()) {
            throw base::FormatError("Error deserializing json - LineWidthFactors is no map");
        }
        model.LineWidthFactors.emplace();
        for (const auto& [key, value] : factors->items()) {
            if (!value.is_number()) {
                throw base::FormatError("Error deserializing json - a line width factor is no number");
            }
            const auto factor = value.get<double>();
            // Checked as a double before the cast, because converting a value beyond float's range
            // is undefined. 1e39 is refused, being above the largest float of about 3.4e38; zero
            // and negative factors within the range pass.
            if (!std::isfinite(factor) || std::abs(factor) > std::numeric_limits<float>::max()) {
                throw base::FormatError("Error deserializing json - a line width factor out of range");
            }
            (*model.LineWidthFactors)[ReadKey(key)] = static_cast<float>(factor);
        }
    }
    model.Identifier = ReadGuid(json, "Identifier");
    model.VersionIdentifier = ReadGuid(json, "VersionIdentifier");
    return model;
}

core::OrderedJson SorviPidSerializationModel::ToJson() const {
    ordered_json root = ordered_json::object();
    root["Drawings"] = ordered_json::array();
    for (const auto& drawing : Drawings) {
        root["Drawings"].push_back(drawing.ToJson());
    }
    return root;
}

// A root without "Drawings", or with null there, gives an empty model and no error. One bad
// drawing fails the whole read, as its exception isn't caught here.
SorviPidSerializationModel SorviPidSerializationModel::FromJson(const core::OrderedJson& root) {
    if (!root.is_object()) {
        throw base::FormatError("Error deserializing json - the content is no object");
    }
    SorviPidSerializationModel model;
    if (const ordered_json* list = Member(root, "Drawings")) {
        if (!list->is_array()) {
            throw base::FormatError("Error deserializing json - Drawings is no list");
        }
        for (const ordered_json& drawing : *list) {
            model.Drawings.push_back(DrawingSerializationModel::FromJson(drawing));
        }
    }
    return model;
}

std::string WriteContent(const std::vector<DrawingSerializationModel>& drawings) {
    return SorviPidSerializationModel{drawings}.ToJson().dump(2);
}

// The limits apply while the text is parsed, before a model is built, so a text that nests too
// deeply is refused there.
std::vector<DrawingSerializationModel> ReadContent(std::string_view content) {
    return SorviPidSerializationModel::FromJson(ParseBoundedJson(content, DescriptorReadLimits{})).Drawings;
}

// Both identifiers are stored twice, in the metadata and in the content. They are taken from the
// model as it is now; later changes to the model don't reach the container.
std::shared_ptr<shared::SerializationContainer> ToContainer(const DrawingSerializationModel& model,
                                                            shared::FeatureTypes featureType) {
    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    info.FeatureType = featureType;
    info.MajorVersion = SketchFileVersionMajor;
    info.MinorVersion = SketchFileVersionMinor;
    info.Identifier = model.Identifier;
    info.VersionIdentifier = model.VersionIdentifier;
    container->Info = info;
    container->Content = WriteContent({model});
    return container;
}

// Null pointers in the list are skipped.
std::shared_ptr<shared::SerializationContainer> GetState(const std::vector<const DrawingState*>& states) {
    std::vector<DrawingSerializationModel> models;
    for (const DrawingState* state : states) {
        if (state == nullptr) {
            continue;
        }
        auto model = DrawingSerializationModel::FromState(*state);
        // A sheet without changed colours gets no entry. If none is left, the container is still
        // made and its content has an empty "Drawings" list.
        if ((model.Colors && !model.Colors->empty()) || (model.Items && model.Items->size() > 1)) {
            models.push_back(std::move(model));
        }
    }
    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    info.FeatureType = shared::FeatureTypes::SorvipidSketch;
    info.MajorVersion = SketchFileVersionMajor;
    info.MinorVersion = SketchFileVersionMinor;
    container->Info = info;
    container->Content = WriteContent(models);
    return container;
}

void Include(DrawingState& state, SorviPidSketchController* configs, const DrawingSerializationModel& model,
             bool isClearDescriptors) {
    SketchConfigPtr config;
    if (configs != nullptr) {
        // The first configuration of this sheet with the model's identifier is taken. With no
        // controller or no match the items are left out and only the styles below are merged.
        for (const auto& candidate : configs->GetSketchConfigs(state.Drawing())) {
            if (candidate->Identifier == model.Identifier) {
                config = candidate;
                break;
            }
        }
    }
    if (config) {
        if (isClearDescriptors) {
            // Must come before the items are added, or the new ones would go too. Without the flag
            // the model's items join those already there.
            config->Descriptors.clear();
        }
        if (model.Items) {
            for (const ItemDescriptor& d : *model.Items) {
                auto* comment = dynamic_cast<CommentDescriptor*>(d.get());
                // AddDescriptor runs for each item, comment or not, and has to stay first in the
                // condition: the later tests only decide whether a comment that was taken in is
                // tied to this state's sheet.
                if (config->AddDescriptor(d) && comment != nullptr && state.Drawing()) {
                    comment->AssociatedElement = DrawingOf(*state.Drawing());
                }
            }
        }
    }
    // Done whether or not a configuration was found. An unset map is passed on as an empty one.
    state.IncludeColors(model.Colors.value_or(DrawingState::GuidColors{}),
                        model.LineWidthFactors.value_or(DrawingState::GuidFactors{}));
}

}  // namespace qzr::pid::sketch
