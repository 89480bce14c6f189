/*
 * Saves a sketch's items to a file or container and builds them again from one, in routines that
 * yield so that frames can pass and the loading screen moves. The methods that return a result at
 * once run the same routines to their end; results come back through callbacks that write into the
 * caller's locals. Saving embeds imported objects first, then makes the model, then replaces the
 * file. Loading checks the version, reads the symbols' workbooks, repairs the model, creates the
 * items and sets the camera last. A sketch can be closed while frames pass, so the routines ask
 * for it again after yielding. The lists of imported objects and the running flag are shared
 * between loads, which is why sketch files load one after the other.
 */
#include "sketches/files/SketchPersistenceManager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unordered_set>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "math/conversions/CoordinateConversions.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/files/ReplaceFile.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/uri/PathHelper.h"
#include "sketches/descriptors/DeprecatedSketchItems.h"
#include "sketches/descriptors/SketchJson.h"
#include "sketches/factories/StandardItemColors.h"
#include "sketches/files/SketchExport.h"
#include "sketches/importing/CustomObjects.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemsController.h"

namespace qzr::sketches::files {
namespace {

namespace fs = std::filesystem;
using model::elements::ElementIdentifier;

// Items a sketch file keeps: selection groups, piping containers and groups and routing elements live
// elsewhere or not at all.
bool Saveable(const items::SketchItem& item) {
    // The selection container is known by its class, the piping ones by their Type; a new kind of
    // item that should stay out of files has to be named here.
    return !item.Deleted() && !item.RoutingElement() &&
           dynamic_cast<const items::SketchSelectionContainer*>(&item) == nullptr &&
           item.Type != items::SketchItemType::PipingSystemContainer &&
           item.Type != items::SketchItemType::PipingGroup;
}

// The sketch's items in the order they joined it.
std::vector<items::SketchItem*> ItemsInOrder(const items::SketchItemsController& registry) {
    return registry.ItemsInOrder();
}

// Gives the first item that matches and is not deleted, or null, also when there is no registry.
// The match is not called for deleted items.
template <typename Match>
items::SketchItem* FindItem(const items::SketchItemsController* registry, const Match& match) {
    if (registry == nullptr) {
        return nullptr;
    }
    for (auto* item : registry->Items()) {
        if (!item->Deleted() && match(*item)) {
            return item;
        }
    }
    return nullptr;
}

// The size is asked for before memory is taken, so a file over the limit is refused without being
// read. A size equal to the limit is still accepted.
std::vector<std::uint8_t> ReadBounded(const fs::path& path, std::uint64_t limit) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) {
        throw base::IOError(error.message());
    }
    if (size > limit) {
        throw base::FormatError("the file is larger than " + std::to_string(limit) + " bytes");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw base::IOError("the file cannot be opened");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    // The file can have become shorter since its size was asked; without this the rest would stay
    // as zero bytes at the end.
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

}  // namespace

// The default for documents whose picture is ready at once: it calls back before the routine ends
// and lets no frame pass. Without a picture the callback is not called, so the caller must have a
// value for that case.
core::Routine ISketchDocument::TakeScreenshot(std::function<void(std::vector<std::uint8_t>)> delivered) {
    if (auto picture = Screenshot(); picture && delivered) {
        delivered(std::move(*picture));
    }
    // Makes the function a routine although it yields nothing; without a co_ keyword it would be
    // an ordinary function with no value to return.
    co_return;
}

// The message boxes, the exporter, the DGN writer and the loading screen's functions may be
// missing and are tested before use. The localize function is called without a test and must be
// set.
SketchPersistenceManager::SketchPersistenceManager(ISketchWorkspace& workspace,
                                                   platform::IMessageBoxService* messageBoxes,
                                                   std::shared_ptr<QzrcExporter> qzrcExporter,
                                                   std::function<shell::IDgnShapeWriter*()> dgnWriter,
                                                   std::function<std::string(std::string_view)> localize,
                                                   SketchLoadingScreen loadingScreen)
    : _workspace(workspace),
      _messageBoxes(messageBoxes),
      _qzrcExporter(std::move(qzrcExporter)),
      _dgnWriter(std::move(dgnWriter)),
      _localize(std::move(localize)),
      _loadingScreen(std::move(loadingScreen)) {}

SketchPersistenceManager::~SketchPersistenceManager() = default;

// The parts are joined by "|" in the order kExtension, kDgnExtension, kQzrcExtension; with false
// the first is left out together with its separator.
std::string SketchPersistenceManager::SaveExtensions(bool qzrskAvailable) {
    return (qzrskAvailable ? std::string(kExtension) + "|" : std::string()) + std::string(kDgnExtension) +
           "|" + std::string(kQzrcExtension);
}

std::string SketchPersistenceManager::OpenExtensions() {
    return "json|" + std::string(kExtension);
}

// Without a message box service the text goes nowhere, so callers that need a trace of the failure
// write to the log themselves.
void SketchPersistenceManager::ShowBox(const std::string& text, const std::string& title) const {
    if (_messageBoxes != nullptr) {
        _messageBoxes->ShowMessage(text, title, {});
    }
}

// A cause goes on a line of its own below the general text; an empty one adds no line.
void SketchPersistenceManager::ShowLoadFailed(const std::string& cause) const {
    const std::string text = _localize("ControllerScripts/Sketches/SketchPersistenceManager/TXT_LoadFailed");
    ShowBox(cause.empty() ? text : text + "\n" + cause,
            _localize("ControllerScripts/Sketches/SketchPersistenceManager/TXT_LoadFailedTitle"));
}

// Called after the items of a sketch were built, with the failures that UpdateViewSteps gathered.
// It shows one box for the whole load, with a line for each missing file.
void SketchPersistenceManager::ShowCustomObjFailedToLoadBox() {
    // While imported items still wait for their files, the box comes with the last of them.
    if (!_customObjectsToLoad.empty() || _customObjectsFailed.empty()) {
        return;
    }
    std::string text = _localize("ControllerScripts/Sketches/SketchPersistenceManager/TXT_FilesNotFound");
    for (const auto& cause : _customObjectsFailed) {
        text += "\n" + cause;
    }
    // Emptied before the box is shown, so the same failures are not told again by the next call.
    _customObjectsFailed.clear();
    if (_messageBoxes != nullptr) {
        _messageBoxes->ShowError(text);
    }
}

void SketchPersistenceManager::Loading(const std::string& text) const {
    if (_loadingScreen.SetText) {
        _loadingScreen.SetText(text);
    }
}

// The share runs from 0 to 1.
void SketchPersistenceManager::LoadingProgress(float share) const {
    if (_loadingScreen.SetProgress) {
        _loadingScreen.SetProgress(share);
    }
}

void SketchPersistenceManager::ShowLoading(bool shown) const {
    if (_loadingScreen.SetEnabled) {
        _loadingScreen.SetEnabled(shown);
    }
}

namespace {

// Shows the loading screen for as long as it lives, however the routine holding it ends.
class LoadingShown {
public:
    // Turns the screen on at once. Declare it in a block that ends before a message box is shown,
    // if the box should not stand beside the loading screen.
    explicit LoadingShown(std::function<void(bool)> enable) : _enable(std::move(enable)) {
        if (_enable) {
            _enable(true);
        }
    }
    ~LoadingShown() {
        if (_enable) {
            _enable(false);
        }
    }
    // A copy would hide the screen when it ends, while the first one still needs it.
    LoadingShown(const LoadingShown&) = delete;
    LoadingShown& operator=(const LoadingShown&) = delete;

private:
    std::function<void(bool)> _enable;
};

// The count k starts at 1: the second of five items named Pump gives "Creating sketch item: Pump
// (2/5)".
std::string Counted(const std::string& what, const std::string& name, std::size_t k, std::size_t n) {
    return what + ": " + name + " (" + std::to_string(k) + "/" + std::to_string(n) + ")";
}

// To be called after a yield and before the sketch is used again. The last argument completes the
// sentence, as in "saved" or "loaded".
void CheckOpen(const ISketchWorkspace& workspace, const ISketchDocument& sketch, const char* during) {
    if (!workspace.IsOpen(sketch)) {
        throw base::InvalidOperationError(std::string("The sketch was closed while it was being ") + during);
    }
}

}  // namespace

// Routing snapshots alone are enough to save. When there is nothing, the user is told here, so a
// caller need not show a box of its own.
bool SketchPersistenceManager::CanSave(ISketchDocument& sketch) const {
    if (!sketch.RoutingSnapshots().empty()) {
        return true;
    }
    if (const auto* registry = sketch.SketchItems()) {
        for (const auto* item : registry->Items()) {
            if (Saveable(*item)) {
                return true;
            }
        }
    }
    ShowBox(_localize("ControllerScripts/Sketches/SketchPersistenceManager/TXT_NoSketchItemsFound"),
            _localize("ControllerScripts/Sketches/SketchPersistenceManager/TXT_NothingToSave"));
    return false;
}

// Without a current sketch this logs and gives false, with no box for the user.
bool SketchPersistenceManager::SaveCurrentSketch(const std::string& path) {
    auto* sketch = _workspace.CurrentSketch();
    if (sketch == nullptr) {
        core::Logger().LogError("No sketch selected");
        return false;
    }
    return SaveSketch(*sketch, path);
}

// Gives true as well when neither a path nor a callback was passed, since choosing no file is not
// a failure. The result stays false if the routine ends without reporting.
bool SketchPersistenceManager::SaveSketch(ISketchDocument& sketch, const std::optional<std::string>& path,
                                          const ContainerCallback& containerCallback) {
    bool saved = false;
    core::RunToCompletion(
        SaveSketchSteps(sketch, path, containerCallback, [&saved](bool ok) { saved = ok; }));
    return saved;
}

namespace {

// The pointers hold for the moment they are collected. After a yield the list has to be made
// again, as SaveSketchSteps does.
std::vector<items::SketchItem*> SaveableItems(items::SketchItemsController* registry) {
    std::vector<items::SketchItem*> collected;
    if (registry != nullptr) {
        for (auto* item : ItemsInOrder(*registry)) {
            if (Saveable(*item)) {
                collected.push_back(item);
            }
        }
    }
    return collected;
}

// A path counts as a web path when it has a scheme other than file. A plain local path has no
// "://" and is none, and a file path is recognised by its beginning alone.
bool IsWebPath(const std::string& path) {
    return path.find("://") != std::string::npos && path.rfind("file://", 0) != 0;
}

}  // namespace

// Writes the OBJ texts that travel in the sketch file, one item a frame, and hands each to the
// callback. It must end before CreateJsonFile runs, because it also changes the path that the
// items' records carry.
core::Routine SketchPersistenceManager::WriteCustomObjects(
    std::vector<items::SketchItem*> items, std::function<void(CustomObjectToExport)> written) {
    const LoadingShown shown(_loadingScreen.SetEnabled);
    LoadingProgress(0.0F);
    // Lets a frame pass so that the loading screen can appear before the first export takes its
    // time.
    co_yield nullptr;
    // Imported items that are copies, or came from a file the user chose, travel in the sketch file.
    struct Custom {
        items::SketchCustomOBJ* Item;
        // Expires when the item goes, which the bare pointer beside it cannot show.
        core::OwnerToken Alive;
    };
    std::vector<Custom> customs;
    for (auto* item : items) {
        auto* custom = dynamic_cast<items::SketchCustomOBJ*>(item);
        if (custom != nullptr && (custom->Clone || custom->Source == items::CustomObjSource::Dialog)) {
            customs.push_back({custom, custom->LifetimeToken()});
        }
    }
    std::size_t count = 0;
    for (std::size_t c = 0; c < customs.size(); ++c) {
        // Frames pass between the items, so the token is asked before the pointer is followed. A
        // lost item ends the whole save, since the file would lack an object.
        if (customs[c].Alive.expired()) {
            throw base::InvalidOperationError("An imported item went while the sketch was being saved");
        }
        items::SketchCustomOBJ& custom = *customs[c].Item;
        Loading(Counted("Exporting custom sketch item", custom.Name(), c + 1, customs.size()));
        std::ostringstream obj;
        importing::ExportCustomObject(custom, obj);
        // The names count up from customObj_0.obj, so two items with the same name of their own do
        // not collide in the file.
        const auto name = "customObj_" + std::to_string(count++) + ".obj";
        const auto text = obj.str();
        written(CustomObjectToExport{name, std::vector<std::uint8_t>(text.begin(), text.end())});
        // Changes the living item and not a copy: the record serialized later names the embedded
        // file, and the item keeps this path after the save.
        custom.ObjectPath = name;
        // With four items the bar shows 0.25 after the first and 1 after the last.
        LoadingProgress(static_cast<float>(c + 1) / static_cast<float>(customs.size()));
        co_yield nullptr;
    }
}

// Writes a file, exports to another format, or hands a container to the callback, depending on the
// path's extension and on what was passed. The path and the callbacks are taken by value, as they
// must outlive the caller's statement while frames pass; the sketch is a reference and is checked
// instead. On its normal ways out it reports to finished, with false after the user has been told
// or the log written.
core::Routine SketchPersistenceManager::SaveSketchSteps(ISketchDocument& sketch,
                                                        std::optional<std::string> path,
                                                        ContainerCallback containerCallback,
                                                        std::function<void(bool)> finished) {
    const auto finish = [&finished](bool ok) {
        if (finished) {
            finished(ok);
        }
    };
    auto* registry = sketch.SketchItems();
    // With a callback even a sketch without a registry or items is turned into a container; the
    // two refusals here are for files alone.
    if (registry == nullptr && !containerCallback) {
        core::Logger().LogError("No sketch items controller available --> Nothing to save");
        finish(false);
        co_return;
    }
    if (SaveableItems(registry).empty() && !containerCallback && sketch.RoutingSnapshots().empty()) {
        ShowBox(_localize("ControllerScripts/Sketches/SketchPersistenceManager/TXT_NoSketchItemsFound"),
                _localize("ControllerScripts/Sketches/SketchPersistenceManager/TXT_NothingToSave"));
        finish(false);
        co_return;
    }
    if (registry != nullptr) {
        // Done before the path is looked at, so the selection is dropped even when the user chose
        // no file.
        registry->DeselectAllSketchItems();
    }
    if (!path && !containerCallback) {
        finish(true);  // the user chose no file
        co_return;
    }
    // Carries the cause out of the handler to the message box at the end.
    std::string error;
    try {
        // Lower case and with its dot, so "Pumps.DGN" gives ".dgn"; the constants have no dot and
        // get one in the comparisons.
        const auto extension = path ? core::Utf8::ToLowerInvariant(fs::path(*path).extension().string()) : "";
        // Both exports return before ClearDirty: the sketch's own file was not written, so this
        // routine leaves the sketch's unsaved mark alone.
        if (path && extension == "." + std::string(kQzrcExtension)) {
            if (IsWebPath(*path) || _qzrcExporter == nullptr) {
                throw base::NotSupportedError("Not supported");
            }
            _qzrcExporter->ExportQzrc(
                *path, QzrcExportType::Sketch,
                CollectSketchObjects(SaveableItems(registry), [&](const ElementIdentifier& id) {
                    // The exporter asks by element id and gets the item's Uid, or an empty Guid
                    // when no living item has that id.
                    const auto* item =
                        FindItem(registry, [&](const items::SketchItem& i) { return i.ElementId == id; });
                    return item != nullptr ? item->Uid : core::Guid();
                }));
            finish(true);
            co_return;
        }
        if (path && extension == "." + std::string(kDgnExtension)) {
            // The writer is asked for at the moment of the export and may be null, which ends in
            // the same error as a web path.
            shell::IDgnShapeWriter* writer = _dgnWriter ? _dgnWriter() : nullptr;
            if (IsWebPath(*path) || writer == nullptr) {
                throw base::NotSupportedError("Not supported");
            }
            const std::string file =
                shared::PathHelper::ConvertPathToUserFriendlyPath(*path, shared::PathType::File);
            // ExportDgn catches its own errors and shows its own box, so a failure there is
            // reported once and does not reach the handler below. It is given the whole list,
            // without the Saveable filter.
            finish(
                ExportDgn(*writer, file,
                          registry != nullptr ? ItemsInOrder(*registry) : std::vector<items::SketchItem*>{}));
            co_return;
        }
        // Stays empty when the picture fails or comes without bytes, and the container is then
        // made without a preview.
        std::optional<std::vector<std::uint8_t>> preview;
        try {
            core::Routine shot = sketch.TakeScreenshot([into = &preview](std::vector<std::uint8_t> bytes) {
                if (!bytes.empty()) {
                    *into = std::move(bytes);
                }
            });
            // The routine goes on here once the screenshot routine has ended; the handler around
            // this line keeps a failed picture from ending the save.
            co_yield std::move(shot);
        } catch (const std::exception& e) {
            // The file is still written, without its picture.
            core::Logger().LogWarning("No preview picture for the sketch file: " + std::string(e.what()));
        }
        // Throws inside the outer try, so a sketch closed meanwhile ends as a failed save with a
        // box and not in use of a document that is gone.
        CheckOpen(_workspace, sketch, "saved");
        // Frames have passed: the items as they are now.
        const std::vector<items::SketchItem*> collected = SaveableItems(sketch.SketchItems());
        std::vector<CustomObjectToExport> embedded;
        // Has to finish before the model is made: it sets the ObjectPath that the records of these
        // items are written with.
        core::Routine objects = WriteCustomObjects(
            collected, [into = &embedded](CustomObjectToExport file) { into->push_back(std::move(file)); });
        co_yield std::move(objects);
        CheckOpen(_workspace, sketch, "saved");
        // The items are collected once more, because the export let frames pass and some may have
        // been deleted in them.
        const auto model = CreateJsonFile(sketch, SaveableItems(sketch.SketchItems()));
        auto container = std::make_shared<shared::SerializationContainer>(
            CreateSketchContainer(model, preview, sketch.SketchName(), sketch.SketchIdentifier(), embedded));
        if (containerCallback) {
            // The container is shared, so the callback may keep it beyond this routine.
            containerCallback(container);
            // Read again after the callback, so a name that the callback gives the sketch still
            // reaches the container. No file is written on this way and the unsaved mark stays.
            container->Info->Name = sketch.SketchName();
            finish(true);
            co_return;
        }
        // Beside the old file first: a failed write keeps it and names the cause.
        platform::ReplaceFileContent(*path, shared::PersistenceUtils::GetBytes(*container));
        // Only a written file makes the sketch count as saved.
        sketch.ClearDirty();
        finish(true);
        co_return;
    } catch (const std::exception& e) {
        error = e.what();
        core::Logger().LogError("Saving the sketch to " + path.value_or("a container") + " failed: " + error);
    }
    // Reached only after an exception, as the ways that succeed have returned above.
    ShowBox(_localize("ControllerScripts/Sketches/DGNExporter/TXT_UnableToSaveFile") + "\n" + error,
            _localize("ControllerScripts/Sketches/DGNExporter/TXT_ErrorWhileSaving"));
    finish(false);
}

// Shows the error itself and gives false, so the caller has nothing more to tell the user.
bool SketchPersistenceManager::ExportDgn(shell::IDgnShapeWriter& writer, const std::string& file,
                                         const std::vector<items::SketchItem*>& items) const {
    const std::string title = _localize("ControllerScripts/Sketches/DGNExporter/TXT_ErrorWhileSaving");
    const std::string unable = _localize("ControllerScripts/Sketches/DGNExporter/TXT_UnableToSaveFile");
    // IOError is caught before the general exception, since the first fitting handler is taken. It
    // adds the hint that the file may be in use and is logged as a warning; other failures are
    // logged as errors.
    try {
        writer.WriteDgn(file, CollectSketchDgnObjects(items));
        return true;
    } catch (const base::IOError& e) {
        // The file cannot be written: most often another program holds it open.
        core::Logger().LogWarning("The DGN file " + file + " cannot be written: " + e.what());
        ShowBox(unable + "\r\n" +
                    _localize("ControllerScripts/Sketches/DGNExporter/TXT_TargetFileMightBeInUse") + "\r\n" +
                    e.what(),
                title);
    } catch (const std::exception& e) {
        core::Logger().LogError("Exporting the sketch to the DGN file " + file + " failed: " + e.what());
        ShowBox(unable + "\r\n" + e.what(), title);
    }
    return false;
}

// Collects the records in file order, the items first and the routing snapshots behind them,
// together with the area they cover and the camera. Each record is turned into engineering axes
// here, and CreateSketchItems turns it back on loading.
SketchModel SketchPersistenceManager::CreateJsonFile(ISketchDocument& sketch,
                                                     const std::vector<items::SketchItem*>& items) {
    SketchModel model;
    model.ApplicationVersion = shared::PersistenceUtils::GenerateInfo().ViewerVersion;
    model.HiddenObjects = sketch.HiddenObjectUids();
    // Empty until the first item, so that the area does not start from a box at the origin. With
    // no items the model's AffectedArea stays empty.
    std::optional<math::types::Bounds> area;
    for (auto* item : items) {
        const auto bounds = item->ItemBounds();
        if (area) {
            area->Encapsulate(bounds);
        } else {
            area = bounds;
        }
        // Stands behind the bounds on purpose: an item inside a container gets no record of its
        // own but still widens the area.
        if (item->Container() != nullptr) {
            continue;  // its container carries it
        }
        // An item that gives no descriptor is left out of the file.
        if (auto descriptor = item->Serialize()) {
            descriptor->ChangeToEngineeringSystem();
            model.SketchItems.push_back(descriptors::DescriptorToJson(*descriptor));
        }
    }
    // The routing systems' states behind the items' records.
    for (const auto& snapshot : sketch.RoutingSnapshots()) {
        if (snapshot) {
            // Turns the snapshot itself, not a copy, so RoutingSnapshots must give snapshots that
            // are still in scene axes each time it is asked.
            snapshot->ChangeToEngineeringSystem();
            model.SketchItems.push_back(descriptors::DescriptorToJson(*snapshot));
        }
    }
    if (area) {
        model.AffectedArea.push_back(math::Extensions::ToLargeEngineeringCoordinates(*area));
    }
    // The view is stored as Euler angles, position and target. CameraRotation is not set here; it
    // is read for files of version 2.0.
    const auto camera = _workspace.Camera();
    model.CameraEulerRotation = camera.EulerRotation;
    model.CameraPosition = camera.Position;
    model.CameraTarget = camera.Target;
    model.SketchViewCreateCounter = sketch.CreateCounter();
    return model;
}

// Throws when another load is under way; other failures give false after a box was shown.
bool SketchPersistenceManager::LoadSketch(const fs::path& path, const std::optional<std::string>& viewName) {
    if (_fileLoadRunning) {
        // A load run to its end at once cannot wait for the one under way.
        throw base::InvalidOperationError("The sketch " + path.string() +
                                          " cannot be loaded while another sketch file is loading");
    }
    bool loaded = false;
    core::RunToCompletion(LoadSketchSteps(path, viewName, [&loaded](bool ok) { loaded = ok; }));
    return loaded;
}

// Reads a sketch file step by step and tells finished whether it worked. Errors are caught and
// shown here, so a caller sees them as false.
core::Routine SketchPersistenceManager::LoadSketchSteps(fs::path path, std::optional<std::string> viewName,
                                                        std::function<void(bool)> finished) {
    // One sketch file loads at a time: they share the state imported items read.
    if (_fileLoadRunning) {
        // The flag belongs to the load under way, whose guard clears it when that routine ends,
        // with or without an error.
        co_yield core::WaitUntil{[running = &_fileLoadRunning] { return !*running; }};
    }
    _fileLoadRunning = true;
    // Declared outside the block below, so the flag is still set while the failure box is shown
    // and finished runs. A callback that calls LoadSketch with a path at once is therefore
    // refused.
    struct Running {
        bool& running;
        ~Running() { running = false; }
    } running{_fileLoadRunning};
    bool success = false;
    std::string cause;
    {
        // Lives in a block of its own, so the loading screen is gone before the failure box
        // appears.
        const LoadingShown shown(_loadingScreen.SetEnabled);
        Loading("Loading sketch...");
        LoadingProgress(0.0F);
        // Set before the file is read, so it also names a file whose load fails.
        _lastLoadedPath = path;
        try {
            // The limit for expanded content is used here for the file as it lies on disk.
            const auto bytes =
                ReadBounded(path, SketchFileLimits::DefaultContainerLimits().Zip.MaxTotalUncompressedBytes);
            auto file = ReadSketchFile(bytes, path.extension().string());
            co_yield nullptr;
            if (viewName && !viewName->empty()) {
                // A name given by the caller takes the place of the one in the file.
                file.Container.Info->Name = *viewName;
            }
            // The container and the model are moved out of the file one after the other; nothing
            // may use the file after this.
            auto container =
                std::make_shared<const shared::SerializationContainer>(std::move(file.Container));
            // ProcessContainer reports on success alone. For a refused version this object stays
            // as it was made and success is read from it.
            SuccessObject made;
            core::Routine process = ProcessContainer(
                std::move(container), std::move(file.Model), nullptr,
                [into = &made](SuccessObject result) { *into = result; }, true);
            co_yield std::move(process);
            success = made.Success;
            // The workspace hears of the opened file only while the sketch is still open.
            if (success && made.Target != nullptr && _workspace.IsOpen(*made.Target)) {
                _workspace.SketchFileOpened(*made.Target);
            }
        } catch (const std::exception& e) {
            cause = e.what();
            core::Logger().LogError("Loading the sketch " + path.string() + " failed: " + cause);
        }
        // Done after success and failure alike, as the exception has been caught above.
        _currentLoadingSketch.reset();
    }
    // A refused version has shown its own box; the load failed all the same.
    if (!success) {
        ShowLoadFailed(cause.empty() ? std::string() : path.string() + ": " + cause);
    }
    if (finished) {
        finished(success);
    }
}

// Loads to the end at once from a copy of the container, and gives the sketch or null. No frames
// pass, so symbol workbooks are asked for but not waited for.
ISketchDocument* SketchPersistenceManager::LoadSketch(const shared::SerializationContainer& container,
                                                      ISketchDocument* target) {
    ISketchDocument* loaded = nullptr;
    core::RunToCompletion(LoadContainer(
        std::make_shared<const shared::SerializationContainer>(container), target,
        [&loaded](std::optional<SuccessObject> result) {
            loaded = result && result->Success ? result->Target : nullptr;
        },
        false));
    return loaded;
}

// No routine itself: it passes on the one of LoadContainer, with frames passing.
core::Routine SketchPersistenceManager::LoadSketchSteps(
    std::shared_ptr<const shared::SerializationContainer> container, ISketchDocument* target,
    std::function<void(std::optional<SuccessObject>)> callback) {
    return LoadContainer(std::move(container), target, std::move(callback), true);
}

// Reads the container's content and gives it to ProcessContainer. The callback receives an empty
// value when the version was refused or an error was caught; the cause is in the log and the box
// carries the general text.
core::Routine SketchPersistenceManager::LoadContainer(
    std::shared_ptr<const shared::SerializationContainer> container, ISketchDocument* target,
    std::function<void(std::optional<SuccessObject>)> callback, bool framesPass) {
    // Filled through the report callback. It is declared before the block because the box and the
    // callback need it after the loading screen was hidden.
    std::optional<SuccessObject> reported;
    {
        // Whatever way the load ends, the status message goes and the loading screen is hidden.
        struct Ends {
            std::function<void()> expireStatus;
            std::function<void(bool)> showLoading;
            ~Ends() {
                if (expireStatus) {
                    expireStatus();
                }
                if (showLoading) {
                    showLoading(false);
                }
            }
        } ends{{}, _loadingScreen.SetEnabled};
        try {
            auto model = ReadContent(container->Content.value_or(""));
            // Counts the records at the top level; the children of a container are not added.
            // ShowStatus gives back the function that takes the message away, which Ends calls.
            if (model.SketchItems.size() >= BigConsideredSketchItemCount && _loadingScreen.ShowStatus) {
                ends.expireStatus = _loadingScreen.ShowStatus(
                    _localize("ControllerScripts/Sketches/SketchPersistenceManager/TXT_SketchLoading"));
            }
            core::Routine process = ProcessContainer(
                container, std::move(model), target,
                [into = &reported](SuccessObject result) { *into = result; }, framesPass);
            co_yield std::move(process);
        } catch (const std::exception& e) {
            // Caught here so that the routine goes on to the failure box and the callback.
            core::Logger().LogError("Loading the sketch \"" +
                                    (container->Info ? container->Info->Name : std::string()) +
                                    "\" failed: " + e.what());
        }
    }
    if (!reported || !reported->Success) {
        ShowLoadFailed();
    }
    if (callback) {
        callback(reported);
    }
}

// Turns a read model into items of a sketch. The version is checked before a sketch is created, so
// a refused file leaves no empty sketch behind.
core::Routine SketchPersistenceManager::ProcessContainer(
    std::shared_ptr<const shared::SerializationContainer> container, SketchModel model,
    ISketchDocument* target, std::function<void(SuccessObject)> report, bool framesPass) {
    shared::Metadata info = container->Info.value_or(shared::Metadata{});
    if (const auto refusal = CheckVersion(info)) {
        if (!refusal->Log.empty()) {
            core::Logger().LogWarning(refusal->Log);
        }
        ShowBox(refusal->Message, refusal->Title);
        // Returning without a report is how the caller learns of the refusal; the user has already
        // seen its reason.
        co_return;
    }
    // The symbols' shapes come from their workbooks: these are read before any item is made.
    core::Routine workbooks = ReadSymbolWorkbooks(model, framesPass);
    // The model is a parameter held by this routine, so the nested routine can refer to it while
    // frames pass.
    co_yield std::move(workbooks);
    _currentLoadingSketch = container;
    // Tells UpdateViewSteps to gather missing OBJ files for the box. The guard below clears it
    // when the building fails too.
    _loading = true;
    struct LoadingEnds {
        bool& loading;
        ~LoadingEnds() { loading = false; }
    } ends{_loading};

    // A sketch without a name gets the localized general one before it is created with it.
    if (info.Name.empty()) {
        info.Name = _localize("Tree/Labels/TXT_Sketch");
    }
    ISketchDocument* sketch = target;
    if (sketch == nullptr) {
        sketch = &_workspace.CreateNewSketch(info.Name, info.Identifier);
    } else {
        // An existing target takes the identifier of the file; its name is not changed here.
        sketch->SetSketchIdentifier(info.Identifier);
    }
    if (auto* registry = sketch->SketchItems()) {
        registry->DeselectAllSketchItems();
    }
    // Files of 2.0 and 2.1 kept their pipes relative to the piping system's place.
    const auto pipingOrigin = FixLoadedSketch(model, info.MajorVersion, info.MinorVersion);

    // FixLoadedSketch has changed the model in place, so the records are read after it. The origin
    // has a value for the versions whose pipes need it, and goes on to the piping systems.
    core::Routine building = CreateSketchItems(model, *sketch, pipingOrigin);
    co_yield std::move(building);
    // Building lets frames pass, so the sketch is asked for again before the camera is moved for
    // it.
    CheckOpen(_workspace, *sketch, "loaded");

    SketchCamera camera{model.CameraEulerRotation, model.CameraPosition, model.CameraTarget};
    // Files of 2.0 give the camera's turn as a quaternion, which replaces the Euler angles taken
    // over above.
    const bool version20 = model.FileVersionMajor == 2 && model.FileVersionMinor == 0;
    if (version20) {
        const auto euler =
            model.CameraRotation ? model.CameraRotation->eulerAngles() : math::types::Vector3();
        camera.EulerRotation = math::Vector3D(euler.x, euler.y, euler.z);
    }
    _workspace.SetCamera(camera, model.FileVersionMajor <= 3);
    if (report) {
        // The last step, so success means that the items were built and the camera was set.
        report(SuccessObject{true, sketch});
    }
}

// Finds the symbols among the records and asks the workspace for their workbooks, one after the
// other. The records are read here just for their paths and are read again when the items are
// made.
core::Routine SketchPersistenceManager::ReadSymbolWorkbooks(const SketchModel& model, bool framesPass) {
    std::vector<std::string> workbooks;
    for (const auto& json : model.SketchItems) {
        std::shared_ptr<descriptors::BaseDescriptor> record;
        try {
            record = descriptors::DescriptorFromJson(json);
        } catch (const std::exception&) {
            continue;  // the item step leaves it out and says why
        }
        const auto* symbol = dynamic_cast<const descriptors::ParametricSymbolDescriptor*>(record.get());
        // Both the class and the Type are asked, so a record of the class with another Type is
        // passed over.
        if (symbol != nullptr && record->Type == items::SketchItemType::ParametricSymbol) {
            // Paths are taken as they come: a workbook named by two symbols is asked for twice,
            // and a missing path goes on as an empty one.
            workbooks.push_back(symbol->ExcelPath.value_or(""));
        }
    }
    for (std::size_t i = 0; i < workbooks.size(); ++i) {
        Loading("Loading parametric symbols...");
        // The share before a workbook is read: with four of them the bar shows 0, 0.25, 0.5 and
        // 0.75.
        LoadingProgress(static_cast<float>(i) / static_cast<float>(workbooks.size()));
        co_yield nullptr;
        // Shared with the callback, because the answer can arrive when this routine has already
        // gone on or ended, and atomic, so it may come from another thread.
        auto read = std::make_shared<std::atomic<bool>>(false);
        _workspace.ReadSymbolWorkbook(workbooks[i], [read] { read->store(true); });
        // Run to its end at once, the routine cannot let the answer arrive: the read goes on, and the
        // symbols whose workbook is not there yet are drawn without shapes.
        while (framesPass && !read->load()) {
            // Looks again once a frame. The workspace has to call back for a failed read as well,
            // or the load keeps waiting here.
            co_yield nullptr;
        }
    }
}

// Turns the records into descriptors in scene axes, has UpdateViewSteps build them, then hides
// what was hidden and hands the loaded items to the sketch.
core::Routine SketchPersistenceManager::CreateSketchItems(const SketchModel& model, ISketchDocument& sketch,
                                                          std::optional<math::types::Vector3> pipingOrigin) {
    Loading("Loading sketch items...");
    co_yield nullptr;
    CheckOpen(_workspace, sketch, "loaded");
    sketch.SetCreateCounter(model.SketchViewCreateCounter);
    // Emptied first: an entry left over from a load that broke off would hold back the box about
    // missing files.
    _customObjectsToLoad.clear();
    descriptors::DescriptorList records;
    for (const auto& json : model.SketchItems) {
        try {
            auto descriptor = descriptors::DescriptorFromJson(json);
            // Needs the JSON beside the descriptor made from it, so it stands here, where both are
            // at hand.
            factories::GiveStandardColors(json, *descriptor);
            descriptor->ChangeToSceneSystem();
            if (model.FileVersionMajor <= 3) {
                // Added after the change to scene axes, so it is a turn about the scene's Y axis:
                // 30 becomes 120. Versions up to 3 get it, the same ones for which SetCamera is
                // told true.
                descriptor->Rotation.Y += 90.0;
            }
            if (auto custom =
                    std::dynamic_pointer_cast<const descriptors::CustomObjDescriptorBase>(descriptor)) {
                // The same pointer goes into the records below, and UpdateViewSteps uses it to
                // strike the entry off once the item was tried.
                _customObjectsToLoad.push_back(std::move(custom));
            }
            records.push_back(std::move(descriptor));
        } catch (const std::exception& e) {
            // One bad record costs only itself.
            core::Logger().LogWarning("A record of the sketch \"" + sketch.SketchName() +
                                      "\" is left out: " + e.what());
        }
    }
    UpdatedItems created;
    // Cleared before the update fills it, so the box names the files of this load alone.
    _customObjectsFailed.clear();
    core::Routine update = UpdateViewSteps(
        std::move(records), sketch, {}, [into = &created](UpdatedItems made) { *into = std::move(made); },
        pipingOrigin);
    // The items are complete after this line; created is filled just before the nested routine
    // ends.
    co_yield std::move(update);
    ShowCustomObjFailedToLoadBox();
    CheckOpen(_workspace, sketch, "loaded");
    // Needs the items to exist, as it names them by their ids.
    sketch.HideObjects(model.HiddenObjects);
    std::vector<items::SketchItem*> loaded;
    for (const auto& [id, item] : created) {
        loaded.push_back(item);
    }
    // Sorted by element id, so the recorded order does not depend on the order in which the map
    // gives its entries.
    std::sort(loaded.begin(), loaded.end(), [](const items::SketchItem* a, const items::SketchItem* b) {
        return a->ElementId < b->ElementId;
    });
    sketch.RecordLoadedItems(loaded);
}

// The way to update at once. It passes no piping origin, so piping systems are built like the
// other items.
SketchPersistenceManager::UpdatedItems SketchPersistenceManager::UpdateView(
    const descriptors::DescriptorList& descriptors, ISketchDocument& sketch,
    const std::vector<ElementIdentifier>& deletions) {
    UpdatedItems updated;
    core::RunToCompletion(UpdateViewSteps(descriptors, sketch, deletions,
                                          [&updated](UpdatedItems made) { updated = std::move(made); }));
    return updated;
}

// Replaces or adds an item for each descriptor, then carries out the deletions, and hands back the
// new items by element id. The lists are taken by value because the routine outlives the call that
// made it.
core::Routine SketchPersistenceManager::UpdateViewSteps(descriptors::DescriptorList descriptors,
                                                        ISketchDocument& sketch,
                                                        std::vector<ElementIdentifier> deletions,
                                                        std::function<void(UpdatedItems)> result,
                                                        std::optional<math::types::Vector3> pipingOrigin) {
    using Clock = std::chrono::steady_clock;
    // Many items are built a slice of a frame at a time, so that the loading screen moves.
    constexpr auto slice = std::chrono::milliseconds(30);
    UpdatedItems updated;
    auto sliceStart = Clock::now();
    for (std::size_t k = 0; k < descriptors.size(); ++k) {
        const auto& original = descriptors[k];
        if (!original) {
            continue;
        }
        // The check may give another descriptor than the one passed in. The original is kept,
        // since the list of waiting imports is searched by its pointer.
        const auto descriptor = descriptors::DeprecatedSketchItems::CheckDescriptor(original);
        Loading(Counted("Creating sketch item", descriptor->Name, k + 1, descriptors.size()));
        LoadingProgress(static_cast<float>(k) / static_cast<float>(descriptors.size()));
        std::optional<ElementIdentifier> kept;
        // An empty id is not looked up; it would match an item whose own Uid is empty.
        if (!descriptor->ObjectId.IsEmpty()) {
            const auto uid = descriptor->ObjectId;
            if (auto* existing = FindItem(sketch.SketchItems(),
                                          [&](const items::SketchItem& item) { return item.Uid == uid; })) {
                // The new item takes over the element id of the one it replaces, so whatever
                // refers to the item by that id still finds it.
                kept = existing->ElementId;
                sketch.DeleteInternal(*existing);
            }
        }
        items::SketchItem* item = nullptr;
        // Set for piping systems alone. Together with an origin, as in files of 2.0 and 2.1, the
        // snapshot is loaded by a call of its own, which gives no item back, so the result does
        // not list it.
        const auto* piping = descriptor->Type == items::SketchItemType::PipingSystem
                                 ? dynamic_cast<const descriptors::SketchSystemSnapshot*>(descriptor.get())
                                 : nullptr;
        try {
            if (piping != nullptr && pipingOrigin) {
                sketch.LoadPipingSnapshot(*piping, *pipingOrigin);
            } else {
                item = sketch.CreateSketchItem(*descriptor);
            }
        } catch (const std::exception& e) {
            // A failure costs one item; the loop goes on with the next.
            core::Logger().LogWarning("The sketch item \"" + descriptor->Name +
                                      "\" cannot be built: " + e.what());
            // An imported item of a sketch being loaded whose OBJ file is missing: told once for all.
            if (_loading && dynamic_cast<const base::IOError*>(&e) != nullptr &&
                dynamic_cast<const descriptors::CustomObjDescriptorBase*>(descriptor.get()) != nullptr) {
                // Gathered during a load and for IOError alone, the case of a file that cannot be
                // read. Other errors of an imported item are found in the log.
                _customObjectsFailed.push_back(e.what());
            }
        }
        // An imported item of the loading sketch is done with, whether its OBJ file was read or not.
        std::erase_if(_customObjectsToLoad, [&original](const auto& pending) { return pending == original; });
        if (item != nullptr) {
            if (kept) {
                // Comes before the entry is made, since the element id is its key.
                item->ElementId = *kept;
            }
            updated[item->ElementId] = item;
        }
        // Asked after an item is done, so a slice holds at least one item and a slow one can take
        // longer than 30 milliseconds. Quick updates end without a yield.
        if (Clock::now() - sliceStart >= slice) {
            co_yield nullptr;
            CheckOpen(_workspace, sketch, "loaded");
            // Items of this update that went meanwhile are no longer handed back.
            std::unordered_set<const items::SketchItem*> live;
            // Without a registry the set stays empty and the result loses all its entries.
            if (const auto* registry = sketch.SketchItems()) {
                for (const auto* i : registry->Items()) {
                    if (!i->Deleted()) {
                        // The set is built from items the registry still has, and the result is
                        // compared by address, so a pointer to an item that is gone is not
                        // followed.
                        live.insert(i);
                    }
                }
            }
            std::erase_if(updated, [&live](const auto& entry) { return !live.contains(entry.second); });
            // Started anew after the yield, so the time spent in the frames between does not count
            // against the next slice.
            sliceStart = Clock::now();
        }
    }
    // The deletions come last: an id that was both updated and deleted ends up deleted.
    for (const auto& id : deletions) {
        if (auto* item = FindItem(sketch.SketchItems(),
                                  [&](const items::SketchItem& i) { return i.ElementId == id; })) {
            sketch.DeleteInternal(*item);
        }
        // Done even when no item was found, so the result does not name a deleted id.
        updated.erase(id);
    }
    // Inside the loop the share ends at 0.75 for four items, so the bar is filled here.
    LoadingProgress(1.0F);
    if (result) {
        result(std::move(updated));
    }
}

}  // namespace qzr::sketches::files
