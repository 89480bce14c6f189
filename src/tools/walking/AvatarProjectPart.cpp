/*
 * Carries the placed figures into the project file and back. On save, each figure becomes a record
 * and the records become a JSON list; on load, the list becomes records again, which replace the
 * controller's Config before it sets up figures from them. Both directions run from callbacks
 * registered with the project's parts, which look the controller up afresh on each call.
 */
#include "tools/walking/AvatarProjectPart.h"

#include <memory>
#include <string>

#include "base/Errors.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "platform/access/RequestPath.h"
#include "shell/settings/ConfigModel.h"
#include "tools/walking/AvatarController.h"
#include "trees/ProjectParts.h"

namespace qzr::tools {

using Json = core::OrderedJson;

std::vector<model::AvatarDataModel> PlacedAvatarRecords(const AvatarController& avatars) {
    std::vector<model::AvatarDataModel> records;
    for (const Avatar& avatar : avatars.PlacedAvatars()) {
        engine::SceneObject* figure = avatar.AvatarObject();
        // An avatar whose object is gone is left out, so three avatars with one object gone give
        // two records.
        if (figure == nullptr) {
            continue;
        }
        model::AvatarDataModel record;
        record.Position = figure->transform().position();
        record.Rotation = figure->transform().localRotation();
        record.Scale = figure->transform().localScale();
        record.CharacterType = CharacterTypeName(avatar.Type());
        if (avatar.Type() == CharacterType::Custom) {
            // An empty path is stored as no path at all; a custom record without a path is
            // imported by its name when loaded.
            if (avatar.CustomPath() && !avatar.CustomPath()->empty()) {
                record.CustomPath = std::make_shared<platform::RequestPath>(*avatar.CustomPath());
            }
            record.CustomName = avatar.CustomName();
        }
        records.push_back(std::move(record));
    }
    return records;
}

Json AvatarRecordsToJson(const std::vector<model::AvatarDataModel>& records) {
    Json list = Json::array();
    for (const model::AvatarDataModel& record : records) {
        list.push_back(record.ToDictionary());
    }
    return list;
}

std::vector<model::AvatarDataModel> AvatarRecordsFromJson(const Json& list,
                                                          const model::ModelFilePathProvider* paths) {
    if (!list.is_array()) {
        throw base::ArgumentError("the avatars are no list");
    }
    std::vector<model::AvatarDataModel> records;
    records.reserve(list.size());
    for (const Json& entry : list) {
        if (!entry.is_object()) {
            // Counted from 1: with two entries read, a broken third one is reported as "avatar 3".
            throw base::ArgumentError("avatar " + std::to_string(records.size() + 1) + " is no object");
        }
        records.push_back(model::AvatarDataModel::FromDict(
            entry, static_cast<int>(shell::settings::GlobalConfigModel::CurrentConfigVersion), paths));
    }
    return records;
}

void AddAvatarProjectPart(trees::ProjectParts& parts, AvatarController& avatars,
                          std::function<const model::ModelFilePathProvider*()> paths) {
    // Both callbacks hold this reference by value, not the controller itself, so the part may
    // outlive the controller.
    const engine::Ref<AvatarController> controller = &avatars;
    parts.Add(
        kAvatarsProjectKey,
        [controller]() -> std::optional<Json> {
            const AvatarController* current = controller.Get();
            if (current == nullptr) {
                return std::nullopt;
            }
            const auto records = PlacedAvatarRecords(*current);
            // With no figures the part yields no value rather than an empty list.
            return records.empty() ? std::nullopt : std::optional<Json>(AvatarRecordsToJson(records));
        },
        [controller, paths = std::move(paths)](const Json& value) {
            // The paths are asked for only below, once the controller is known to exist; without a
            // path function the records are read with none.
            AvatarController* current = controller.Get();
            if (current == nullptr) {
                return;
            }
            // Read whole first: a broken list leaves the placed figures as they are.
            current->Config = AvatarRecordsFromJson(value, paths ? paths() : nullptr);
            current->LoadAvatarsFromConfig();
        });
}

}  // namespace qzr::tools
