/*
 * Links objects of the user tree to packages that stand in the packages panel's tree. An object
 * holds just a raw package pointer and two ids; the tree, the panel's callbacks and the services
 * are shared by all objects through one static source, which SetPackagesSource has to fill first.
 * Most work goes through Package(), which checks that the tree still has the package. Without a
 * tree, actions on an object do nothing, while loading from a container or file throws. Edit
 * records the object in the shared source, and FinishPanelEditing later picks it up from there.
 */
#include "packages/PackageObject.h"

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "packages/PackageExecutor.h"
#include "packages/PackageJson.h"
#include "packages/PackagePersistence.h"
#include "packages/PackageWorkbook.h"
#include "packages/PackagesIOManager.h"
#include "platform/ServiceGetter.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Texts.h"
#include "shell/localization/ScriptLocalization.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::packages {

namespace {

// Tree and Edited are weak so that this static neither keeps a closed panel's tree nor a removed
// object alive. Each use has to lock them and cope with null.
struct Source {
    std::weak_ptr<PackagesTree> Tree;
    std::function<void(const BasePackageItem*)> Edit;
    std::function<void()> Save;
    PackageServices Services;
    // The object whose package the panel was opened for.
    std::weak_ptr<trees::IBaseQZRObject> Edited;
};

Source& TheSource() {
    static Source source;
    return source;
}

// Null both when no getter was supplied and when the getter has no tree manager to give, so
// callers need a single check.
trees::TreeManager* ObjectTree() {
    const auto& tree = TheSource().Services.ObjectTree;
    return tree ? tree() : nullptr;
}

}  // namespace

// Destroying the object leaves its package in the panel's tree; Dispose is what deletes it there.
PackageObject::~PackageObject() = default;

// Replaces the whole source at once. Edited starts empty again, so an edit begun under the
// previous source is not finished through the new one.
void PackageObject::SetPackagesSource(std::weak_ptr<PackagesTree> tree,
                                      std::function<void(const BasePackageItem*)> edit,
                                      std::function<void()> save, PackageServices services) {
    TheSource() = Source{std::move(tree), std::move(edit), std::move(save), std::move(services), {}};
}

std::string PackageObject::DefaultName() const {
    return shell::Localize("Tree/Labels/TXT_Package");
}

void PackageObject::SetQuickActionTypes() {
    AddQuickAction(trees::ActionTypes::Edit);
    AddQuickAction(trees::ActionTypes::Select);
    AddQuickAction(trees::ActionTypes::Save);
}

// The raw pointer can outlast the package, which may be deleted in the panel. It is handed out
// only while the tree finds an item for it, so callers should ask anew for each use instead of
// keeping the result.
PackageDefinition* PackageObject::Package() const {
    auto tree = TheSource().Tree.lock();
    if (tree == nullptr || _package == nullptr || tree->FindItem(_package) == nullptr) {
        return nullptr;
    }
    return _package;
}

// Without a tree this returns before the success mark is set, which is how the caller can tell
// that no package was made. The parent object is not used.
void PackageObject::CreateNewInstance(const trees::ObjectPtr&) {
    auto tree = TheSource().Tree.lock();
    if (tree == nullptr) {
        return;
    }
    BasePackageItem& item = tree->CreatePackage(nullptr, Name().empty() ? DefaultName() : Name());
    _package = static_cast<PackageDefinition*>(item.Package());
    // The identifier stays with the object, while the version identifier is renewed whenever
    // editing finishes.
    _identifier = core::Guid::NewGuid();
    _versionIdentifier = core::Guid::NewGuid();
    SetCreatedSuccessfully(true);
}

void PackageObject::DefaultAction() {
    if (trees::TreeManager* manager = ObjectTree()) {
        manager->EditObject(shared_from_this());
    }
}

void PackageObject::Edit() {
    // Both marks are set before the panel's callback runs, because FinishPanelEditing needs Edited
    // to find the object and CurrentlyEdited to accept it.
    _currentlyEdited = true;
    TheSource().Edited = shared_from_this();
    auto tree = TheSource().Tree.lock();
    if (TheSource().Edit && tree != nullptr) {
        TheSource().Edit(tree->FindItem(Package()).get());
    }
}

