/*
 * Carries a package into a saved-file container and back out. Saving wraps a live package in a
 * PersistencePackageDefinition that only borrows it, then writes metadata and JSON text; loading
 * checks the metadata, reads the JSON into a folder the parsed result owns, and clones the
 * conditions into a new package of the panel's tree. On loading, the metadata decides the name and
 * both identifiers, whatever name the JSON holds. Refused input is reported by exceptions, before
 * the panel's tree is touched.
 */
#include "packages/PackagePersistence.h"

#include "base/Errors.h"
#include "packages/PackageJson.h"
#include "shared/containers/PersistenceUtils.h"

namespace qzr::packages {

std::shared_ptr<shared::SerializationContainer> PersistencePackageDefinition::ToContainer() const {
    if (Definition == nullptr) {
        throw base::ArgumentNullError("Definition");
    }
    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    info.Name = Name;
    info.MajorVersion = FileVersionMajor;
    info.MinorVersion = FileVersionMinor;
    info.Identifier = Identifier;
    info.VersionIdentifier = Version;
    info.FeatureType = shared::FeatureTypes::Package;
    container->Info = info;
    container->Content = JsonSaver().CreateJsonString(Definition);
    return container;
}

PersistencePackageDefinition PersistencePackageDefinition::Parse(
    const shared::SerializationContainer* container) {
    if (container == nullptr || !container->Info) {
        throw base::ArgumentNullError("container");
    }
    const shared::Metadata& info = *container->Info;
    if (info.FeatureType != shared::FeatureTypes::Package) {
        throw base::ArgumentError("Wrong feature type: " + shared::ToString(info.FeatureType));
    }
    // Only the major number decides: 1.7 still loads, while 2.0 is refused as "Unsupported
    // version: 2.0".
    if (info.MajorVersion != FileVersionMajor) {
        throw base::ArgumentError("Unsupported version: " + std::to_string(info.MajorVersion) + "." +
                                  std::to_string(info.MinorVersion));
    }
    // A package object the user has just made has no conditions yet: it is kept as it is.
    JsonLoader loader;
    loader.AcceptsPackagesWithoutConditions = true;
    LoadingResult read = loader.ParseRawJson(container->Content.value_or(std::string()));
    if (read.HasErrors() || read.RootFolder == nullptr || read.RootFolder->TotalCount() == 0) {
        throw base::ArgumentError("File doesn't contain any valid packages");
    }
    const auto packages = read.RootFolder->AllPackages();
    // front() below needs this check, and one metadata record can name only one package.
    if (packages.size() != 1) {
        throw base::ArgumentError("A package container holds exactly one package; this one holds " +
                                  std::to_string(packages.size()));
    }
    PersistencePackageDefinition parsed;
    parsed.Name = info.Name;
    parsed.Identifier = info.Identifier;
    parsed.Version = info.VersionIdentifier;
    parsed.Definition = packages.front();
    // Definition points into the tree that OwnedRoot holds. Moving the unique_ptr hands over
    // ownership without moving the folder, so the pointer stays good for as long as the result
    // keeps its Holder.
    parsed.Holder = std::move(read.OwnedRoot);
    return parsed;
}

PersistencePackageDefinition PackagesPersistenceManager::ToPersistencePackageDefinition(
    const PackageDefinition& package, const core::Guid& identifier, const core::Guid& versionIdentifier) {
    PersistencePackageDefinition persisted;
    persisted.Name = package.Name();
    // Borrowed, with Holder left empty: the package must outlive this value.
    persisted.Definition = &package;
    persisted.Identifier = identifier;
    persisted.Version = versionIdentifier;
    return persisted;
}

PackageDefinition& PackagesPersistenceManager::Load(const shared::SerializationContainer& container,
                                                    PackagesTree& packagesSource) {
    // Absent metadata counts as Unknown. As the type is tested before Parse, a caller of Load gets
    // this wording and not Parse's "Wrong feature type".
    if (!container.Info || container.Info->FeatureType != shared::FeatureTypes::Package) {
        throw base::ArgumentError(
            "Invalid FeatureType: " +
            shared::ToString(container.Info ? container.Info->FeatureType : shared::FeatureTypes::Unknown));
    }
    // The parsed temporary lives until this full expression ends, so its Definition is still there
    // while ToModel clones from it.
    return ToModel(PersistencePackageDefinition::Parse(&container), packagesSource);
}

PackageDefinition& PackagesPersistenceManager::ToModel(const PersistencePackageDefinition& package,
                                                       PackagesTree& packagesSource) {
    PackageFolder holder("Packages");
    PackageDefinition& model = PackageDefinition::Create(package.Name, holder);
    model.Conditions = CloneConditions(package.Definition->Conditions);
    PackageDefinition* added = &model;
    // Returning the package relies on the tree taking over the object itself, since the local
    // folder ends with this method.
    packagesSource.AddFromFolder(holder);
    return *added;
}

}  // namespace qzr::packages
