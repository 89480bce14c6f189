#include "pid/sketch/SketchPersistence.h"

#include "base/Errors.h"
#include "shared/colors/ColorHelper.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::pid::sketch {

using nlohmann::ordered_json;

namespace {

const ordered_json* Member(const ordered_json& json, const char* key) {
    const auto found = json.find(key);
    return found == json.end() || found->is_null() ? nullptr : &*found;
}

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

core::Guid ReadKey(const std::string& text) {
    const auto guid = core::Guid::TryParse(text);
    if (!guid) {
        throw base::FormatError("Error deserializing json - no GUID: " + text);
    }
    return *guid;
}

ordered_json DrawingJson(const model::SerializationModel::DrawingElement& drawing) {
    ordered_json json = ordered_json::object();
    const auto optional = [](const std::optional<std::string>& value) {
        return value ? ordered_json(*value) : ordered_json(nullptr);
    };
    json["FileName"] = optional(drawing.FileName);
    json["OriginalFileName"] = optional(drawing.OriginalFileName);
    json["DrawingFolder"] = optional(drawing.DrawingFolder);
    json["DisplayName"] = optional(drawing.DisplayName);
    json["HideInTree"] = drawing.HideInTree;
    json["OriginalOrCurrentFileName"] = drawing.OriginalOrCurrentFileName();
    json["Path"] = drawing.Path();
    return json;
}

int ItemType(const ItemDescriptor& descriptor) {
    return DescriptorType(descriptor);
}

}  // namespace

DrawingSerializationModel DrawingSerializationModel::FromConfig(
    SorviPidSketchConfig& config, const std::function<bool(const ItemDescriptor&)>& filter) {
    DrawingSerializationModel model;
    if (config.DrawingElement) {
        model.Folder = config.DrawingElement->DrawingFolder.value_or(std::string());
        model.DrawingName = config.DrawingElement->DisplayName.value_or(std::string());
    }
    model.Colors = config.CustomPidObjectColors;
    model.Identifier = config.Identifier;
    if (config.SketchColor) {
        model.SketchColor = DrawingState::ColorText(*config.SketchColor);
    }
    std::string layerName;
    bool hasLayer = false;
    for (const ItemDescriptor& d : config.Descriptors) {
        if (ItemType(d) == SorviPidLayerItemType && d.contains("Name") && d["Name"].is_string()) {
            layerName = d["Name"].get<std::string>();
            hasLayer = true;
            break;
        }
    }
    model.Items.emplace();
    for (ItemDescriptor& d : config.Descriptors) {
        if ((filter && !filter(d)) || ItemType(d) == CommentItemType) {
            continue;
        }
        if (hasLayer && d.is_object()) {
            d["LayerName"] = layerName;
        }
        model.Items->push_back(d);
    }
    return model;
}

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

DrawingSerializationModel DrawingSerializationModel::FromComment(
    const model::SerializationModel::DrawingElement& drawing, ItemDescriptor commentDescriptor) {
    DrawingSerializationModel model;
    model.Folder = drawing.DrawingFolder.value_or(std::string());
    model.DrawingName = drawing.DisplayName.value_or(std::string());
    model.Items = std::vector<ItemDescriptor>{std::move(commentDescriptor)};
    return model;
}

