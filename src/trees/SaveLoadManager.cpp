/*
 * Turns the object tree into nested containers and back. A save lets each selected object deliver
 * its container, hangs the children's containers below it and serializes the root; the objects
 * count as saved only once the file is replaced. A load picks a reader by file ending or feature
 * type and builds a project's objects before they enter the tree. Nested containers that fail to
 * read wait in their holder's UnreadChildren for the next save. The save list and the unread
 * causes are members that belong to one run at a time.
 */
#include "trees/SaveLoadManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "platform/access/DirectFileDownloader.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/files/ReplaceFile.h"
#include "shared/containers/ContainerFileTypes.h"
#include "shell/localization/ScriptLocalization.h"
#include "trees/FolderObject.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/ProjectParts.h"
#include "trees/TreeManager.h"

namespace qzr::trees {

namespace {

using shared::FeatureTypes;
using shared::SerializationContainer;

// Runs the object's ToContainer routine to its end on the spot and returns what it handed to the
// callback, or null when it delivered nothing.
ContainerPtr RunToContainer(IBaseQZRObject& object) {
    ContainerPtr delivered;
    auto routine = object.ToContainer([&delivered](ContainerPtr c) { delivered = std::move(c); });
    core::RunToCompletion(routine);
    return delivered;
}

// The container an object delivered, copied when its children are to be added: an object may deliver a
// container it keeps (a closed sketch), which must not collect its children's containers save by save.
ContainerPtr OwnCopy(ContainerPtr delivered, const IBaseQZRObject& item) {
    // Without children or unread containers nothing will be added, so the delivered container can
    // be used as it is and the copy is spared.
    if (!delivered || (item.Children().empty() && item.UnreadChildren.empty())) {
        return delivered;
    }
    return std::make_shared<SerializationContainer>(*delivered);
}

// What a save writes again as it was: the creation date the object was read with or first saved with,
// and for the project's root its identifier (made once when the tree has none).
void KeepSavedInfo(SerializationContainer& container, IBaseQZRObject& object, bool projectRoot) {
    if (!container.Info) {
        return;
    }
    // The first save of a new object records the date its container came with; later saves put
    // that date back, even when the object stamps a fresh one each time.
    if (object.SavedCreatedDate) {
        container.Info->CreatedDate = *object.SavedCreatedDate;
    } else {
        object.SavedCreatedDate = container.Info->CreatedDate;
    }
    // An identifier that the container already brings is left alone. An empty one is filled from
    // the object, which stores the new value so that the second save writes the same one as the
    // first.
    if (projectRoot && container.Info->Identifier == core::Guid()) {
        if (object.SavedIdentifier == core::Guid()) {
            object.SavedIdentifier = core::Guid::NewGuid();
        }
        container.Info->Identifier = object.SavedIdentifier;
    }
}

// The text after the last dot, without the dot: "a.tar.gz" gives "gz", while "README" and "name."
// both give an empty string.
std::string Extension(const std::string& name) {
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        throw base::IOError("Cannot read " + path + ": " + error.message());
    }
    // Checked before the buffer is allocated, so an oversized file is refused without taking the
    // memory for it.
    if (size > SaveLoadManager::MaxProjectFileBytes) {
        throw base::IOError(core::Format("{0} is larger than {1} bytes", path,
                                         std::to_string(SaveLoadManager::MaxProjectFileBytes)));
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw base::IOError("Cannot open " + path);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank after its size was asked gives fewer bytes than the buffer holds; it is
    // refused here rather than parsed with a tail of zeros.
    if (static_cast<std::uint64_t>(in.gcount()) != size) {
        throw base::IOError("Cannot read all of " + path);
    }
    return bytes;
}

}  // namespace

SaveLoadManager::SaveLoadManager(TreeManager& manager, Boxes boxes)
    : _manager(manager), _boxes(std::move(boxes)) {}

SaveLoadManager::SaveLoadManager(TreeManager& manager) : _manager(manager) {}

// The log gets the text in either case. The message box is optional: the manager also works
// without a source of boxes, or with one that returns null.
void SaveLoadManager::ShowError(const std::string& text) const {
    core::Logger().LogError(text);
    if (auto* boxes = _boxes ? _boxes() : nullptr) {
        boxes->ShowError(text);
    }
}

namespace {

// The single-feature container files the open dialog may offer, in its order around the file readers'.
constexpr FeatureTypes ContainerFiles[] = {FeatureTypes::SorvipidSketch, FeatureTypes::Sketch,
                                           FeatureTypes::Spraying, FeatureTypes::AnimationConfiguration};

// The feature type whose container files end so, ignoring case; Unknown for none.
FeatureTypes ContainerFileType(const std::string& ending) {
    // The project ending is asked first, so it wins should an ending also match one of the
    // single-feature types.
    const auto& types = shared::ContainerFileTypes::Shared();
    if (types.IsMatch(ending, FeatureTypes::Files)) {
        return FeatureTypes::Files;
    }
    for (const FeatureTypes type : ContainerFiles) {
        if (types.IsMatch(ending, type)) {
            return type;
        }
    }
    return FeatureTypes::Unknown;
}

}  // namespace

// Joins the endings with "|". The project ending leads and needs no reader; the others come in
// only when the registry has a reader for them. The first offer of an ending fixes its place, as
// repeats are dropped.
std::string SaveLoadManager::AllLoadableEndings() const {
    const auto& types = shared::ContainerFileTypes::Shared();
    const auto& registry = _manager.Types();
    std::vector<std::string> endings{types[FeatureTypes::Files]};
    const auto offer = [&](const std::string& ending) {
        if (std::find(endings.begin(), endings.end(), ending) == endings.end()) {
            endings.push_back(ending);
        }
    };
    const auto offerContainer = [&](FeatureTypes type) {
        if (registry.FindReader(type) != nullptr) {
            offer(types[type]);
        }
    };
    const auto offerFile = [&](const std::string& ending) {
        if (registry.FindFileReader(ending) != nullptr) {
            offer(ending);
        }
    };
    // These calls only settle the order. SorvipidSketch comes up again as the first entry of the
    // loop below, where its ending is already in the list and is skipped.
    offerContainer(FeatureTypes::SorvipidSketch);
    offerFile(PackagesJsonLegacyExt);
    offerFile(PackagesExcelLegacyExt);
    offerFile(types[FeatureTypes::MarkupContainer]);
    for (const FeatureTypes type : ContainerFiles) {
        offerContainer(type);
    }
    // File readers not named above follow in the registry's order, so a newly registered one shows
    // up here without a change to this method.
    for (const std::string& ending : registry.FileReaderEndings()) {
        offer(ending);
    }
    std::string joined;
    for (const std::string& ending : endings) {
        joined += (joined.empty() ? "" : "|") + ending;
    }
    return joined;
}

shared::ContainerReadLimits SaveLoadManager::ReadLimits() {
    shared::ContainerReadLimits limits;
    // The expanded data of a project may reach twice the size allowed for the file itself.
    limits.Zip.MaxTotalUncompressedBytes = 2 * MaxProjectFileBytes;
    // Every object is a few entries: a project of many small objects must not hit the count first.
    limits.Zip.MaxEntries = 1'000'000;
    return limits;
}

// An unselected object cuts off its whole branch: descendants are not visited, even when they are
// selected themselves.
void SaveLoadManager::BuildObjectListRecursive(const ObjectPtr& obj, std::vector<ObjectPtr>& list) {
    if (!obj || !obj->Selected()) {
        return;
    }
    list.push_back(obj);
    for (const auto& child : obj->Children()) {
        BuildObjectListRecursive(child, list);
    }
}

// Adds the object and its ancestors, up to and including the first unselected one. If that one is
// not the root, this path leaves the root out of the list. Ancestors shared by several objects are
// added repeatedly, which does no harm because the list is only searched.
void SaveLoadManager::BuildObjectListRecursiveUpwards(const ObjectPtr& obj, std::vector<ObjectPtr>& list) {
    for (ObjectPtr at = obj; at; at = at->Parent()) {
        list.push_back(at);
        if (!at->Selected()) {
            break;
        }
    }
}

// Each matching object brings its path upwards into the list, and the descent from the root then
// follows listed objects only. With a filter of Sketch, a sketch in a folder lists sketch, folder
// and root, so the folder is written although its own type does not match.
ContainerPtr SaveLoadManager::SerializeWithFilter(const ObjectPtr& root,
                                                  const std::vector<ObjectTypes>& filter) {
    std::vector<ObjectPtr> saveList;
    for (const auto& o : _manager.GetObjectList()) {
        if (std::find(filter.begin(), filter.end(), o->Type()) != filter.end()) {
            BuildObjectListRecursiveUpwards(o, saveList);
        }
    }
    return SerializeFilteredRecursive(root, saveList);
}

ContainerPtr SaveLoadManager::SerializeFilteredRecursive(const ObjectPtr& item,
                                                         const std::vector<ObjectPtr>& saveList) {
    if (std::find(saveList.begin(), saveList.end(), item) == saveList.end()) {
        return nullptr;
    }
    ObjectPtr savedObject = item;
    // The content comes from the referenced object, but the children walked below are those of the
    // reference itself.
    if (item->IsReference()) {
        if (auto referenced = item->ReferencedObject()) {
            savedObject = referenced;
        }
    }
    auto container = OwnCopy(RunToContainer(*savedObject), *item);
    if (!container) {
        return nullptr;
    }
    for (const auto& child : item->Children()) {
        if (auto childContainer = SerializeFilteredRecursive(child, saveList)) {
            container->Dependencies.insert_or_assign(UniqueKey(container->Dependencies, child->Name()),
                                                     std::move(childContainer));
        }
    }
    return container;
}

// Replaces what would make a name act as a path: both separators, a NUL and a colon in second
// place. "C:/a" becomes "C__a", while "ab:c" keeps its colon. An empty name becomes "_" and ".."
// becomes "_..". Different names can end in the same key: "a/b" and "a_b" both give "a_b".
std::string SaveLoadManager::SafeKey(const std::string& name) {
    std::string key = name;
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '/' || key[i] == '\\' || key[i] == '\0' || (i == 1 && key[i] == ':')) {
            key[i] = '_';
        }
    }
    if (key.empty() || key == "..") {
        key.insert(key.begin(), '_');
    }
    return key;
}

