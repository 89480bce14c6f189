#pragma once

// Project files: the user object tree, or the part of it that is ticked, written as one saved-file
// container of feature type Files (extension "qzrf") whose nested containers are the objects, with
// attached files as files of their parent's container; and read back into the tree.
//
// A write goes to a temporary file beside the target that replaces it only once complete, and the
// written objects are marked saved only then: a failed write keeps both the old file and the marks. A
// read checks the whole file (size, entries, nesting depth, structure) and builds the objects before
// anything enters the tree: a damaged or hostile file changes nothing of the open tree.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <span>

#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "platform/access/RequestPath.h"
#include "shared/containers/SerializationContainer.h"
#include "trees/IBaseQZRObject.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/ProjectParts.h"

namespace qzr::platform {
class IFileDownloaderFactory;
class IMessageBoxService;
}  // namespace qzr::platform

namespace qzr::trees {

class TreeManager;

class SaveLoadManager {
public:
    static constexpr const char* PackagesJsonLegacyExt = "json";
    static constexpr const char* PackagesExcelLegacyExt = "xlsx";
    static constexpr const char* ProjectExtension = "qzrf";
    // A project file larger than this is refused before it is read.
    static constexpr std::uint64_t MaxProjectFileBytes = 512ull << 20;
    // Objects nested deeper below the project's root than this are refused at save: a read refuses
    // them too.
    static int MaxNestingDepth() { return ReadLimits().MaxNestingDepth; }

    // What a load could not read is shown in the boxes `boxes` gives (none: only logged). The kinds it
    // reads and offers are those of `manager`'s registry.
    using Boxes = std::function<platform::IMessageBoxService*()>;
    SaveLoadManager(TreeManager& manager, Boxes boxes);
    // The same for a reader whose errors are only logged (tools and tests working on files).
    explicit SaveLoadManager(TreeManager& manager);

    // The open dialog's filter: of "qzrf|qzrip|json|xlsx|qzrmk|qzrsk|qzrsp|qzrac" the endings that Load
    // can read now: project files, the single-feature files whose kind has a container reader installed
    // and the endings with a file reader (package files, markup collections), then any other ending
    // with a file reader.
    std::string AllLoadableEndings() const;

    // Writes the project of `root` (the selected part of its subtree) to the local file `path`. On
    // success the written objects are marked saved; a failure throws base::IOError naming the file and
    // the cause, and marks nothing. A root that is not selected writes nothing and returns false.
    bool Save(const std::string& path, const ObjectPtr& root);
    // The project file's bytes; `written` gets the objects whose saved form it holds.
    std::vector<std::uint8_t> SaveToBytes(const ObjectPtr& root, std::vector<ObjectPtr>* written = nullptr);

    // Writes `item` and its subtree into containers; files go into `parentContainer`. Null when `item`
    // delivers no container (not selected, a placeholder, a file).
    ContainerPtr SaveDependenciesRecursive(const ObjectPtr& item,
                                           shared::SerializationContainer* parentContainer,
                                           bool ignoreSelected, std::vector<ObjectPtr>* written);

    // Reads the file at `path` into the tree below `parent`, by its ending: the file reader registered
    // for it (its objects go where the reader says, at the model root by default, a named folder made
    // there once), else as a container (a project or a single-feature file). A file of another ending,
    // or that cannot be read or is refused, is logged and shown to the user with its name and the
    // cause; the tree is then unchanged. The callback, when given, gets the outcome in every case.
    bool Load(const std::string& path, const ObjectPtr& parent,
              const std::function<void(bool)>& successCallback = {});
    // The same for the bytes of a file that is not on this computer (a browser client's upload): `name`, a
    // file name with its ending, tells its kind and names it in a message.
    bool LoadFile(std::span<const std::uint8_t> bytes, const std::string& name, const ObjectPtr& parent,
                  const std::function<void(bool)>& successCallback = {});
    // The objects whose saved form a project file now holds lose their unsaved marks.
    static void MarkSaved(const std::vector<ObjectPtr>& written);
    // The same for a project file's bytes; `name` names it in a message.
    bool LoadData(std::span<const std::uint8_t> bytes, const std::string& name, const ObjectPtr& parent,
                  const std::function<void(bool)>& successCallback = {});
    // A step routine that downloads the project file of `request` (a package on a web server, or a local
    // file) through the downloader `downloaders` gives when it starts (none: read directly) and reads it
    // into the root of the tree of the manager `projects` gives once the file is in. A file that cannot
    // be downloaded is logged; `done` gets the outcome in every case, also when there is no manager by
    // then.
    static core::Routine LoadDownloaded(std::function<platform::IFileDownloaderFactory*()> downloaders,
                                        std::function<SaveLoadManager*()> projects,
                                        platform::RequestPath request, std::function<void(bool)> done);
    // Loads a parsed container by its feature type; the loaded object (the project root's last child for a
    // project), or null. An unsupported feature type is a base::ArgumentError.
    ObjectPtr Load(const shared::SerializationContainer& container, const ObjectPtr& parent,
                   bool callDefaultAction);
    // Gets each object made from a nested container or a file of a container, with its key there.
    using LoadedEntryCallback =
        std::function<void(const std::string& key, bool file, const ObjectPtr& object)>;
    // Makes the tree object of `container` and everything nested in it under `parent` (may be null),
    // announcing nothing. A nested container that cannot be read is logged and skipped.
    ObjectPtr LoadFromContainerRecursive(const shared::SerializationContainer& container,
                                         const ObjectPtr& parent, const LoadedEntryCallback& loaded = {});

