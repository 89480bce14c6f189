#pragma once

// Writes an open sketch into a sketch file and reads sketch files back into sketches: the save (which
// also hands ".qzrc" destinations to the shape exchange export), the load of a file or of a container
// held in memory (a project file's), the repairs of older versions, and the view update that builds
// items from records, which loading shares with the undo history.
//
// The manager works on what it is handed: the open sketch as an ISketchDocument (the sketch view), the
// sketch tabs as an ISketchWorkspace, the message boxes, and the shape exchange exporter.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ids/Guid.h"
#include "core/jobs/Routine.h"
#include "math/algebra/Vector3D.h"
#include "model/ids/ElementIdentifier.h"
#include "shared/containers/SerializationContainer.h"
#include "sketches/descriptors/SketchDescriptors.h"
#include "sketches/files/SketchFile.h"

namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::shell {
class IDgnShapeWriter;
}

namespace qzr::sketches::items {
class SketchItem;
class SketchItemsController;
}  // namespace qzr::sketches::items

namespace qzr::model::files {
class QzrcExporter;
}

namespace qzr::sketches::files {

using model::files::QzrcExporter;

// The camera of the main view, in engineering conventions as a sketch file keeps it.
struct SketchCamera {
    math::Vector3D EulerRotation;
    math::Vector3D Position;
    math::Vector3D Target;
};

// What the persistence manager reads and changes of one open sketch.
class ISketchDocument {
public:
    virtual ~ISketchDocument() = default;
    virtual core::Guid SketchIdentifier() const = 0;
    virtual void SetSketchIdentifier(const core::Guid& identifier) = 0;
    virtual std::string SketchName() const = 0;
    // None while the sketch has no items registry: nothing to save.
    virtual items::SketchItemsController* SketchItems() const = 0;
    virtual std::int32_t CreateCounter() const = 0;
    virtual void SetCreateCounter(std::int32_t counter) = 0;
    // The GUIDs of the model objects the sketch hides, and hiding those of a loaded sketch.
    virtual std::vector<core::Guid> HiddenObjectUids() const = 0;
    virtual void HideObjects(const std::vector<core::Guid>& uids) = 0;
    // A JPEG picture of the view, none when none can be taken.
    virtual std::optional<std::vector<std::uint8_t>> Screenshot() = 0;
    // The picture a save puts into the file, taken over frames where the view needs them; hands the JPEG
    // bytes over once, or nothing when none can be taken. By default the picture Screenshot gives.
    virtual core::Routine TakeScreenshot(std::function<void(std::vector<std::uint8_t>)> delivered);
    virtual void ClearDirty() = 0;
    // The item a record (in scene conventions) builds through the item factories, none when none.
    virtual items::SketchItem* CreateSketchItem(const descriptors::BaseDescriptor& descriptor) = 0;
    // Deletes an item without asking and without an undo step.
    virtual void DeleteInternal(items::SketchItem& item) = 0;
    // Loads the piping system's saved state of a sketch file of 2.0 or 2.1, whose node positions are
    // offsets in scene axes from the origin (an engineering point). By default built as any record.
    virtual void LoadPipingSnapshot(const descriptors::SketchSystemSnapshot& snapshot,
                                    const math::types::Vector3& /*origin*/) {
        CreateSketchItem(snapshot);
    }
    // Records the items of a loaded sketch as the start of its history (no undo step).
    virtual void RecordLoadedItems(const std::vector<items::SketchItem*>& loaded) = 0;
    // The saved states of the sketch's routing systems that hold anything (its pipes), written behind the
    // items' records; a file's are loaded through CreateSketchItem like any record.
    virtual descriptors::DescriptorList RoutingSnapshots() { return {}; }
};

// The sketch tabs and the main camera.
class ISketchWorkspace {
public:
    virtual ~ISketchWorkspace() = default;
    virtual ISketchDocument* CurrentSketch() = 0;
    // A new sketch in a tab of its own, brought to the front; an empty name or identifier asks for the
    // workspace's own.
    virtual ISketchDocument& CreateNewSketch(const std::string& name, const core::Guid& identifier) = 0;
    virtual SketchCamera Camera() const = 0;
    virtual void SetCamera(const SketchCamera& camera, bool sceneEulerAngles) = 0;
    // Whether the sketch is still open: a load or save that spans frames stops when its sketch went.
    virtual bool IsOpen(const ISketchDocument& /*sketch*/) const { return true; }
    // Reads the parametric symbol workbook of an index line into the catalogue's cache; `done` runs once
    // it is there or cannot be read (at once when there is no catalogue to read it).
    virtual void ReadSymbolWorkbook(const std::string& /*path*/, std::function<void()> done) { done(); }
    // A sketch file was opened into a sketch of its own.
    virtual void SketchFileOpened(ISketchDocument& /*sketch*/) {}
};

// The loading overlay as loads and saves drive it; any part may be empty.
struct SketchLoadingScreen {
    std::function<void(const std::string&)> SetText;
    std::function<void(float)> SetProgress;  // the share done, 0 to 1
    std::function<void(bool)> SetEnabled;
    // Puts a message in the status bar (every tab, not an error, an equal one replaced); it stays until the
    // returned call takes it away.
    std::function<std::function<void()>(const std::string&)> ShowStatus;
};

// What a load reports: whether it succeeded, and the sketch it loaded into.
struct SuccessObject {
    bool Success = false;
    ISketchDocument* Target = nullptr;
};

class SketchPersistenceManager {
public:
    SketchPersistenceManager(ISketchWorkspace& workspace, platform::IMessageBoxService* messageBoxes,
                             std::shared_ptr<QzrcExporter> qzrcExporter,
                             std::function<shell::IDgnShapeWriter*()> dgnWriter,
                             std::function<std::string(std::string_view)> localize,
                             SketchLoadingScreen loadingScreen = {});
    ~SketchPersistenceManager();