ContainerPtr SaveLoadManager::SaveDependenciesRecursive(const ObjectPtr& item,
                                                        SerializationContainer* parentContainer,
                                                        bool ignoreSelected,
                                                        std::vector<ObjectPtr>* written) {
    return SaveDependenciesRecursive(item, parentContainer, ignoreSelected, written, 0);
}

// Returns the item's container with its children's containers inside. Null means that the caller
// has nothing to hang in: the item is unselected, delivered no container, or is a file.
ContainerPtr SaveLoadManager::SaveDependenciesRecursive(const ObjectPtr& item,
                                                        SerializationContainer* parentContainer,
                                                        bool ignoreSelected, std::vector<ObjectPtr>* written,
                                                        int depth) {
    if (!ignoreSelected && !item->Selected()) {
        return nullptr;
    }
    if (item->Type() == ObjectTypes::File) {
        // A file has no container of its own; its bytes go straight into the parent's
        // FileDependencies. Saved as the root it has no parent, and the result is empty.
        if (parentContainer != nullptr) {
            if (const auto* file = dynamic_cast<const FileObject*>(item.get())) {
                // Two files of one name would overwrite each other: the second gets a free key.
                parentContainer->FileDependencies.insert_or_assign(
                    UniqueKey(parentContainer->FileDependencies, file->Name(), true), file->FileContent);
                if (written != nullptr) {
                    written->push_back(item);
                }
            }
        }
        return nullptr;
    }
    // What a read would refuse is not written: the save ends with the cause instead.
    if (depth > MaxNestingDepth()) {
        // The root has depth 0, so an object exactly at the limit still passes. Throwing from here
        // ends the whole save before any bytes exist, and the file on disk stays untouched.
        throw base::ArgumentError(core::Format(
            "\"{0}\" lies {1} levels deep below the project's root; a project holds objects at most {2} "
            "levels deep",
            item->Name(), std::to_string(depth), std::to_string(MaxNestingDepth())));
    }
    ContainerPtr container;
    ObjectPtr savedObject = item;
    if (item->IsReference()) {
        auto referenced = item->ReferencedObject();
        // A reference whose target is part of this save stays a reference. If the target is left
        // out, its content is written in the reference's place, so that the file does not point to
        // something it lacks. This relies on SaveToBytes having filled the save list first.
        const bool inSave = std::find(_saveList.begin(), _saveList.end(), referenced) != _saveList.end();
        if (referenced && !inSave) {
            savedObject = referenced;
        }
    }
    container = OwnCopy(RunToContainer(*savedObject), *item);
    if (!container) {
        return nullptr;
    }
    // Depth is also 0 for the top of a single branch saved on its own, so the item is compared
    // with the document root before it may receive a project identifier.
    KeepSavedInfo(*container, *savedObject, depth == 0 && item == _manager.DocumentRoot());
    if (written != nullptr) {
        // For a resolved reference both objects count as saved: the one whose content was written
        // and the one that stands for it in the tree.
        written->push_back(savedObject);
        if (savedObject != item) {
            written->push_back(item);
        }
    }
    for (const auto& child : item->Children()) {
        // A file child adds itself to the container passed here and returns null, so the check
        // below skips it without losing it.
        auto childContainer =
            SaveDependenciesRecursive(child, container.get(), ignoreSelected, written, depth + 1);
        if (childContainer) {
            container->Dependencies.insert_or_assign(UniqueKey(container->Dependencies, child->Name()),
                                                     std::move(childContainer));
        }
    }
    // Unread containers come after the living children, which thereby have first claim to their
    // names. A kept "note" beside a new child called "note" gets another key instead of replacing
    // it.
    for (const auto& [key, unread] : item->UnreadChildren) {
        container->Dependencies.insert_or_assign(UniqueKey(container->Dependencies, key), unread);
    }
    return container;
}