void PackageObject::FinishPanelEditing() {
    auto edited = std::dynamic_pointer_cast<PackageObject>(TheSource().Edited.lock());
    // Cleared before anything else is called, so a repeated or nested call finds no object and
    // returns.
    TheSource().Edited.reset();
    // The object may be gone, or its editing may already have ended by another route; finishing
    // again would renew its version identifier needlessly.
    if (edited == nullptr || !edited->CurrentlyEdited()) {
        return;
    }
    if (trees::TreeManager* manager = ObjectTree()) {
        manager->FinishEditing(edited, false, true);
    } else {
        // Without a tree manager the object's own state is still brought to an end here, so it
        // does not stay marked as edited.
        edited->SetCurrentlyEdited(false);
        edited->FinishEditing();
    }
}

void PackageObject::FinishEditing() {
    _versionIdentifier = core::Guid::NewGuid();
    _currentlyEdited = false;
}

// Only queues the job; the evaluation is not awaited here. A missing tree, executor or package
// makes this a silent no-op.
void PackageObject::Select() {
    auto tree = TheSource().Tree.lock();
    core::ExecutionController* executor = platform::Found(TheSource().Services.Executor);
    PackageDefinition* package = Package();
    if (tree == nullptr || executor == nullptr || package == nullptr) {
        return;
    }
    executor->EnqueueJob(std::make_shared<PackageExecutor>(
        tree, tree->FindItem(package), PackageExecutor::Mode::Select, TheSource().Services));
}

// The name is held twice, by the object and by its package, and both are set here to keep them in
// step. With the package gone, just the object is renamed.
void PackageObject::Rename(const std::string& newName) {
    SetName(newName);
    if (PackageDefinition* package = Package()) {
        package->SetName(newName);
        if (auto tree = TheSource().Tree.lock(); tree != nullptr && tree->OnStructureChanged) {
            tree->OnStructureChanged();
        }
    }
}

void PackageObject::Save() {
    if (TheSource().Save) {
        TheSource().Save();
    }
}

core::Routine PackageObject::ToContainer(trees::ContainerCallback callback) {
    // Gives control back once before any work. The package is looked up after resuming, so one
    // deleted in the meantime is noticed and the callback is then not called.
    co_yield nullptr;
    if (PackageDefinition* package = Package()) {
        callback(PackagesPersistenceManager::ToPersistencePackageDefinition(*package, _identifier,
                                                                            _versionIdentifier)
                     .ToContainer());
    }
}

// Throws without a tree, as the loaded package would have nowhere to stand. The container's Info
// must be present, since both ids are read from it and thereby survive saving and loading.
trees::ObjectPtr PackageObject::FromContainer(const shared::SerializationContainer& container) {
    auto tree = TheSource().Tree.lock();
    if (tree == nullptr) {
        throw base::InvalidOperationError("The packages panel is not there to hold the package");
    }
    auto object = trees::Make<PackageObject>();
    object->_package = &PackagesPersistenceManager::Load(container, *tree);
    object->_identifier = container.Info->Identifier;
    object->_versionIdentifier = container.Info->VersionIdentifier;
    object->SetName(object->_package->Name());
    object->SetCreatedSuccessfully(true);
    return object;
}

// Copies by a round trip through the container form, so the copy gets a package of its own in the
// tree. The temporary container lives until FromContainer has returned.
trees::ObjectPtr PackageObject::CreateCopy() {
    PackageDefinition* package = Package();
    if (package == nullptr) {
        return nullptr;
    }
    return FromContainer(
        *PackagesPersistenceManager::ToPersistencePackageDefinition(*package, _identifier, _versionIdentifier)
             .ToContainer());
}

// Deletes the item only if the tree still has it, so a package already removed in the panel is no
// problem. Clearing the pointer makes a second call do nothing.
void PackageObject::Dispose() {
    auto tree = TheSource().Tree.lock();
    if (tree == nullptr || _package == nullptr) {
        return;
    }
    if (auto item = tree->FindItem(_package)) {
        tree->DeletePackageItem(*item);
    }
    _package = nullptr;
}

