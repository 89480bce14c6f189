/*
 * Builds the attribute services in stages around one AttributeInstallation, which owns them and
 * their registrations. InstallAttributes has to come first, as the later stages use the executor,
 * the keys and the query source it sets. The loading routines are coroutines: they yield
 * downloads, worker jobs or nullptr while they wait, and put their results into the installation
 * and the shared file path provider only after decoding. Files of the 3D model are required and
 * stop the loading with an exception, while those of the P&ID sheets are optional and at most
 * leave a log entry. InstallSearches then adds the searches, which look up the model and the
 * window through functions at the time of use.
 */
#include "attributes/AttributeInstaller.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/keys_and_sets/AttributeConfigurationLoader.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeKeysLoader.h"
#include "attributes/keys_and_sets/AttributeUtils.h"
#include "attributes/query/SelectionAttributeSet.h"
#include "attributes/search/DocumentLinkConditionSearch.h"
#include "attributes/search/DocumentSearchManager.h"
#include "attributes/search/SearchManagerFactory.h"
#include "attributes/search/SearchManagers.h"
#include "attributes/tree/AttributeTreeRepository.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/WorkerRoutine.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "interaction/selection/Selection.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ZipUtils.h"
#include "model/schema/AttributeMessages.h"
#include "platform/PlatformInstaller.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/RequestPath.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::attributes {

namespace {

// The 3D view's selected model elements, as the attribute queries read them.
class ControllerSelection final : public ISelectedObjects {
public:
    // Keeps only a reference, so the selection has to outlive this object and whoever still shares
    // it.
    explicit ControllerSelection(const interaction::Selection& selection) : _selection(selection) {}

    // Copies the ids into a new vector, so a caller's list does not follow later changes of the
    // selection.
    std::vector<model::elements::ElementIdentifier> SelectedObjectIds() const override {
        const auto& ids = _selection.SelectedObjectIds();
        return {ids.begin(), ids.end()};
    }

private:
    const interaction::Selection& _selection;
};

// Reads the keys of one source into its key repository, sorted as the lists show them. The 3D model's
// keys are needed; the P&ID sheets' keys are optional.
core::Routine LoadAttributeKeys(AttributeInstallation& attributes, const model::ModelFilePathProvider& paths,
                                AttributeSource source) {
    // Stays without a value unless the loader reports success, which keeps a failed read apart
    // from a successful one that found no keys.
    std::optional<std::vector<std::string>> keys;
    auto keysLoader =
        std::make_shared<AttributeKeysLoader>(source, [&](bool success, std::vector<std::string> loaded) {
            if (success) {
                keys = std::move(loaded);
            }
        });
    attributes.Executor->EnqueueJob(keysLoader);
    // Yields once per check instead of blocking, so the caller's thread goes on working while the
    // job runs. The callback writes into this routine's own `keys`, which is read only after the
    // loader has finished.
    while (!keysLoader->IsFinished()) {
        co_yield nullptr;
    }
    if (!keys) {
        // The loader's own failure text is preferred; the file path is named only when that text
        // is empty.
        if (source == AttributeSource::Default) {
            throw AttributeKeysError(keysLoader->Failure().empty()
                                         ? paths.GetAttributeKeysFilePath(source).ToString() +
                                               " could not be read"
                                         : keysLoader->Failure());
        }
        // The repository of an optional source is left untouched here, and the caller sees a
        // normal end.
        co_return;
    }
    // Sorting has to come before the next statement, which moves the list away into the
    // repository.
    AttributeKeyRepository::SortKeys(*keys);
    (*attributes.Keys)[source].SetAvailableAttributes(std::move(*keys));
}

}  // namespace

AttributeInstallation::AttributeInstallation() = default;
// Moving hands over the shared pointers but leaves the services at their addresses, so references
// and weak pointers to them stay valid when InstallAttributes returns its result.
AttributeInstallation::AttributeInstallation(AttributeInstallation&&) noexcept = default;
AttributeInstallation& AttributeInstallation::operator=(AttributeInstallation&&) noexcept = default;
AttributeInstallation::~AttributeInstallation() = default;