std::vector<std::uint8_t> SaveLoadManager::SaveToBytes(const ObjectPtr& root,
                                                       std::vector<ObjectPtr>* written) {
    // The list must be complete before the descent starts, because a reference may come before its
    // target and is checked against the list when it is reached.
    _saveList.clear();
    BuildObjectListRecursive(root, _saveList);
    std::vector<std::uint8_t> bytes;
    try {
        auto container = SaveDependenciesRecursive(root, nullptr, false, written);
        // The scene's parts belong to the project as a whole, so they are written only when the
        // document root is saved as a Files container, not with a single branch.
        if (container && root == _manager.DocumentRoot() && container->Info &&
            container->Info->FeatureType == FeatureTypes::Files) {
            container->Content = Parts.Write();
        }
        if (container) {
            container->Serialize(bytes);
        }
    } catch (...) {
        // Cleared on the failing path too, so that no later descent checks its references against
        // the objects of a save that was given up.
        _saveList.clear();
        throw;
    }
    _saveList.clear();
    return bytes;
}

// False means that there was nothing to write (no root, an unselected root or no container), and
// the target is left alone. Failures throw instead, and a standard exception raised while the
// bytes are built reaches the caller as an IOError that names the path.
bool SaveLoadManager::Save(const std::string& path, const ObjectPtr& root) {
    if (!root || !root->Selected()) {
        return false;
    }
    std::vector<ObjectPtr> written;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = SaveToBytes(root, &written);
    } catch (const base::IOError&) {
        throw;
    } catch (const std::exception& e) {
        throw base::IOError("Cannot write " + path + ": " + e.what());
    }
    if (bytes.empty()) {
        return false;
    }
    // Beside the target first, so that a failure leaves the saved project as it was.
    platform::ReplaceFileContent(path, bytes);
    // Only now is the work on disk.
    MarkSaved(written);
    return true;
}

