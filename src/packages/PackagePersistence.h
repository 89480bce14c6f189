#pragma once

// A package in a project file: a saved-file container of the feature type Package, version 1.0, whose
// content is the package JSON text of that one package.

#include <memory>
#include <string>

#include "core/ids/Guid.h"
#include "packages/PackagesTree.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::packages {

struct PersistencePackageDefinition {
    static constexpr std::int32_t FileVersionMajor = 1;
    static constexpr std::int32_t FileVersionMinor = 0;

    std::string Name;
    // The parsed package, owned by its own folder until it is taken into the panel.
    std::unique_ptr<PackageFolder> Holder;
    const PackageDefinition* Definition = nullptr;
    core::Guid Identifier;
    core::Guid Version;

    std::shared_ptr<shared::SerializationContainer> ToContainer() const;
    // An ArgumentError "Wrong feature type: {0}", "Unsupported version: {0}.{1}" or "File doesn't contain
    // any valid packages" for a container that holds no package of this kind.
    static PersistencePackageDefinition Parse(const shared::SerializationContainer* container);
};

class PackagesPersistenceManager {
public:
    static PersistencePackageDefinition ToPersistencePackageDefinition(const PackageDefinition& package,
                                                                       const core::Guid& identifier,
                                                                       const core::Guid& versionIdentifier);
    // A new package in the tree's top folder, named by the container, with the stored conditions.
    static PackageDefinition& Load(const shared::SerializationContainer& container,
                                   PackagesTree& packagesSource);
    // A new package in the tree's top folder named `package`'s name, taking over its conditions.
    static PackageDefinition& ToModel(const PersistencePackageDefinition& package,
                                      PackagesTree& packagesSource);
};

}  // namespace qzr::packages