    using ContainerCallback = std::function<void(std::shared_ptr<shared::SerializationContainer>)>;

    // The extension list of the save dialog: "qzrsk|dgn|qzrc" (without the sketch file when it may not
    // be chosen), and of the open dialog: "json|qzrsk".
    static std::string SaveExtensions(bool qzrskAvailable);
    static std::string OpenExtensions();

    // Saves the sketch: to the path (a sketch file, or a ".qzrc" path exported to the shape exchange
    // file), or, with a container callback, hands the container over instead of writing it. True when it
    // succeeded; a failure is shown ("The file cannot be saved." and the cause, "Error while saving"),
    // nothing to save is shown too ("There is nothing to save."). The sketch counts as saved only when
    // the file was written.
    // Runs SaveSketchSteps to its end at once.
    bool SaveSketch(ISketchDocument& sketch, const std::optional<std::string>& path,
                    const ContainerCallback& containerCallback = {});
    // The save as a step routine: the picture of the view, then the embedded OBJ files one a frame
    // ("Exporting custom sketch item: NAME (k/n)" with its progress on the loading screen), then the file
    // or the container. `finished` hears whether it succeeded; a sketch closed meanwhile fails the save.
    core::Routine SaveSketchSteps(ISketchDocument& sketch, std::optional<std::string> path,
                                  ContainerCallback containerCallback,
                                  std::function<void(bool)> finished = {});
    // Whether the sketch holds anything to save; when not, says so ("There is nothing to save.").
    bool CanSave(ISketchDocument& sketch) const;
    // The same for the sketch in front; without one logs "No sketch selected".
    bool SaveCurrentSketch(const std::string& path);

    // Loads a local sketch file (".qzrsk" or an older ".json") into a new sketch; the view name, when
    // given, names it. False when it failed ("An error occured", "Load sketch failed").
    // Runs LoadSketchSteps to its end at once; while another file loads frame by frame, an
    // InvalidOperationError naming the file instead.
    bool LoadSketch(const std::filesystem::path& path, const std::optional<std::string>& viewName = {});
    // The load as a step routine, behind the loading screen: "Loading sketch...", "Loading sketch items...",
    // then "Creating sketch item: NAME (k/n)" with its progress. `finished` hears whether it succeeded.
    core::Routine LoadSketchSteps(std::filesystem::path path, std::optional<std::string> viewName,
                                  std::function<void(bool)> finished = {});
    // Loads a container held in memory into the target (none: a new sketch); gives the sketch, none
    // when it failed or its version was refused. Runs the container's load steps to their end at once.
    ISketchDocument* LoadSketch(const shared::SerializationContainer& container, ISketchDocument* target);
    // The container's load as a step routine that lets frames pass: a sketch of
    // BigConsideredSketchItemCount items or more says "Loading sketch…" in the status bar meanwhile. A load
    // that did not succeed, also one whose version was refused, ends with "An error occured" / "Load
    // sketch failed". The callback hears what was reported: none when the version was refused.
    core::Routine LoadSketchSteps(std::shared_ptr<const shared::SerializationContainer> container,
                                  ISketchDocument* target,
                                  std::function<void(std::optional<SuccessObject>)> callback = {});
    static constexpr std::size_t BigConsideredSketchItemCount = 100;

