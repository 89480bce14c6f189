#pragma once

// The placed avatars as a part of the project file: each figure's kind (or the imported object's name and
// file), world position, turn and scale, written under "Avatars" by every save of the project and set up
// again when a project is opened. A project written before avatars were kept has no such key and leaves
// the placed figures as they are.

#include <functional>
#include <vector>

#include "core/json/OrderedJson.h"
#include "model/projects/SmallDataModels.h"

namespace qzr::trees {
class ProjectParts;
}

namespace qzr::tools {

class AvatarController;

inline constexpr const char* kAvatarsProjectKey = "Avatars";

// The records of the placed figures, in placing order.
std::vector<model::AvatarDataModel> PlacedAvatarRecords(const AvatarController& avatars);
// The list of the records' map forms.
core::OrderedJson AvatarRecordsToJson(const std::vector<model::AvatarDataModel>& records);
// The records of a stored list. A value that is no list, or an entry that is no object or holds a broken
// position or scale, is a base::ArgumentError naming it. A figure's own file is read against the package's
// `paths` (as stored without them).
std::vector<model::AvatarDataModel> AvatarRecordsFromJson(const core::OrderedJson& list,
                                                          const model::ModelFilePathProvider* paths);

// Adds the avatars of `avatars` to the project's parts: written only when figures are placed; read, they
// replace the placed figures, their own files read against the package paths `paths` gives when read. The
// part does nothing once the controller is gone.
void AddAvatarProjectPart(trees::ProjectParts& parts, AvatarController& avatars,
                          std::function<const model::ModelFilePathProvider*()> paths);

}  // namespace qzr::tools
