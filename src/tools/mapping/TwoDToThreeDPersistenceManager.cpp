/*
 * Turns a mapping entry into a project-file container and back, with TwoDToThreeDEntity as the
 * JSON form between them. Reading checks the container's metadata before it parses the content.
 */
#include "tools/mapping/TwoDToThreeDPersistenceManager.h"

#include "base/Errors.h"
#include "core/text/Format.h"
#include "shared/containers/FeatureTypes.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"
#include "tools/mapping/TwoDToThreeDEntity.h"

namespace qzr::tools {

std::string TwoDToThreeDPersistenceManager::ToJson(const ProjectionMappingConfigurationEntry& entry) {
    return TwoDToThreeDEntity(entry).ToJson();
}

std::unique_ptr<ProjectionMappingConfigurationEntry> TwoDToThreeDPersistenceManager::FromJson(
    const std::string& text) {
    return TwoDToThreeDEntity::FromJson(text).ToMappingConfig();
}

// The metadata repeats the entry's name and identifier; an entry without a name is saved with an
// empty one there.
std::shared_ptr<shared::SerializationContainer> TwoDToThreeDPersistenceManager::ToContainer(
    const ProjectionMappingConfigurationEntry& configEntry) {
    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    container->Content = ToJson(configEntry);
    info.Name = configEntry.Name.value_or(std::string());
    info.Identifier = configEntry.Identifier;
    // New on each save, while Identifier stays that of the entry.
    info.VersionIdentifier = core::Guid::NewGuid();
    info.MajorVersion = ContainerFileVersionMajor;
    info.MinorVersion = ContainerFileVersionMinor;
    info.FeatureType = shared::FeatureTypes::TwoDToThreeD;
    container->Info = info;
    return container;
}

std::unique_ptr<ProjectionMappingConfigurationEntry> TwoDToThreeDPersistenceManager::ParseContainer(
    const shared::SerializationContainer* container) {
    // A container without metadata is treated like no container at all.
    if (container == nullptr || !container->Info) {
        throw base::ArgumentNullError("container");
    }
    const shared::Metadata& info = *container->Info;
    if (info.FeatureType != shared::FeatureTypes::TwoDToThreeD) {
        throw base::ArgumentError(
            core::Format("Wrong feature type: {0}", shared::ToString(info.FeatureType)));
    }
    // Only the major number counts: with major version 1, a container marked 1.7 is read and one
    // marked 2.0 is refused.
    if (info.MajorVersion != ContainerFileVersionMajor) {
        throw base::ArgumentError(
            core::Format("Unsupported version: {0}.{1}", info.MajorVersion, info.MinorVersion));
    }
    // Absent content is parsed as an empty JSON object.
    return FromJson(container->Content.value_or("{}"));
}

}  // namespace qzr::tools
