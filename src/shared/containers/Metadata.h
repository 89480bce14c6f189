#pragma once

// The info.json record of a saved-file container.

#include <cstdint>
#include <string>

#include "core/ids/Guid.h"
#include "core/json/OrderedJsonFwd.h"
#include "core/time/DateTime.h"
#include "shared/containers/FeatureTypes.h"

namespace qzr::shared {

struct Metadata {
    core::Guid Identifier;
    core::Guid VersionIdentifier;
    // Empty stands for no name.
    std::string Name;
    FeatureTypes FeatureType = FeatureTypes::Unknown;
    std::int32_t MajorVersion = 0;
    std::int32_t MinorVersion = 0;
    std::string ViewerVersion;
    core::DateTime CreatedDate;
    // The members of info.json that are not ours (a newer version's, another writer's), as the text of a
    // JSON object; empty when there are none. Written back after ours, so that they outlive a save.
    std::string OtherMembers;

    // "Sketch v6.1 id: <identifier>/v<version identifier>".
    std::string ToString() const;

    // The JSON form: members as named, GUIDs in the 36-character lower-case form, the feature type as
    // its number, the date as ISO 8601 in UTC, no name as null.
    core::OrderedJson ToJson() const;
    // Reads what ToJson writes, and also a feature type given by name, dates in any ISO form (a date
    // without a zone is taken as UTC) and missing members (left at their defaults). A member of the
    // wrong kind is a base::FormatError. Members of other names go to OtherMembers.
    static Metadata FromJson(const core::OrderedJson& json);

    friend bool operator==(const Metadata&, const Metadata&) = default;
};

}  // namespace qzr::shared