// The order of creation follows the dependencies: the key manager refers to the changeable
// attributes, and the events listen to the repositories of both attribute managers. A service
// added here has to come after those it is built from.
AttributeInstallation InstallAttributes(core::ExecutionController& executor,
                                        interaction::Selection& selection,
                                        interaction::CameraFittingController* fitting) {
    AttributeInstallation attributes;
    attributes.Executor = &executor;
    attributes.Selection = &selection;
    attributes.Fitting = fitting;
    attributes.ChangeableAttributes = std::make_shared<ChangeableAttributeMasterRepositoryManager>();
    attributes.Registered.Register(attributes.ChangeableAttributes, true);
    attributes.CustomAttributes = std::make_shared<CustomAttributeRepositoryManager>();
    attributes.Registered.Register(attributes.CustomAttributes, true);
    attributes.Keys = std::make_shared<AttributeKeyManager>(*attributes.ChangeableAttributes);
    // Set before InitDefinition runs for the sources below, so that a store announced there
    // already reaches the key repository of the same source. The weak pointer keeps this callback
    // from holding the key manager alive; once that is gone, an announced store is ignored.
    attributes.CustomAttributes->SetStoreRegistration(
        [keys = std::weak_ptr<AttributeKeyManager>(attributes.Keys)](
            AttributeSource source, std::shared_ptr<CustomAttributeStore> store) {
            if (const auto held = keys.lock()) {
                (*held)[source].SetCustomAttributeStore(std::move(store));
            }
        });
    for (auto source : AllAttributeSources) {
        // Runs for every source, the optional P&ID sheets included, before the keys are registered
        // and the events start to listen.
        attributes.CustomAttributes->InitDefinition(source);
    }
    attributes.Registered.Register(attributes.Keys, true);
    attributes.Events = std::make_shared<AttributeEventManager>();
    // Listen gets plain references to the repositories; the pair passed with them shares ownership
    // of both managers, so whoever holds it keeps those repositories alive.
    for (auto source : AllAttributeSources) {
        (*attributes.Events)[source].Listen(
            *(*attributes.CustomAttributes)[source], (*attributes.ChangeableAttributes)[source],
            std::make_shared<std::pair<std::shared_ptr<CustomAttributeRepositoryManager>,
                                       std::shared_ptr<ChangeableAttributeMasterRepositoryManager>>>(
                attributes.CustomAttributes, attributes.ChangeableAttributes));
    }
    attributes.Registered.Register(attributes.Events, true);
    attributes.Tree = std::make_shared<AttributeTreeRepository>(executor);
    attributes.Registered.Register(attributes.Tree, true);
    attributes.SelectedObjects = std::make_shared<ControllerSelection>(selection);
    attributes.Registered.Register<ISelectedObjects>(attributes.SelectedObjects, true);
    // The elements come with the model and the sheets' selections with the window, after the attributes.
    attributes.Queries = [keys = std::weak_ptr<AttributeKeyManager>(attributes.Keys),
                          selected = std::weak_ptr<ISelectedObjects>(attributes.SelectedObjects)] {
        // Each call collects the pointers anew, so elements registered after this point are found
        // by the next query. The pointers own nothing: Keys and Selection are null once the
        // services are gone, and a caller should ask again instead of storing them. Capturing weak
        // pointers, not `attributes` itself, keeps the function valid when the installation is
        // moved.
        return QueryServices{
            .Keys = keys.lock().get(),
            .Elements = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>(),
            .Selection = selected.lock().get(),
            .Drawings = core::InstanceLocator::Resolve<IDrawingSelections>(),
        };
    };
    return attributes;
}