    // The part of `root`'s subtree that leads to objects of the given kinds below the model root (with
    // their selected ancestors), for the command API; null when nothing of it is written.
    ContainerPtr SerializeWithFilter(const ObjectPtr& root, const std::vector<ObjectTypes>& filter);
    ContainerPtr SerializeFilteredRecursive(const ObjectPtr& item, const std::vector<ObjectPtr>& saveList);

    // `obj` and then each ancestor, as long as the one reached is selected.
    static void BuildObjectListRecursiveUpwards(const ObjectPtr& obj, std::vector<ObjectPtr>& list);
    // The selected objects of `obj`'s subtree, parent before children (an unselected object hides its
    // subtree).
    static void BuildObjectListRecursive(const ObjectPtr& obj, std::vector<ObjectPtr>& list);

    // A key for `name` that a container accepts: separators, a drive colon and NUL become "_", an empty
    // name or ".." gets a leading "_". The object keeps its own name; this is only where it is stored.
    static std::string SafeKey(const std::string& name);

    // The safe key of `name` when no key of `taken` equals it (ignoring case), else "name(1)",
    // "name(2)", ...; with `keepExtension` the number goes before the extension ("report(1).pdf").
    template <typename Map>
    static std::string UniqueKey(const Map& taken, const std::string& name, bool keepExtension = false) {
        const std::string key = SafeKey(name);
        if (!taken.contains(key)) {
            return key;
        }
        const auto dot = keepExtension ? key.find_last_of('.') : std::string::npos;
        const bool split = dot != std::string::npos && dot > 0;
        const std::string stem = split ? key.substr(0, dot) : key;
        const std::string extension = split ? key.substr(dot) : std::string();
        for (int i = 1;; ++i) {
            std::string candidate = stem + "(" + std::to_string(i) + ")" + extension;
            if (!taken.contains(candidate)) {
                return candidate;
            }
        }
    }

    // What Parse accepts of a project file.
    static shared::ContainerReadLimits ReadLimits();

    // Raised once a project file's objects have entered the tree.
    core::Event<> ProjectLoaded;
    // The parts of the scene that project files keep beside the objects: written into the content of the
    // project's outermost container by each save of the whole tree, read when a project file is opened
    // (after its objects have entered the tree).
    ProjectParts Parts;

private:
    void ShowError(const std::string& text) const;
    // Tells of a file that cannot be read and hands the failure to the callback; false.
    bool LoadFailed(const std::string& name, const std::string& cause,
                    const std::function<void(bool)>& successCallback) const;
    void PlaceFileObjects(const std::vector<ObjectTypeRegistry::FileObject>& objects);
    ContainerPtr SaveDependenciesRecursive(const ObjectPtr& item,
                                           shared::SerializationContainer* parentContainer,
                                           bool ignoreSelected, std::vector<ObjectPtr>* written, int depth);

    TreeManager& _manager;
    Boxes _boxes;
    std::vector<ObjectPtr> _saveList;
    // The causes of the objects the load in progress could not read, for telling the user once it ends.
    std::vector<std::string> _unreadCauses;
};

}  // namespace qzr::trees
