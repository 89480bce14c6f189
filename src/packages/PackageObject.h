#pragma once

// The user-tree object of one package. Its package stands in the packages panel's tree; editing opens the
// panel on it, selecting evaluates it and selects what it finds, saving writes the package file, and in
// project files it is kept as the package's own container.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "packages/PackageServices.h"
#include "packages/PackagesTree.h"
#include "trees/BaseQZRObject.h"
#include "trees/EditableState.h"
#include "trees/IBaseQZRObject.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::core {
class ExecutionController;
}

namespace qzr::packages {

class PackageObject final : public trees::BaseQZRObject,
                            public trees::EditableState,
                            public trees::ISelectable,
                            public trees::IRenameable,
                            public trees::ISaveable {
public:
    ~PackageObject() override;

    trees::ObjectTypes Type() const override { return trees::ObjectTypes::Package; }
    std::string DefaultName() const override;
    void CreateNewInstance(const trees::ObjectPtr& parent) override;
    void DefaultAction() override;
    trees::ObjectPtr CreateCopy() override;
    core::Routine ToContainer(trees::ContainerCallback callback) override;
    void Dispose() override;

    bool CurrentlyEditable() const override { return true; }
    void Edit() override;
    void FinishEditing() override;
    void Select() override;
    void Rename(const std::string& newName) override;
    void Save() override;

    // The package, while it stands in the panel's tree; none once it was deleted there.
    PackageDefinition* Package() const;
    const core::Guid& Identifier() const { return _identifier; }
    const core::Guid& VersionIdentifier() const { return _versionIdentifier; }

    static trees::ObjectPtr FromContainer(const shared::SerializationContainer& container);
    // The packages of a package file (JSON or workbook, by the ending of `path`), each with the folder
    // it stood in ("A/B" for a package in B in A; empty at the top). The packages panel's tree takes
    // them over. A file that holds errors or no package is a base::FormatError saying why.
    static std::vector<trees::ObjectTypeRegistry::FileObject> FromPackageFile(
        std::span<const std::uint8_t> bytes, const std::string& path);

    // The panel's tree that package objects keep their packages in, what editing and saving ask of the
    // panel, and the services a package's selection runs with (without an executor nothing is selected).
    static void SetPackagesSource(std::weak_ptr<PackagesTree> tree,
                                  std::function<void(const BasePackageItem*)> edit,
                                  std::function<void()> save, PackageServices services);
    // The package kind's factory, container reader and package file readers join `registry` or leave it.
    static void RegisterObjectType(trees::ObjectTypeRegistry& registry);
    static void UnregisterObjectType(trees::ObjectTypeRegistry& registry);
    // The panel was closed: the package object it was opened for is no longer edited.
    static void FinishPanelEditing();

protected:
    void SetQuickActionTypes() override;

private:
    PackageDefinition* _package = nullptr;
    core::Guid _identifier;
    core::Guid _versionIdentifier;
};

}  // namespace qzr::packages