    // Builds items from records (scene conventions) in the sketch: a record whose object already has an
    // item there replaces it, keeping its identifier; then the listed items are deleted. A record that
    // cannot be built is left out with a warning naming it. Gives the items made by their identifiers.
    using UpdatedItems = std::unordered_map<model::elements::ElementIdentifier, items::SketchItem*>;
    UpdatedItems UpdateView(const descriptors::DescriptorList& descriptors, ISketchDocument& sketch,
                            const std::vector<model::elements::ElementIdentifier>& deletions = {});
    // The same as a step routine that lets frames pass while it builds many items.
    // `pipingOrigin`: the origin a piping system's record of an older file is loaded with (none: none).
    core::Routine UpdateViewSteps(descriptors::DescriptorList descriptors, ISketchDocument& sketch,
                                  std::vector<model::elements::ElementIdentifier> deletions,
                                  std::function<void(UpdatedItems)> result,
                                  std::optional<math::types::Vector3> pipingOrigin = std::nullopt);

    // The sketch model of a sketch's items, in engineering conventions, embedded objects named.
    SketchModel CreateJsonFile(ISketchDocument& sketch, const std::vector<items::SketchItem*>& items);

    // The sketch file last loaded (imported items find relative paths next to it) and the container of
    // the sketch being loaded (they find their embedded OBJ files in it).
    const std::optional<std::filesystem::path>& LastLoadedPath() const { return _lastLoadedPath; }
    const shared::SerializationContainer* CurrentLoadingSketch() const { return _currentLoadingSketch.get(); }
    bool IsLoading() const { return _loading; }
    // The records of the loading sketch's imported items whose meshes are not made yet.
    const std::vector<std::shared_ptr<const descriptors::CustomObjDescriptorBase>>& CustomObjectsToLoad()
        const {
        return _customObjectsToLoad;
    }
    // The imported items of the sketch being loaded whose OBJ files could not be read, in one error box
    // ("One or more files could not be found!" and each cause); nothing when all were read.
    void ShowCustomObjFailedToLoadBox();

private:
    // `framesPass`: the routine is stepped once a frame (not run to its end at once), so it may wait for
    // the symbol workbooks it asks for.
    core::Routine ProcessContainer(std::shared_ptr<const shared::SerializationContainer> container,
                                   SketchModel model, ISketchDocument* target,
                                   std::function<void(SuccessObject)> report, bool framesPass);
    core::Routine LoadContainer(std::shared_ptr<const shared::SerializationContainer> container,
                                ISketchDocument* target,
                                std::function<void(std::optional<SuccessObject>)> callback, bool framesPass);
    // The workbooks of the model's parametric symbols read before their items are made.
    core::Routine ReadSymbolWorkbooks(const SketchModel& model, bool framesPass);
    // The items of a read model built in the sketch, the model objects it hides hidden, and the items
    // recorded as the start of its history; `model` outlives the routine.
    core::Routine CreateSketchItems(const SketchModel& model, ISketchDocument& sketch,
                                    std::optional<math::types::Vector3> pipingOrigin);
    // Yields one CustomObjectToExport a step for each imported item that travels in the sketch file.
    core::Routine WriteCustomObjects(std::vector<items::SketchItem*> items,
                                     std::function<void(CustomObjectToExport)> written);
    void Loading(const std::string& text) const;
    void LoadingProgress(float share) const;
    void ShowLoading(bool shown) const;
    void ShowBox(const std::string& text, const std::string& title) const;
    // Writes the items' DGN objects; a failure is shown in the DGN export's own box (a file that cannot be
    // written adds that another program may hold it open). True when the file was written.
    bool ExportDgn(shell::IDgnShapeWriter& writer, const std::string& file,
                   const std::vector<items::SketchItem*>& items) const;
    // "An error occured", titled "Load sketch failed"; a cause given goes on a line of its own.
    void ShowLoadFailed(const std::string& cause = {}) const;

    ISketchWorkspace& _workspace;
    platform::IMessageBoxService* _messageBoxes;
    std::shared_ptr<QzrcExporter> _qzrcExporter;
    // The DGN writer of the window (none: no DGN file is written).
    std::function<shell::IDgnShapeWriter*()> _dgnWriter;
    std::function<std::string(std::string_view)> _localize;
    SketchLoadingScreen _loadingScreen;
    std::optional<std::filesystem::path> _lastLoadedPath;
    std::shared_ptr<const shared::SerializationContainer> _currentLoadingSketch;
    bool _loading = false;
    bool _fileLoadRunning = false;
    std::vector<std::shared_ptr<const descriptors::CustomObjDescriptorBase>> _customObjectsToLoad;
    std::vector<std::string> _customObjectsFailed;
};

}  // namespace qzr::sketches::files