namespace {

// The P&ID sheets' attribute keys and set mapping, when the package has them; without them the sheets'
// search finds nothing, and the 3D model's attributes stay as they are.
// The sheets' own lookup groups, where the package has them: without them a sheet element shows only its
// changeable and custom values.
core::Routine LoadSheetLookupGroups(model::ModelFilePathProvider& paths) {
    namespace SM = model::SerializationModel;
    constexpr auto source = AttributeSource::SorviPid;
    shared::ChunkedData bytes;
    SM::AttributeLookupGroupMapping mapping;
    // Shared, because the download uses the path while this routine still needs it for the log
    // text.
    const auto path =
        std::make_shared<platform::RequestPath>(paths.GetAttributeLookupGroupMappingFileName(source));
    try {
        co_yield platform::Download(path, bytes);
        // An empty download counts as a package without lookup groups and ends the routine without
        // a log entry, unlike an exception from the download or the decoding.
        if (!bytes || bytes->Length == 0) {
            co_return;
        }
        // The job works on this routine's locals by reference; they live in the coroutine's frame,
        // which stays in place while the routine is suspended here.
        co_yield core::OnWorker(
            [&] { mapping = model::ZipUtils::Extract<SM::AttributeLookupGroupMapping>(bytes->ToArray()); });
    } catch (const std::exception& e) {
        core::Logger().Log("The P&ID sheets have no attribute lookup groups: " + path->Url + ": " + e.what());
        co_return;
    }
    // Reached only with a decoded mapping, so on the early returns above `paths` gets no half-read
    // or empty entry for the sheets.
    paths.AttributeLookupGroupMappings[source] = std::move(mapping);
}

// The set mapping decides about everything else: when it cannot be downloaded or decoded, the
// lookup groups and the keys of the sheets are not even requested. Missing lookup groups, in
// contrast, do not keep the keys from being loaded.
core::Routine LoadSheetAttributes(AttributeInstallation& attributes, model::ModelFilePathProvider& paths) {
    namespace SM = model::SerializationModel;
    constexpr auto source = AttributeSource::SorviPid;
    shared::ChunkedData mappingBytes;
    SM::AttributeSetMapping mapping;
    const auto path = std::make_shared<platform::RequestPath>(paths.GetAttributeSetMappingFileName(source));
    try {
        co_yield platform::Download(path, mappingBytes);
        co_yield core::OnWorker(
            [&] { mapping = model::ZipUtils::Extract<SM::AttributeSetMapping>(mappingBytes->ToArray()); });
    } catch (const std::exception& e) {
        core::Logger().Log("The P&ID sheets have no attributes to search: " + path->Url + ": " + e.what());
        co_return;
    }
    paths.AttributeSetMappings[source] = std::move(mapping);
    co_yield LoadSheetLookupGroups(paths);
    // For this source unreadable keys are no error: LoadAttributeKeys returns without setting any.
    co_yield LoadAttributeKeys(attributes, paths, source);
}

// The plain content of a downloaded container; the downloaded bytes are let go once it is decoded.
model::LZ4Container::PlainBytes DecodeAndRelease(shared::ChunkedData& bytes) {
    auto plain = model::ZipUtils::UnzipAll(bytes);
    // Dropped before the plain bytes are parsed, so this reference to the packed data does not add
    // to the memory the reader needs.
    bytes.reset();
    return plain;
}

// A package file decoded and read by `read`: an empty or damaged one is a base::FormatError naming the
// file and the cause.
template <typename F>
auto ReadPackageFile(const platform::RequestPath& path, shared::ChunkedData& bytes, F&& read) {
    // Checked outside the try block, so the message stays "The file X is empty" and is not wrapped
    // a second time as "cannot be read".
    if (!bytes || bytes->Length == 0) {
        throw base::FormatError("The file " + path.Url + " is empty");
    }
    try {
        // The plain bytes are a temporary that lives until `read` has returned. A reader may
        // therefore parse the span freely, but its result must not keep pointing into it.
        return read(DecodeAndRelease(bytes).Span());
    } catch (const base::Error& e) {
        // Only base::Error gets the file's name added; other exceptions, such as std::bad_alloc,
        // pass through unchanged.
        throw base::FormatError("The file " + path.Url + " cannot be read: " + e.what());
    }
}

}  // namespace

// Downloads the four required files one after another, decodes them in one worker job, publishes
// the results and only then loads the keys. An exception on the way ends the routine, so the steps
// after it do not run.
core::Routine LoadAttributeStores(AttributeInstallation& attributes, model::ModelFilePathProvider& paths) {
    namespace SM = model::SerializationModel;
    constexpr auto source = AttributeSource::Default;
    shared::ChunkedData guidBytes;
    shared::ChunkedData stringBytes;
    shared::ChunkedData setMappingBytes;
    shared::ChunkedData lookupGroupMappingBytes;
    const auto guidPath = std::make_shared<platform::RequestPath>(paths.GetObjectGuidStoreFilePath());
    const auto stringPath = std::make_shared<platform::RequestPath>(paths.GetAttributeStringStoreFilePath());
    const auto setMappingPath =
        std::make_shared<platform::RequestPath>(paths.GetAttributeSetMappingFileName(source));
    const auto lookupGroupMappingPath =
        std::make_shared<platform::RequestPath>(paths.GetAttributeLookupGroupMappingFileName(source));
    co_yield platform::Download(guidPath, guidBytes);
    co_yield platform::Download(stringPath, stringBytes);
    co_yield platform::Download(setMappingPath, setMappingBytes);
    co_yield platform::Download(lookupGroupMappingPath, lookupGroupMappingBytes);
    auto guids = std::make_shared<SM::ObjectGuidStore>();
    auto strings = std::make_shared<SM::AttributeStringStore>();
    SM::AttributeSetMapping setMapping;
    SM::AttributeLookupGroupMapping lookupGroupMapping;
    // The job fills the locals above by reference, and yielding it keeps the routine suspended
    // until they can be used. The files are decoded in turn, each releasing its download before
    // the next is unpacked.
    co_yield core::OnWorker([&] {
        // Each file is decoded straight from the chunks it was downloaded in, which go as soon as it is:
        // a large package's GUID store is as large as its file, and copies of either would double it.
        *guids = ReadPackageFile(*guidPath, guidBytes, [](std::span<const std::uint8_t> plain) {
            return SM::ObjectGuidStore::Read(plain);
        });
        *strings = ReadPackageFile(*stringPath, stringBytes, [](std::span<const std::uint8_t> plain) {
            return model::MeshSerializer::Deserialize<SM::AttributeStringStore>(plain);
        });
        setMapping =
            ReadPackageFile(*setMappingPath, setMappingBytes, [](std::span<const std::uint8_t> plain) {
                return model::MeshSerializer::Deserialize<SM::AttributeSetMapping>(plain);
            });
        lookupGroupMapping = ReadPackageFile(
            *lookupGroupMappingPath, lookupGroupMappingBytes, [](std::span<const std::uint8_t> plain) {
                return model::MeshSerializer::Deserialize<SM::AttributeLookupGroupMapping>(plain);
            });
    });
    // Nothing is published before all four files are decoded: if the last one is damaged, neither
    // the stores nor the mappings of the 3D model have been set.
    attributes.GuidStore = std::move(guids);
    attributes.StringStore = std::move(strings);
    attributes.Registered.Register(attributes.GuidStore, true);
    attributes.Registered.Register(attributes.StringStore, true);
    paths.AttributeSetMappings[source] = std::move(setMapping);
    paths.AttributeLookupGroupMappings[source] = std::move(lookupGroupMapping);

    // The required keys come before the optional sheet files, so a model that cannot be opened
    // stops here without requesting them.
    co_yield LoadAttributeKeys(attributes, paths, AttributeSource::Default);
    co_yield LoadSheetAttributes(attributes, paths);
}