// Works on the list the save itself collected, so objects left out of it, such as unselected ones,
// keep their pending changes.
void SaveLoadManager::MarkSaved(const std::vector<ObjectPtr>& written) {
    for (const auto& object : written) {
        object->SetPendingChanges(false);
        if (auto* editable = dynamic_cast<IEditable*>(object.get())) {
            editable->SetHasChanges(false);
        }
    }
}

namespace {

// Why no reader here opens a file of this name; none when one does.
std::optional<std::string> EndingRefusal(const ObjectTypeRegistry& types, const std::string& name) {
    // Only the last component of the path is looked at: "v1.2/model" has no ending, although its
    // folder name contains a dot.
    const std::string ending = Extension(std::filesystem::path(name).filename().string());
    if (types.FindFileReader(ending) != nullptr || ContainerFileType(ending) != FeatureTypes::Unknown) {
        return std::nullopt;
    }
    return ending.empty() ? std::string("the file name has no ending that tells its kind")
                          : "no reader here opens files ending in \"." + ending + "\"";
}

}  // namespace

// The shared way out of a failed load: it reports the cause, tells the callback and returns false,
// so that callers can return its result directly.
bool SaveLoadManager::LoadFailed(const std::string& name, const std::string& cause,
                                 const std::function<void(bool)>& successCallback) const {
    ShowError(core::Format(shell::ScriptLocalization::Tree_Labels::TXT_ErrorLoadingProject(), name, cause));
    if (successCallback) {
        successCallback(false);
    }
    return false;
}