SketchConfigPtr DrawingSerializationModel::ToSketchConfig(
    const std::function<SorviPidSketchConfig::Drawing(const std::string&, const std::string&)>& match) const {
    auto config = std::make_shared<SorviPidSketchConfig>();
    config->Identifier = Identifier;
    config->DrawingElement = match ? match(Folder, DrawingName) : nullptr;
    math::types::Color color;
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

ordered_json DrawingSerializationModel::ToJson() const {
    ordered_json json = ordered_json::object();
    json["Folder"] = Folder;
    json["DrawingName"] = DrawingName;
    json["SketchColor"] = SketchColor ? ordered_json(*SketchColor) : ordered_json(nullptr);
    if (Items) {
        json["Items"] = ordered_json::array();
        for (const ItemDescriptor& d : *Items) {
            json["Items"].push_back(d);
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

DrawingSerializationModel DrawingSerializationModel::FromJson(const ordered_json& json) {
    if (!json.is_object()) {
        throw base::FormatError("Error deserializing json - a drawing is no object");
    }
    DrawingSerializationModel model;
    model.Folder = Text(json, "Folder");
    model.DrawingName = Text(json, "DrawingName");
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
            if (!item.is_object() || !item.contains("Type")) {
                throw base::FormatError("Error deserializing json - Type property missing in object: " +
                                        item.dump());
            }
            if (ItemType(item) < 0) {
                throw base::FormatError("Error deserializing json - no sketch item type: " +
                                        item["Type"].dump());
            }
            model.Items->push_back(item);
        }
    }
    if (const ordered_json* colors = Member(json, "Colors")) {
        if (!colors->is_object()) {
            throw base::FormatError("Error deserializing json - Colors is no map");
        }
        model.Colors.emplace();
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
            (*model.LineWidthFactors)[ReadKey(key)] = value.get<float>();
        }
    }
    model.Identifier = ReadGuid(json, "Identifier");
    model.VersionIdentifier = ReadGuid(json, "VersionIdentifier");
    return model;
}

std::string WriteContent(const std::vector<DrawingSerializationModel>& drawings) {
    ordered_json root = ordered_json::object();
    root["Drawings"] = ordered_json::array();
    for (const auto& drawing : drawings) {
        root["Drawings"].push_back(drawing.ToJson());
    }
    return root.dump(2);
}

std::vector<DrawingSerializationModel> ReadContent(std::string_view content) {
    ordered_json root;
    try {
        // Nesting is bounded by the parser's own depth check only through the input size; a sketch file
        // is a few levels deep, so anything deeper is refused before it is built.
        int depth = 0;
        constexpr int maxDepth = 64;
        root = ordered_json::parse(
            content.begin(), content.end(), [&](int level, ordered_json::parse_event_t event, ordered_json&) {
                if (event == ordered_json::parse_event_t::object_start ||
                    event == ordered_json::parse_event_t::array_start) {
                    depth = level + 1;
                    if (depth > maxDepth) {
                        throw base::FormatError("Error deserializing json - nested too deeply");
                    }
                }
                return true;
            });
    } catch (const nlohmann::json::exception& e) {
        throw base::FormatError(std::string("Error deserializing json - ") + e.what());
    }
    if (!root.is_object()) {
        throw base::FormatError("Error deserializing json - the content is no object");
    }
    std::vector<DrawingSerializationModel> drawings;
    if (const ordered_json* list = Member(root, "Drawings")) {
        if (!list->is_array()) {
            throw base::FormatError("Error deserializing json - Drawings is no list");
        }
        for (const ordered_json& drawing : *list) {
            drawings.push_back(DrawingSerializationModel::FromJson(drawing));
        }
    }
    return drawings;
}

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

std::shared_ptr<shared::SerializationContainer> GetState(const std::vector<const DrawingState*>& states) {
    std::vector<DrawingSerializationModel> models;
    for (const DrawingState* state : states) {
        if (state == nullptr) {
            continue;
        }
        auto model = DrawingSerializationModel::FromState(*state);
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
        for (const auto& candidate : configs->GetSketchConfigs(state.Drawing())) {
            if (candidate->Identifier == model.Identifier) {
                config = candidate;
                break;
            }
        }
    }
    if (config) {
        if (isClearDescriptors) {
            config->Descriptors.clear();
        }
        if (model.Items) {
            for (ItemDescriptor d : *model.Items) {
                if (ItemType(d) == CommentItemType && state.Drawing()) {
                    d["AssociatedElement"] = DrawingJson(*state.Drawing());
                }
                config->AddDescriptor(std::move(d));
            }
        }
    }
    state.IncludeColors(model.Colors.value_or(DrawingState::GuidColors{}),
                        model.LineWidthFactors.value_or(DrawingState::GuidFactors{}));
}

}  // namespace qzr::pid::sketch