core::Routine LoadDefaultTreeLevels(AttributeInstallation& attributes) {
    // The loader may outlast this routine; it holds the keys it fills.
    auto loader = std::make_shared<AttributeConfigurationLoader>(
        [keys = attributes.Keys](std::vector<std::string> names) {
            (*keys)[AttributeSource::Default].SetAttributeKeys(names);
        });
    attributes.Executor->EnqueueJob(loader);
    // Only the end of the job is awaited, not its success: if the loader finishes without calling
    // back, the keys stay as they were and the routine ends normally.
    while (!loader->IsFinished()) {
        co_yield nullptr;
    }
}

SearchServices OpenModelSearchServices(core::ExecutionController& executor) {
    // The elements, the package's files and the views come with the model and the window, after the
    // searches; they are found when a search needs them.
    using core::InstanceLocator;
    // Every entry is a function that resolves its service again on each call, so a search sees
    // what is registered at that moment and not what was there when the searches were installed.
    SearchServices services;
    services.Elements = [] { return InstanceLocator::Resolve<model::elements::MasterElementStorage>(); };
    services.Keys = [] { return InstanceLocator::Resolve<AttributeKeyManager>(); };
    services.ChangeableAttributes = [] {
        return InstanceLocator::Resolve<ChangeableAttributeMasterRepositoryManager>();
    };
    // Holds the address of the executor, so it must outlive every copy of these services.
    services.Executor = [&executor] { return &executor; };
    services.Paths = []() -> const model::ModelFilePathProvider* {
        return InstanceLocator::Resolve<model::ModelFilePathProvider>();
    };
    services.ThreeDTabs = [] { return InstanceLocator::Resolve<IThreeDTabSwitcher>(); };
    services.SheetViews = [] { return InstanceLocator::Resolve<ISorviPidSearchViews>(); };
    services.PdfViewer = [] { return InstanceLocator::Resolve<IDocumentPdfViewer>(); };
    services.Boxes = [] { return InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    return services;
}

// Needs an installation filled by InstallAttributes, because the executor and the selection are
// dereferenced without a check and the queries are handed on as they are.
void InstallSearches(AttributeInstallation& attributes) {
    attributes.LinkConditions =
        std::make_shared<DocumentLinkConditionSearch>(*attributes.Executor, attributes.Queries);
    attributes.Registered.Register(attributes.LinkConditions, true);
    // All three search objects below get the same set of lookups, so a change in
    // OpenModelSearchServices reaches each of them.
    const SearchServices services = OpenModelSearchServices(*attributes.Executor);
    attributes.ModelSearch =
        std::make_shared<DefaultSearchManager>(*attributes.Selection, attributes.Fitting, services);
    attributes.Registered.Register(attributes.ModelSearch, true);
    // Takes no selection, unlike the other two: the one held here belongs to the 3D view.
    attributes.SheetSearch = std::make_shared<SorviPidSearchManager>(attributes.Fitting, services);
    attributes.Registered.Register(attributes.SheetSearch, true);
    attributes.SearchManagers =
        std::make_shared<SearchManagerFactory>(*attributes.Selection, attributes.Fitting, services);
    attributes.Registered.Register(attributes.SearchManagers, true);
}

void AttributeInstallation::Uninstall() {
    // The shared pointers stay set, so the services can still be reached through this object after
    // they can no longer be found by lookup.
    Registered.Uninstall();
}

}  // namespace qzr::attributes