bool SaveLoadManager::Load(const std::string& path, const ObjectPtr& parent,
                           const std::function<void(bool)>& successCallback) {
    // Asked before the disk is touched, so a large file of an unknown kind is not read in vain.
    // LoadFile asks again for callers that bring the bytes themselves.
    if (const auto refusal = EndingRefusal(_manager.Types(), path)) {
        return LoadFailed(path, *refusal, successCallback);
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadFile(path);
    } catch (const std::exception& e) {
        return LoadFailed(path, e.what(), successCallback);
    }
    return LoadFile(bytes, path, parent, successCallback);
}

bool SaveLoadManager::LoadFile(std::span<const std::uint8_t> bytes, const std::string& name,
                               const ObjectPtr& parent, const std::function<void(bool)>& successCallback) {
    if (const auto refusal = EndingRefusal(_manager.Types(), name)) {
        return LoadFailed(name, *refusal, successCallback);
    }
    if (bytes.size() > MaxProjectFileBytes) {
        return LoadFailed(name,
                          core::Format("it is larger than {0} bytes", std::to_string(MaxProjectFileBytes)),
                          successCallback);
    }
    const std::string ending = Extension(std::filesystem::path(name).filename().string());
    const ObjectTypeRegistry::FileReader* reader = _manager.Types().FindFileReader(ending);
    // An ending without a file reader has passed the refusal above as a container ending, so the
    // bytes are parsed as a container. A registered file reader takes precedence when an ending
    // has both.
    if (reader == nullptr) {
        return LoadData(bytes, name, parent, successCallback);
    }
    std::vector<ObjectTypeRegistry::FileObject> objects;
    try {
        // The reader returns all its objects before the first is placed, so one that throws
        // halfway through a file leaves none of them to be placed.
        objects = (*reader)(bytes, name, _manager.DocumentRoot());
    } catch (const std::exception& e) {
        return LoadFailed(name, e.what(), successCallback);
    }
    PlaceFileObjects(objects);
    if (successCallback) {
        successCallback(true);
    }
    return true;
}