// Every check that throws here comes before the tree is touched, so a rejected file adds no
// packages to the panel.
std::vector<trees::ObjectTypeRegistry::FileObject> PackageObject::FromPackageFile(
    std::span<const std::uint8_t> bytes, const std::string& path) {
    auto tree = TheSource().Tree.lock();
    if (tree == nullptr) {
        throw base::InvalidOperationError("The packages panel is not there to hold the packages");
    }
    if (bytes.empty()) {
        throw base::FormatError("The file is empty");
    }
    // A project's package file is a workbook or, whatever its name, JSON.
    using Format = PackagesIOManager::Format;
    LoadingResult read = PackagesIOManager::Read(
        PackagesIOManager::FormatOf(path) == Format::Workbook ? Format::Workbook : Format::Json, bytes);
    if (read.HasErrors()) {
        throw base::FormatError(PackagesIOManager::ErrorTitle(read) + " " +
                                PackagesIOManager::FirstError(read));
    }
    if (!read.HasContent() || read.RootFolder->AllPackages().empty()) {
        throw base::FormatError("The file holds no packages");
    }
    // Each package in the order read, with the folder it stood in named by its path.
    std::vector<std::pair<PackageDefinition*, std::string>> packages;
    // The paths must be taken before AddFromFolder, which gives the packages their place in
    // another tree. Path() leaves out the root, so a top-level package gets an empty string, while
    // the parts "A" and "B" become "A/B".
    for (PackageDefinition* package : read.RootFolder->AllPackages()) {
        std::string folder;
        if (const PackageFolder* parent = package->Parent(); parent != nullptr) {
            for (const std::string& part : parent->Path()) {
                folder += (folder.empty() ? "" : "/") + part;
            }
        }
        packages.emplace_back(package, std::move(folder));
    }
    // The panel's tree takes the packages over, in their folders.
    tree->AddFromFolder(*read.RootFolder);
    std::vector<trees::ObjectTypeRegistry::FileObject> objects;
    for (auto& [package, folder] : packages) {
        auto object = trees::Make<PackageObject>();
        object->_package = package;
        // Fresh ids for each package, unlike FromContainer, which keeps the stored ones.
        object->_identifier = core::Guid::NewGuid();
        object->_versionIdentifier = core::Guid::NewGuid();
        object->SetName(package->Name());
        object->SetCreatedSuccessfully(true);
        objects.push_back({object, nullptr, std::move(folder)});
    }
    return objects;
}

void PackageObject::RegisterObjectType(trees::ObjectTypeRegistry& registry) {
    registry.RegisterFactory(trees::ObjectTypes::Package, [] { return trees::Make<PackageObject>(); });
    registry.RegisterReader(shared::FeatureTypes::Package,
                            [](const shared::SerializationContainer& container, const trees::ObjectPtr&) {
                                return FromContainer(container);
                            });
    // Both endings share one reader, which works out the format from the path itself.
    for (const char* ending :
         {trees::SaveLoadManager::PackagesJsonLegacyExt, trees::SaveLoadManager::PackagesExcelLegacyExt}) {
        registry.RegisterFileReader(ending,
                                    [](std::span<const std::uint8_t> bytes, const std::string& path,
                                       const trees::ObjectPtr&) { return FromPackageFile(bytes, path); });
    }
}

// Mirrors RegisterObjectType entry by entry; a registration added there needs its counterpart
// here, or it stays behind in the registry.
void PackageObject::UnregisterObjectType(trees::ObjectTypeRegistry& registry) {
    registry.UnregisterFactory(trees::ObjectTypes::Package);
    registry.UnregisterReader(shared::FeatureTypes::Package);
    registry.UnregisterFileReader(trees::SaveLoadManager::PackagesJsonLegacyExt);
    registry.UnregisterFileReader(trees::SaveLoadManager::PackagesExcelLegacyExt);
}

}  // namespace qzr::packages
