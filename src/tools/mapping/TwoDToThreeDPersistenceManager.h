#pragma once

// A saved 2D-to-3D mapping: one container of feature type TwoDToThreeD (file extension qzrtt), version 1.0,
// whose content is the mapping as indented JSON, with enumerations written by name, GUIDs as text and the
// JPEG of a picture-file mapping as Base64.

#include <memory>
#include <string>

#include "core/json/OrderedJsonFwd.h"
#include "tools/mapping/ProjectionMappingConfiguration.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::tools {

class TwoDToThreeDPersistenceManager {
public:
    static constexpr int ContainerFileVersionMajor = 1;
    static constexpr int ContainerFileVersionMinor = 0;

    static std::shared_ptr<shared::SerializationContainer> ToContainer(
        const ProjectionMappingConfigurationEntry& configEntry);
    // Fails on a missing container ("container"), another feature type ("Wrong feature type: {0}"),
    // another major version ("Unsupported version: {0}.{1}") and content that is no mapping.
    static std::unique_ptr<ProjectionMappingConfigurationEntry> ParseContainer(
        const shared::SerializationContainer* container);

    // The content text of an entry, and the entry of a content text.
    static std::string ToJson(const ProjectionMappingConfigurationEntry& entry);
    static std::unique_ptr<ProjectionMappingConfigurationEntry> FromJson(const std::string& text);
};

}  // namespace qzr::tools
