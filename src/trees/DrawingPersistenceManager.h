#pragma once

// Writes a drawing into a drawing container of a project file (the record in its content, each part as a
// file) and reads it back.

#include <optional>

#include "core/ids/Guid.h"
#include "core/time/DateTime.h"
#include "trees/DrawingObject.h"

namespace qzr::trees {

class DrawingPersistenceManager {
public:
    // A container of feature type Drawing; `version` is made when it is empty.
    static ContainerPtr Save(const Drawing& drawing, std::optional<core::DateTime>& createdDate,
                             core::Guid& version);
    // Reads a drawing container; anything else, or a damaged one, is a base::FormatError naming the cause.
    static Drawing Load(const shared::SerializationContainer& container);
};

}  // namespace qzr::trees
