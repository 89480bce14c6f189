/*
 * Answers read-only queries by turning what the viewer reports into JSON under one result key per
 * command. Names, selection, identifiers, bounds and colours are read at once. Attributes and snap
 * geometry are loaded by a routine that is yielded first, and their JSON is built only after it
 * has ended. Results per object are dictionaries keyed by identifier and filled through one helper
 * that rejects duplicates, while names are compared without regard to letter case.
 */
#include "api/controller/ObjectQueryCommands.h"

#include <algorithm>
#include <stdexcept>

#include "api/commands/ApiResult.h"
#include "base/Ascii.h"
#include "math/conversions/CoordinateConversions.h"
#include "shared/colors/ColorHelper.h"

namespace qzr::api {

namespace {

// A linear search that serves three steps of the attribute query: dropping repeated requests,
// checking them against the known names and filtering the loaded values.
bool ContainsIgnoringCase(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& known) { return base::Ascii::EqualsIgnoreCase(known, name); });
}

// Keys of result dictionaries that differ only in letter case are one key: a later value replaces the
// earlier one under the first spelling.
void SetIgnoringCase(core::OrderedJson& object, const std::string& key, core::OrderedJson value) {
    // The keys are walked because a plain lookup would tell "Tag" from "TAG". Setting "Tag" to 1
    // and then "TAG" to 2 leaves one entry, "Tag" with 2.
    for (auto& [existing, slot] : object.items()) {
        if (base::Ascii::EqualsIgnoreCase(existing, key)) {
            slot = std::move(value);
            return;
        }
    }
    object[key] = std::move(value);
}

// An object named twice in one result is a fault of the model's identifiers, not a value to replace.
void AddObject(core::OrderedJson& objects, const core::Guid& uid, core::OrderedJson value) {
    const std::string key = uid.ToString();
    // Checked beforehand, since the assignment below would silently replace the first object's
    // value.
    if (objects.contains(key)) {
        throw std::runtime_error("The object " + key + " is named twice in the result");
    }
    objects[key] = std::move(value);
}

core::OrderedJson Uids(const std::vector<core::Guid>& uids) {
    core::OrderedJson list = core::OrderedJson::array();
    for (const core::Guid& uid : uids) {
        list.push_back(uid.ToString());
    }
    return list;
}

// Names that are not available become JSON null, which a client can tell from an empty list.
core::OrderedJson Names(const std::optional<std::vector<std::string>>& names) {
    return names ? core::OrderedJson(*names) : core::OrderedJson(nullptr);
}

// For positions only. Without a geometry translation the scene point (1, 2, 3) becomes X 1, Y 3, Z
// 2; directions take the other conversion, as a circle's normal does.
core::OrderedJson EngineeringPoint(const math::types::Vector3& scenePosition) {
    return ApiCommandDataHelper::TransformToSerializableStructure(
        math::Extensions::ToLargeEngineeringCoordinates(scenePosition));
}

// Gives the names asked for in the order of their first mention, or all names when the command
// holds no text parameter. Parameters of other types are skipped. "Name", "NAME", "Tag" gives
// "Name" and "Tag"; a name the model lacks fails the whole command rather than being left out.
std::vector<std::string> RequestedAttributes(const ApiCommand& command, const std::vector<std::string>& all) {
    std::vector<std::string> requested;
    for (const ParameterValue& value : command.Parameters) {
        if (const auto* name = std::get_if<std::string>(&value)) {
            if (!ContainsIgnoringCase(requested, *name)) {
                requested.push_back(*name);
            }
        }
    }
    if (requested.empty()) {
        return all;
    }
    for (const std::string& name : requested) {
        if (!ContainsIgnoringCase(all, name)) {
            throw std::runtime_error("Unknown attribute '" + name + "'");
        }
    }
    return requested;
}

}  // namespace

core::OrderedJson ObjectQueryCommands::BoundingBox(const math::types::Bounds& sceneBounds) {
    core::OrderedJson box = ApiCommandDataHelper::TransformToSerializableStructure(sceneBounds);
    // Converting the corners one by one keeps low below high, because the axes are exchanged
    // without a change of sign. Without a translation, the scene corners (0, 1, 2) and (3, 4, 5)
    // become (0, 2, 1) and (3, 5, 4).
    const math::Vector3D low = math::Extensions::ToLargeEngineeringCoordinates(sceneBounds.min());
    const math::Vector3D high = math::Extensions::ToLargeEngineeringCoordinates(sceneBounds.max());
    box["LowX"] = low.X;
    box["LowY"] = low.Y;
    box["LowZ"] = low.Z;
    box["HighX"] = high.X;
    box["HighY"] = high.Y;
    box["HighZ"] = high.Z;
    return box;
}