void SaveLoadManager::PlaceFileObjects(const std::vector<ObjectTypeRegistry::FileObject>& objects) {
    // A folder named by a file is made once a load, after the first object that goes into it. The moves
    // into the folders come last: putting an object into the tree starts a new history, and the moves
    // are steps of it.
    std::vector<std::pair<std::string, ObjectPtr>> folders;
    std::vector<std::pair<ObjectPtr, ObjectPtr>> moves;
    for (const auto& made : objects) {
        if (!made.Object) {
            continue;
        }
        // A parent given by the reader decides alone: such an object is attached there, and a
        // folder name it may also carry is not looked at.
        if (made.Parent) {
            made.Object->SetParent(made.Parent);
            _manager.LoadIntoTree(made.Object, false, false);
            continue;
        }
        _manager.LoadAtRoot(made.Object);
        if (made.Folder.empty()) {
            continue;
        }
        // Folders are matched by name within this call only. Objects naming "A", "B" and "A" make
        // two folders, with the first and third object in the same one; a folder "A" already in
        // the tree is not reused.
        auto folder = std::find_if(folders.begin(), folders.end(),
                                   [&](const auto& entry) { return entry.first == made.Folder; });
        if (folder == folders.end()) {
            auto created = Make<FolderObject>();
            created->SetName(made.Folder);
            _manager.LoadAtRoot(created);
            // The insertion may move the vector's storage, so the iterator is taken anew from its
            // result; the line after the block reads the folder through it.
            folder = folders.insert(folders.end(), {made.Folder, created});
        }
        moves.emplace_back(made.Object, folder->second);
    }
    for (const auto& [object, folder] : moves) {
        _manager.MoveObject(object, folder, -1);
    }
}

bool SaveLoadManager::LoadData(std::span<const std::uint8_t> bytes, const std::string& name,
                               const ObjectPtr& parent, const std::function<void(bool)>& successCallback) {
    bool ok = false;
    // LoadFromContainerRecursive appends to this list from every level, so causes left by earlier
    // reads must go before this one starts.
    _unreadCauses.clear();
    try {
        const auto container = SerializationContainer::Parse(bytes, ReadLimits());
        Load(container, parent, false);
        // Also reached when some nested objects could not be read: the load then counts as a
        // success, and the kept objects are reported below.
        ok = true;
    } catch (const std::exception& e) {
        ShowError(
            core::Format(shell::ScriptLocalization::Tree_Labels::TXT_ErrorLoadingProject(), name, e.what()));
    }
    if (ok && !_unreadCauses.empty()) {
        // What a newer version or a damage made unreadable stays in the project: the user learns of it
        // now rather than from a project that lacks it later.
        std::string causes = _unreadCauses.front();
        // The message gives the number of unread objects but spells out the first cause only; the
        // ellipsis stands for the rest. With three unread objects it shows 3 and one cause.
        if (_unreadCauses.size() > 1) {
            causes += ", …";
        }
        const std::string text = core::Format(shell::ScriptLocalization::Tree_Labels::TXT_UnreadObjectsKept(),
                                              name, _unreadCauses.size(), causes);
        core::Logger().LogWarning(text);
        if (auto* boxes = _boxes ? _boxes() : nullptr) {
            boxes->ShowMessage(text, std::filesystem::path(name).filename().string(), {});
        }
    }
    // Emptied before the callback runs, so a callback that starts another load on this manager
    // finds no causes of this one.
    _unreadCauses.clear();
    if (successCallback) {
        successCallback(ok);
    }
    return ok;
}

