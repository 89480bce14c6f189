#pragma once

// The 3D sketches of the main window: each sketch is a tab of its own with its own view and undo history.
// Opening sketch mode from the menu adds a tab "Sketch (n)"; while a sketch tab is in front sketch mode is
// on, the sketch keys act (M, S and R choose the edit mode, Delete, Ctrl+Z and Ctrl+Y) and the menu's
// sketch undo and redo buttons stand for that sketch's history.

#include "sketches/ui/SketchObject.h"
#include "sketches/ui/SketchView.h"
#include "sketches/ui/SketchViewServices.h"

namespace qzr::sketches {

class SketchHistories;

// The sketch workspace: the open sketches, the sketch controller and the 3D cursor.
class SketchViewsController final : public engine::Component,
                                    public edit::ISketchControllerPorts,
                                    public files::ISketchWorkspace {
public:
    // What the workspace and its sketches work with (SketchViewServices.h says what each is for).
    explicit SketchViewsController(SketchViewServices services);
    ~SketchViewsController() override;

    const std::vector<std::shared_ptr<SketchView>>& OpenViews() const { return _views; }
    // The sketch in front, or none.
    SketchView* Current() const { return _current.get(); }
    std::shared_ptr<SketchView> Get(const core::Guid& identifier) const;
    edit::SketchController& Controller() { return _controller; }
    // Copies the selected items of the sketch in front; pastes them into the sketch in front at the
    // cursor (the group's bottom on it) or raised in place.
    void Copy();
    void Paste(bool useCursorPosition);
    const edit::CopyPasteBuffer& CopyBuffer() const { return _copyPasteBuffer; }
    edit::SketchCursorController* CursorController() const { return _cursor; }
    // The sketch item catalogue of the sketch panel, while it is there.
    catalogue::ISketchCatalogueChoice* CatalogueChoice() const { return _catalogueChoice; }
    void SetCatalogueChoice(catalogue::ISketchCatalogueChoice* choice) { _catalogueChoice = choice; }
    items::SketchRenderServices Rendering() const {
        return _services.Rendering ? _services.Rendering() : items::SketchRenderServices{};
    }
    const SketchViewServices& Services() const { return _services; }
    // The selection the sketches select in, while it is there.
    interaction::Selection* Selection() const { return _selection.Get(); }
    // What fits the camera to a sketch's items (a search's hits), while it is there.
    interaction::CameraFittingController* Fitting() const { return _fitting.Get(); }

    // Opens a new sketch "Sketch (n)" in a tab of its own and brings it to the front.
    SketchView& CreateView();
    // The n the next new sketch is named with: 1 at first, one more for every new sketch, never reused.
    std::int32_t NewCounter() const { return _newCounter; }
    // The same with a given name and identifier (empty: the usual ones).
    SketchView& CreateView(const std::string& name, const core::Guid& identifier);

    // Saves the sketch in front to the path, or without one to a file the user chooses (a sketch file, or
    // "dgn" and "qzrc" for the exports); the save runs frame by frame.
    void StartSaveSketch(const std::optional<std::string>& path = std::nullopt);
    // Opens a sketch file the user chooses ("json" or "qzrsk") in a new sketch; without a file chooser
    // nothing happens.
    void ReadJsonViaFileOpenDialog();
    // Opens a sketch container (a closed sketch of the object tree) in a new sketch, frame by frame; the
    // callback hears the sketch made, none when the load failed. The load stops when the controller goes.
    void StartLoadContainer(std::shared_ptr<const shared::SerializationContainer> container,
                            std::function<void(SketchView*)> loaded);
    // The sketch menu's Export.
    SketchExporter& Exporter() { return _exporter; }
    // Imports an OBJ file the user chooses as an item at the model point under the centre of the view,
    // selected and recorded as one undo step.
    void ImportObjFile();
    // Asks for an OBJ file; the chosen one becomes an item at the point (a cancel makes nothing).
    void ChoosePath(const math::types::Vector3& position);
    items::SketchItem* ImportObj(const std::string& path, const math::types::Vector3& position);
    // The same for an OBJ file a remote browser client uploaded: its text, named by its file name.
    items::SketchItem* ImportUploadedObj(const std::string& fileName, std::string objText,
                                         const math::types::Vector3& position);
    files::SketchPersistenceManager* Persistence() const { return _persistence.get(); }
    // What the object tree's sketches of this workspace reach: the workspace and its tabs.
    SketchObjectServices ObjectServices();
    // Where the meshes of model objects come from (the program's object export); none leaves converted
    // items without meshes.
    using ModelMeshSource = std::function<core::Routine(
        std::vector<core::Guid>, std::function<void(std::optional<std::vector<importing::ColoredMesh>>)>)>;
    ModelMeshSource ModelMeshes;
    // Where the OBJ text of model objects comes from (the program's object export); none leaves the older
    // converted records without meshes.
    using ModelObjTextSource =
        std::function<core::Routine(std::vector<model::elements::ElementIdentifier>,
                                    std::function<void(std::optional<factories::ModelObjText>)>)>;
    ModelObjTextSource ModelObjText;
    // Raised with a new sketch before its tab is added, and with a sketch whose tab closes before the view
    // goes.
    core::Event<SketchView&> SketchCreated;
    core::Event<SketchView&> SketchRemoved;
    // A sketch made here and not from the project's object tree (a new sketch of the menu, a sketch file
    // opened) joins the project through it; none: it stays outside.
    std::function<void(const std::shared_ptr<SketchView>&)> JoinProject;
    void SketchFileOpened(files::ISketchDocument& sketch) override;
    // Makes each new sketch's repository of changeable attributes, known to the reports; none: the sketches'
    // items have no attributes there.
    std::function<std::shared_ptr<attributes::ChangeableAttributeRepository>()> MakeAttributeRepository;

    // files::ISketchWorkspace: the sketch tabs and the camera as the sketch files see them.
    files::ISketchDocument* CurrentSketch() override { return _current.get(); }
    files::ISketchDocument& CreateNewSketch(const std::string& name, const core::Guid& identifier) override {
        return CreateView(name, identifier);
    }
    // Renames the view's tab; the view takes the name only when the tab bar accepts it (a name another tab
    // has is refused there). True when renamed.
    bool RenameTab(SketchView& view, const std::string& newName);
    files::SketchCamera Camera() const override;
    void SetCamera(const files::SketchCamera& camera, bool sceneEulerAngles) override;
    bool IsOpen(const files::ISketchDocument& sketch) const override;
    // Through the catalogue's workbook cache; at once without a catalogue.
    void ReadSymbolWorkbook(const std::string& path, std::function<void()> done) override;
    // The sketch tab's create command: an item of the type at the model point under the centre of the
    // view (10 m ahead when the view shows nothing there). Nothing without a sketch in front.
    items::SketchItem* CreateItemAtViewCentre(items::SketchItemType type);

    // A create kind dragged from the sketch panel over the 3D view: a half-transparent preview of the kind
    // follows the pointer (screen pixels from the bottom left) with its lowest point on the cursor; the
    // drop makes the item there as a click in create mode does; a cancel ends create mode. Begin answers
    // false when no preview can be made (no sketch in front, a kind without a factory).
    bool BeginDragPreview(items::SketchItemType type);
    void MoveDragPreview(const math::types::Vector2& position);
    void DropDragPreview(const math::types::Vector2& position);
    void CancelDragPreview();
    // The preview while a drag runs, else null.
    items::SketchItem* DragPreview() const;

    // The sketch controller's view of the open sketch.
    void ClearSelection() override;
    void SetCursorRaycasterEnabled(bool enabled) override;
    void SetCursorEnabled(bool enabled) override;
    void SetBackgroundCanvasVisible(bool visible) override;
    // The create layer over the 3D view (the window's); none: create mode shows no layer.
    void SetBackgroundCanvas(std::unique_ptr<edit::ISketchBackgroundCanvas> canvas);
    void SetViewsVisible(bool visible) override;
    void HandleSketchSelection() override;
    void RequestResponsiveUpdate() override;
    void SendCreateTypeChanged(edit::CreateType type) override;
    void SendEditModeChanged(edit::SketchEditMode mode) override;
    bool MoveAllowed() const override { return _current && _current->MoveAllowed(); }
    bool ScaleAllowed() const override { return _current && _current->ScaleAllowed(); }
    bool RotateAllowed() const override { return _current && _current->RotateAllowed(); }
    bool IsSelected(const items::SketchItem& item) const override;
    void SelectExclusively(items::SketchItem& item) override;
    void ItemSelectionChanged(items::SketchItem* item) override;
    void DestroyHandles() override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Selects and records the item `create` makes; its failure is shown to the user.
    items::SketchItem* PlaceImportedObj(const std::function<items::SketchItem*()>& create);
    friend class SketchExporter;
    // The model point under the centre of the view (10 m ahead when the view shows nothing there).
    math::types::Vector3 ViewCentrePoint() const;
    // The save dialog (with the sketch file among its types, or only the exports) and the save.
    void SaveWithChooser(bool qzrskAvailable);
    // A sketch file's save waits for the picture of the view the file keeps as its preview; an export
    // needs none.
    core::Routine SaveWithPreview(std::weak_ptr<SketchView> view, std::string path,
                                  std::function<void(bool)> finished = {});
    // The cursor's place under the pointer, the preview kept out of the hit.
    math::types::Vector3 PreviewHover(const math::types::Vector2& position);
    void DeleteDragPreview();
    void OnTabChanged(const shell::TabChangedEventArgs& e);
    void OnTabClosed(const shell::TabClosedEventArgs& e);
    void RegisterHotkeys();
    // The rows of the workspace's commands and of its undo and redo in the menu's table.
    void SetMenuCommands(shell::CommandTable& commands);
    // Sketch mode goes on and off through the message bus, so that the menu and the other panels follow
    // it; the controller hears it there as well.
    void ListenToSketchMode();
    void SendSketchMode(bool on);

    SketchViewServices _services;
    interaction::SelectionHandle _selection;
    engine::Ref<interaction::CameraFittingController> _fitting;
    edit::SketchController _controller{*this};
    std::unique_ptr<files::SketchPersistenceManager> _persistence;
    // The sketch loads and saves under way (saves waiting for their pictures among them), stopped when
    // the controller goes.
    std::vector<core::RoutineHandle> _saves;
    SketchExporter _exporter{*this};
    edit::CopyPasteBuffer _copyPasteBuffer;
    edit::SketchCursorController* _cursor = nullptr;
    std::unique_ptr<edit::ISketchBackgroundCanvas> _backgroundCanvas;
    catalogue::ISketchCatalogueChoice* _catalogueChoice = nullptr;
    items::SketchItem* _preview = nullptr;
    core::OwnerToken _previewAlive;
    items::SketchItemType _previewType = items::SketchItemType::None;
    math::types::Vector3 _previewOffset;
    interaction::SelectionSubscription _selectionChanges;
    std::vector<std::shared_ptr<SketchView>> _views;
    std::shared_ptr<SketchView> _current;
    std::int32_t _newCounter = 1;
    std::shared_ptr<SketchHistories> _histories;
    std::vector<interaction::HotkeyController::HotkeyHandle> _hotkeys;
    bool _subscribed = false;
    bool _listensToSketchMode = false;
    std::uint64_t _changedToken = 0;
    std::uint64_t _closedToken = 0;
};

}  // namespace qzr::sketches