// Geometry without points, edges or circles gives an empty object, not null. The identifier is not
// part of the result; the snap query uses it as the key instead. The kinds are added in a fixed
// order, which shows in the written JSON.
core::OrderedJson ObjectQueryCommands::TransformToSerializableStructure(
    const IViewerCommands::SnapGeometry& geometry) {
    core::OrderedJson result = core::OrderedJson::object();
    if (!geometry.Points.empty()) {
        core::OrderedJson points = core::OrderedJson::array();
        for (const math::types::Vector3& point : geometry.Points) {
            points.push_back(EngineeringPoint(point));
        }
        result["Points"] = std::move(points);
    }
    if (!geometry.Edges.empty()) {
        core::OrderedJson edges = core::OrderedJson::array();
        // Each edge is a list of points of its own, so "Edges" is an array of arrays.
        for (const auto& edge : geometry.Edges) {
            core::OrderedJson points = core::OrderedJson::array();
            for (const math::types::Vector3& point : edge) {
                points.push_back(EngineeringPoint(point));
            }
            edges.push_back(std::move(points));
        }
        result["Edges"] = std::move(edges);
    }
    if (!geometry.Circles.empty()) {
        core::OrderedJson circles = core::OrderedJson::array();
        for (const IViewerCommands::SnapCircle& circle : geometry.Circles) {
            core::OrderedJson entry = core::OrderedJson::object();
            entry["Center"] = EngineeringPoint(circle.Center);
            entry["Radius"] = static_cast<double>(circle.Radius);
            // A direction: the axes exchanged, nothing moved.
            entry["Normal"] = ApiCommandDataHelper::TransformToSerializableStructure(
                math::Extensions::ToEngineeringCoordinates(circle.Normal));
            circles.push_back(std::move(entry));
        }
        result["Circles"] = std::move(circles);
    }
    return result;
}