// Fetches a project over several steps of a routine and then loads it at the document root. `done`
// must hold a function, as the early exits call it without a check; a successful download passes
// it on to LoadData, which reports the result.
core::Routine SaveLoadManager::LoadDownloaded(std::function<platform::IFileDownloaderFactory*()> downloaders,
                                              std::function<SaveLoadManager*()> projects,
                                              platform::RequestPath request, std::function<void(bool)> done) {
    auto* factory = downloaders ? downloaders() : nullptr;
    // Without the package's downloaders a plain download, whose failure only the log and this load see.
    std::shared_ptr<platform::IFileDownloader> downloader =
        factory != nullptr
            ? factory->Create()
            : std::make_shared<platform::DirectFileDownloader>(platform::RequestHandlerFactory(nullptr));
    // Copied before the request is moved away in the next line; the log messages and the load
    // below still need it.
    const std::string url = request.Url;
    downloader->Init(std::make_shared<platform::RequestPath>(std::move(request)));
    // Yields until the download has ended instead of blocking. The raw pointer in the condition
    // stays valid because the routine's own shared pointer keeps the downloader alive across the
    // wait.
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    const shared::ChunkedData data = downloader->Buffer();
    // An answer without bytes counts as a failure even when the downloader names no error.
    if ((error && !error->empty()) || !data || data->Length == 0) {
        core::Logger().LogWarning("The project file " + url + " could not be downloaded" +
                                  (error && !error->empty() ? ": " + *error : std::string()));
        done(false);
        co_return;
    }
    if (static_cast<std::uint64_t>(data->Length) > MaxProjectFileBytes) {
        core::Logger().LogError("The project file " + url + " is larger than " +
                                std::to_string(MaxProjectFileBytes) + " bytes and is not read");
        done(false);
        co_return;
    }
    // The manager is asked for only now, after the wait, since it may not exist any more by the
    // time the download ends. Null then ends the load with false.
    auto* files = projects ? projects() : nullptr;
    if (files == nullptr) {
        done(false);
        co_return;
    }
    const std::vector<std::uint8_t> bytes = data->ToArray();
    files->LoadData(bytes, url, files->_manager.DocumentRoot(), done);
}

// Projects and isolation plans enter the tree as a whole, other single-feature containers go to
// its root. A type without a reader throws, and LoadData turns that into the message for the user.
ObjectPtr SaveLoadManager::Load(const SerializationContainer& container, const ObjectPtr& parent,
                                bool callDefaultAction) {
    const FeatureTypes type = container.Info ? container.Info->FeatureType : FeatureTypes::Unknown;
    if (type == FeatureTypes::Files || type == FeatureTypes::IsolationPlan) {
        // Built whole before anything enters the tree.
        auto object = LoadFromContainerRecursive(container, nullptr);
        if (!object) {
            return nullptr;
        }
        // A base-level object hands its children over to the tree's root, so the caller gets the
        // last of them instead. It is picked before LoadIntoTree takes the object over.
        ObjectPtr last =
            object->IsBaseLevel() && !object->Children().empty() ? object->Children().back() : object;
        if (!object->IsBaseLevel()) {
            object->SetParent(parent ? parent : _manager.DocumentRoot());
        } else {
            // The project's own children join the tree's root, and so do those that could not be read.
            const ObjectPtr& root = _manager.DocumentRoot();
            auto& kept = root->UnreadChildren;
            std::move(object->UnreadChildren.begin(), object->UnreadChildren.end(), std::back_inserter(kept));
            // The root is now the one holder of these containers, so a save writes each of them
            // once.
            object->UnreadChildren.clear();
            // The tree becomes that project: saved again, it keeps its identity and date.
            if (type == FeatureTypes::Files && container.Info && root->SavedIdentifier == core::Guid()) {
                // A tree that already has an identity, from an earlier project or from its first
                // save, keeps it when another project is loaded into it.
                root->SavedIdentifier = container.Info->Identifier;
                root->SavedCreatedDate = container.Info->CreatedDate;
            }
        }
        _manager.LoadIntoTree(object, callDefaultAction, false);
        if (type == FeatureTypes::Files) {
            // The parts are read once the objects are in the tree, and ProjectLoaded follows last,
            // so its listeners find both in place.
            Parts.Read(container.Content);
            ProjectLoaded.Invoke();
        }
        return last;
    }
    // A folder is refused here even though it can have a reader: it is loaded as something nested
    // in a project, not as a container on its own.
    if (_manager.Types().FindReader(type) != nullptr && type != FeatureTypes::Folder) {
        auto object = LoadFromContainerRecursive(container, nullptr);
        if (object) {
            _manager.LoadAtRoot(object);
        }
        return object;
    }
    throw base::ArgumentError("Feature type not supported: " + shared::ToString(type));
}