// The shared pointers keep the command and the elements alive while the routine is suspended;
// `viewer` and `data` are references and must outlive it. `elements` is dereferenced without a
// test, so it must be set for every query except the model info and the selection.
core::Routine ObjectQueryCommands::Run(IViewerCommands& viewer, std::shared_ptr<ApiCommand> command,
                                       std::shared_ptr<const std::vector<ElementIdentifier>> elements,
                                       core::OrderedJson& data) {
    // Only the attribute query uses this source; a command without a batch reads the default one.
    const model::AttributeSource source =
        command->Batch != nullptr ? command->Batch->Mode : model::AttributeSource::Default;
    switch (command->Command) {
        case CommandType::GetModelInfo: {
            core::OrderedJson info = core::OrderedJson::object();
            info["URI"] = viewer.LoadedModelPath();
            // Always the model's own attribute names, whatever the batch's source.
            info["AvailableAttributes"] = Names(viewer.AttributeNames(model::AttributeSource::Default));
            info["AvailableAspects"] = Names(viewer.AspectNames());
            // The single entry is wrapped in an array, so clients read the first element.
            data["ModelInfo"] = core::OrderedJson::array({std::move(info)});
            break;
        }
        case CommandType::GetSelectedObjects:
            data["SelectedObjects"] = Uids(viewer.SelectedObjects());
            break;
        case CommandType::GetObjects:
            data["Objects"] = Uids(viewer.Uids(*elements));
            break;
        case CommandType::GetObjectsBoundingBox: {
            const std::vector<core::Guid> uids = viewer.Uids(*elements);
            const std::vector<math::types::Bounds> bounds = viewer.BoundsOf(*elements);
            core::OrderedJson objects = core::OrderedJson::object();
            // Identifiers and bounds are matched by position alone, so both lists must follow the
            // order of the elements. The loop ends with the shorter list.
            for (std::size_t index = 0; index < uids.size() && index < bounds.size(); ++index) {
                AddObject(objects, uids[index], BoundingBox(bounds[index]));
            }
            data["ObjectsBoundingBox"] = std::move(objects);
            break;
        }
        case CommandType::GetObjectsColors: {
            core::OrderedJson objects = core::OrderedJson::object();
            for (const IViewerCommands::ObjectColors& colors : viewer.Colors(*elements)) {
                core::OrderedJson defaults = core::OrderedJson::object();
                // Parts whose aspects differ only in letter case share one entry, and the last
                // part's colour wins.
                for (const auto& [aspect, color] : colors.PartColors) {
                    SetIgnoringCase(defaults, aspect, shared::ColorHelper::GetHexFromColor(color, true));
                }
                core::OrderedJson current = core::OrderedJson::object();
                // Walking the merged defaults gives "Current" the same keys in the same order as
                // "Default". With Body red and Frame blue, a green fill reports green for both
                // under "Current"; without a fill the two dictionaries are equal. This has to run
                // before `defaults` is moved into the entry.
                for (const auto& [aspect, color] : defaults.items()) {
                    current[aspect] =
                        colors.Filled
                            ? core::OrderedJson(shared::ColorHelper::GetHexFromColor(*colors.Filled, true))
                            : color;
                }
                core::OrderedJson entry = core::OrderedJson::object();
                entry["Current"] = std::move(current);
                entry["Default"] = std::move(defaults);
                AddObject(objects, colors.Uid, std::move(entry));
            }
            data["ObjectsColors"] = std::move(objects);
            break;
        }
        case CommandType::GetObjectsAttributes: {
            const std::optional<std::vector<std::string>> all = viewer.AttributeNames(source);
            // Names that are not there yet are an error, whereas an empty list of names is a valid
            // answer.
            if (!all) {
                throw std::runtime_error("The attributes of the model are not loaded yet");
            }
            // Every name is checked before anything is loaded.
            const std::vector<std::string> requested = RequestedAttributes(*command, *all);
            // The callback and this routine share the vector, so the callback has a valid place to
            // write to whichever of the two lives longer.
            auto loaded =
                std::make_shared<std::vector<std::pair<core::Guid, IViewerCommands::AttributeValues>>>();
            core::Routine loading = viewer.LoadAttributes(
                *elements, source,
                [loaded](std::vector<std::pair<core::Guid, IViewerCommands::AttributeValues>> values) {
                    *loaded = std::move(values);
                });
            // The values are read only after this yield, since until the loading has run the
            // vector is still empty.
            co_yield std::move(loading);
            core::OrderedJson objects = core::OrderedJson::object();
            for (const auto& [uid, values] : *loaded) {
                core::OrderedJson attributes = core::OrderedJson::object();
                for (const auto& [name, value] : values) {
                    // The loading is not told which names were requested, so the choice is made
                    // here. The result keeps the spelling of the loaded name, not the client's,
                    // and an object with none of the requested attributes still appears, with an
                    // empty dictionary.
                    if (ContainsIgnoringCase(requested, name)) {
                        // An attribute without a value is reported as null and so differs from one
                        // that is left out.
                        SetIgnoringCase(attributes, name,
                                        value ? core::OrderedJson(*value) : core::OrderedJson(nullptr));
                    }
                }
                AddObject(objects, uid, std::move(attributes));
            }
            data["ObjectsAttributes"] = std::move(objects);
            break;
        }
        case CommandType::GetObjectsSnapInfo: {
            // Shared with the callback and filled during the yield, in the same way as the
            // attribute values.
            auto collected = std::make_shared<std::vector<IViewerCommands::SnapGeometry>>();
            core::Routine collecting = viewer.CollectSnapGeometry(
                *elements, [collected](std::vector<IViewerCommands::SnapGeometry> geometry) {
                    *collected = std::move(geometry);
                });
            co_yield std::move(collecting);
            core::OrderedJson objects = core::OrderedJson::object();
            for (const IViewerCommands::SnapGeometry& geometry : *collected) {
                AddObject(objects, geometry.Uid, TransformToSerializableStructure(geometry));
            }
            data["ObjectsSnapInfo"] = std::move(objects);
            break;
        }
        default:
            // A logic error, unlike the runtime errors above: the caller chose the wrong handler,
            // and neither the client's input nor the state of the model is the cause.
            throw std::logic_error("Not an object query: " + CommandName(command->Command));
    }
}

}  // namespace qzr::api