// Builds an object and everything below it, leaving the entry into the tree to the caller. A
// failure of the container itself is thrown; the loop of the object that holds it catches it, so
// one unreadable object costs its own branch while its siblings are still read.
ObjectPtr SaveLoadManager::LoadFromContainerRecursive(const SerializationContainer& container,
                                                      const ObjectPtr& parent,
                                                      const LoadedEntryCallback& loaded) {
    // Such a container has only its raw archive and the cause of the refusal. Throwing sends it to
    // its holder, which keeps it for the next save.
    if (container.RefusedArchive) {
        throw base::FormatError(container.RefusedCause);
    }
    const FeatureTypes type = container.Info ? container.Info->FeatureType : FeatureTypes::Unknown;
    const auto& registry = _manager.Types();
    const auto* reader = registry.FindReader(type);
    if (reader == nullptr) {
        throw base::ArgumentError("Unknown object type: " + shared::ToString(type));
    }
    // The reader gets the object's own parts; the other nested containers are objects of their own, and
    // an object that keeps its container must not keep them as well.
    std::vector<std::pair<std::string, ContainerPtr>> children;
    for (const auto& [key, nested] : container.Dependencies) {
        // Parts are told by kind, not by key. If AnimationDefinition is registered as a part of
        // AnimationConfiguration, the reader gets such a container whatever its key, while a
        // Comment beside it becomes a child object. A nested container without Info goes to the
        // children as well.
        const bool part = nested && nested->Info && registry.IsOwnPart(type, nested->Info->FeatureType);
        if (!part) {
            children.emplace_back(key, nested);
        }
    }
    std::optional<SerializationContainer> withoutChildren;
    if (!children.empty()) {
        // The caller's container is const and still needed for its children, so they are erased
        // from a copy, which is made only when there are any.
        withoutChildren.emplace(container);
        for (const auto& [key, nested] : children) {
            withoutChildren->Dependencies.erase(key);
        }
    }
    ObjectPtr object = (*reader)(withoutChildren ? *withoutChildren : container, parent);
    if (!object) {
        // Inside a project, a reader that makes nothing is turned into an error, so that the
        // holder's loop keeps the container. At the top there is no holder, and the caller gets
        // null.
        if (parent) {
            // Kept by its holder and saved again, as what cannot be read is.
            throw base::ArgumentError("the " + shared::ToString(type) + " object cannot be shown here");
        }
        return nullptr;
    }
    object->SetExpanded(false);
    if (!object->CanImportInTree()) {
        return nullptr;
    }
    if (container.Info) {
        object->SetName(container.Info->Name);
        // Kept for KeepSavedInfo, which writes this date again at the next save instead of a new
        // one.
        object->SavedCreatedDate = container.Info->CreatedDate;
    }
    if (parent) {
        object->SetParent(parent);
    }
    // Only projects and folders show their files as objects of the tree. For other kinds the
    // reader has already seen them, as the container it was given still holds its
    // FileDependencies.
    if (type == FeatureTypes::Files || type == FeatureTypes::Folder) {
        for (const auto& [key, bytes] : container.FileDependencies) {
            auto file = Make<FileObject>(Extension(key), bytes, key);
            file->SetExpanded(false);
            file->SetParent(object);
            if (loaded) {
                loaded(key, true, file);
            }
        }
    }
    for (const auto& [key, nested] : children) {
        try {
            if (!nested) {
                continue;
            }
            auto made = LoadFromContainerRecursive(*nested, object, loaded);
            // Reported after the recursion, so nested objects come before the one that holds them.
            // The topmost object is not reported, as the caller gets it as the result.
            if (made && loaded) {
                loaded(key, false, made);
            }
        } catch (const std::exception& e) {
            core::Logger().LogError("The object " + key + " cannot be read (" + e.what() +
                                    "); it is kept as it is and saved again with the project");
            // The container goes in as it was parsed, under its own key, and
            // SaveDependenciesRecursive hangs it back below this object.
            object->UnreadChildren.emplace_back(key, nested);
            // Collected for the message that LoadData shows once the whole project has been read.
            _unreadCauses.emplace_back(e.what());
        }
    }
    if (children.empty()) {
        object->ChildChanged();
    }
    return object;
}

}  // namespace qzr::trees
