#pragma once

// The one service through which the program reaches the P&ID viewer: it owns the view load manager,
// keeps the settings every open sheet shares, tells which sheet is current, zooms it, leads from selected
// P&ID elements to their 3D objects and back, greys out the elements that have no 3D link and opens the
// start-up drawing. It keeps the two selections in step: a pick on a sheet selects the linked 3D objects,
// and a change of the 3D selection shows the linked P&ID elements on every sheet.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/selection/Selection.h"
#include "interaction/views/GuiInteractionController.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/sketch/SketchPersistence.h"
#include "pid/view/ViewerServices.h"
#include "trees/IBaseQZRObject.h"

namespace qzr::core {
struct GuiStateChangedEventArgs;
class GuiStateHandler;
}  // namespace qzr::core

namespace qzr::interaction {
class CameraFittingController;
struct SelectionChangedEventArgs;
}  // namespace qzr::interaction

namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::pid::annotate {
class LegendPositionMap;
}

namespace qzr::pid {

struct SorviPidSelectionChangedEventArgs;
class SorviPidElementContainer;
class SorviPidIdContainer;
class SorviPidKeyItem;
class SorviPidKeyTextItem;
class SorviPidRepository;
class SorviPidTabController;
class SorviPidView;
class ViewLoadManager;

// The P&ID viewer's controller; it takes the sheets' colour settings as the P&ID viewer's colours.
class SorviPidController final : public engine::Component, public interaction::views::IPidViewerColors {
public:
    // The sheets' selection follows `selection`, the 3D view's, and a jump into the model selects there
    // (none: the sheets follow nothing) and is fitted by `fitting` while it is there. `elements` is the
    // registry of every element, which the default drawing's marker is looked for in.
    // `sheets` is the package's sheet repository and `tabs` the tabs of its sheets; `services` gives the
    // boxes the viewer asks and tells through and the user object tree whose sketches it checks.
    SorviPidController(interaction::Selection* selection, interaction::CameraFittingController* fitting,
                       std::weak_ptr<model::elements::MasterElementStorage> elements, ViewerServices services,
                       SorviPidRepository* sheets, SorviPidTabController* tabs);
    ~SorviPidController() override;

    pid::ViewLoadManager* ViewLoadManager() const { return _viewLoadManager; }
    // What the viewer reaches of the program.
    const ViewerServices& Services() const { return _services; }
    // The package's sheets the viewer was made for.
    SorviPidRepository* Repository() const;

    SorviPidView* CurrentView() const;
    std::vector<SorviPidView*> GetLoadedViews() const;
    std::vector<std::shared_ptr<DrawingElement>> OpenDrawings() const;
    std::vector<ElementIdentifier> SelectedElements() const;
    SorviPidElementContainer* GetSorviPidElementContainer(SorviPidView* view) const;

    void ZoomIn();
    void ZoomOut();
    void CurrentPidZoomToFit();
    // Switches the current sheet's rectangle zoom on or off: the next drag zooms to its rectangle.
    void ZoomToSelection();
    void CurrentPidZoomToElement(const SorviPidIdContainer& element, float zoomValue);

    // Asks whether every P&ID tab shall close, and on Yes closes them all.
    void CloseAllOpenTabs();
    // The controller of the sheets' tabs, which holds the window's tab bar once it was announced.
    SorviPidTabController* TabController() const { return _sorviPidTabController; }

    void JumpIn3DModel();
    void JumpIn3DModel(const std::vector<ElementIdentifier>& pidElementUids);
    core::Routine SelectElement(ElementIdentifier id, bool forBreakline);
    void SelectObjects(const std::vector<ElementIdentifier>& uids);
    void HighlightLinkedObjects();
    void DeactivateHighlightLinkedObjects();
    // Renames the sheet comments of `qzrObject` and below it (depth first) that show `attributeName` of
    // the element `elementID` on the current view: they take `attributeValue` as their name and text.
    void UpdateComment(trees::IBaseQZRObject& qzrObject, const model::elements::ElementIdentifier& elementID,
                       const std::string& attributeName, const std::string& attributeValue);
    bool HighlightLinkedObjectsState() const { return _highlightLinkedObjectsState; }
    std::string GetHexColorForPidElement(const ElementIdentifier& id) const;

    // The colours every sheet shares (opacities 0 to 1); each acts on the sheets in memory now, and the
    // background and marker colours also reach the sheets opened later.
    void SetBackgroundColor(const math::types::Color& color) override;
    void SetBackgroundOpacity(float opacity) override;
    void SetBackgroundElementColor(const math::types::Color& color) override;
    void SetMarkerColor(const math::types::Color& color, bool useLastOpacity) override;
    void SetMarkerOpacity(float opacity) override;
    void SetHighlightingColor(const math::types::Color& color) override;
    void SetHighlightingOpacity(float opacity) override;
    void SetSelectionColor(const math::types::Color& color) override;
    void SetSelectionOpacity(float opacity) override;
    const math::types::Color& MarkerColor() const { return _markerColor; }
    const math::types::Color& PidBackgroundColor() const { return _pidBackgroundColor; }
    // Takes the colours of colour files off every sheet; the current sheet keeps its background.
    void UndoColor();

    // The project's legend positions (drawing to anchor) and the default anchor of every sheet's legend,
    // as the legend persistence keeps them.
    static annotate::LegendPositionMap& SorviPidLegendPositions();
    static math::types::Vector2 SorviPidDefaultLegendPosition();

    // The sheet commands on the current sheet.
    void ToggleTextMarkerHighlighting();
    void DeactivateTextMarkerHighlighting();
    void FillLineGaps();
    void DeleteLineGaps();
    void ToggleTextMarker();
    void TextMarkerFreeDrawing();
    void TextMarkerLineDrawing();
    void TextMarkerRightAngleDrawing();
    // Asks, then deletes every text-marker item of the current sheet through the sketch controller and
    // removes the strokes left without one; asks nothing when the sheet has neither.
    void TextMarkerDeleteAll();
    // Asks, then deletes the text-marker items of the current sheet's selected elements; asks nothing when
    // the selection holds none.
    void TextMarkerDeleteSelection();
    // The colour key of the current sheet: a key text placed at the pointer (its text is asked for once it
    // is put down), and the key-line mode in which each press places a colour rectangle that the drag
    // sizes. Nothing without a current sheet.
    SorviPidKeyTextItem* AddKey();
    SorviPidKeyItem* AddKeyLine();
    void ToggleCreateNewKeyLine();
    bool CreateNewKeyLine() const { return _createNewKeyLine; }
    static constexpr const char* KeyTextQuestionTerm = "App/ColourKey/TXT_KeyTextQuestion";
    static constexpr const char* KeyTextTitleTerm = "App/ColourKey/TXT_KeyTextTitle";
    static constexpr const char* DefaultKeyTextTerm = "App/ColourKey/TXT_DefaultKeyText";
    static constexpr const char* DeleteAllTextMarkerTerm = "SorviPid/HighlighterDeleteAll";
    static constexpr const char* DeleteSelectedTextMarkerTerm = "SorviPid/HighlighterDeleteSelected";
    static constexpr const char* DeleteTitleTerm = "RightMenu/Sketch/TXT_DeleteTitle";

    void InitView(SorviPidView& currentView) const;

    core::Routine LoadDefaultDrawing(std::string name);
    // Runs LoadDefaultDrawing for as long as this controller lives.
    void StartLoadDefaultDrawing(std::string name);

    // The P&ID sketches and sheet comments of the user object tree, in tree order.
    std::vector<trees::ObjectPtr> GetBaseQZRObjects() const;
    // The drawing each of `qzrObjects` refers to (the first drawing of its saved content), in their order;
    // an object holding nothing yet is left out. Content naming no drawing is a base::FormatError.
    static std::vector<std::pair<trees::ObjectPtr, sketch::DrawingSerializationModel>> CreateQZRObjectModels(
        const std::vector<trees::ObjectPtr>& qzrObjects);
    // After a project file was read: each sketch and sheet comment whose drawing the package lacks (or has
    // no state of) is reported in a warning box, then every sheet in memory is brought to the front in turn
    // to show its state again, and the sheet that was in front comes back. One step a frame.
    core::Routine CreateRelatedSketchItems();
    // Runs CreateRelatedSketchItems for as long as this controller lives (a run still going is replaced).
    void StartCreateRelatedSketchItems();
    // Run the sketch's own routines (IPidSketchObject) for as long as this controller lives.
    void SetPIDSketchObjectName(const std::shared_ptr<IPidSketchObject>& pidSketchObject, TextLabel text);
    void SetDisplayActiveLayer(const std::shared_ptr<IPidSketchObject>& pidSketchObject);
    static constexpr const char* NoMatchedDrawingTerm = "App/PidSketch/TXT_NoMatchedDrawingForTreeElement";
    static constexpr const char* WarningTitleTerm = "UIScripts/MessageBox/MessageBoxManager/TXT_Warning";

    // The GUID of the marker object that the 3D model of a package with sheets only carries.
    static constexpr const char* PidOnlyMarkerGuid = "00000000-0000-0000-0000-000000000001";
    static constexpr const char* CloseAllTabsQuestionTerm =
        "UIScripts/MessageBox/CloseMessageManager/TXT_CloseAllTabsQuestion";
    static constexpr const char* CloseTabTitleTerm =
        "UIScripts/MessageBox/CloseMessageManager/TXT_CloseTabTitle";

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& e);
    void OnSheetSelectionChanged(const SorviPidSelectionChangedEventArgs& e);
    void OnThreeDSelectionChanged(const interaction::SelectionChangedEventArgs& e);
    std::vector<ElementIdentifier> Linked3DUids(const std::vector<ElementIdentifier>& pidElementUids) const;

    ViewerServices _services;
    pid::ViewLoadManager* _viewLoadManager = nullptr;
    SorviPidRepository* _sorviPidRepository = nullptr;
    SorviPidTabController* _sorviPidTabController = nullptr;
    float _verticalTextOffset = 0.0F;
    float _markerWidth = 0.0F;
    math::types::Color _markerColor{0, 0, 0, 0};
    math::types::Color _pidBackgroundColor{1, 1, 1, 1};
    bool _highlightLinkedObjectsState = false;
    bool _createNewKeyLine = false;
    engine::Ref<SorviPidKeyItem> _pendingKeyLine;
    engine::Ref<SorviPidKeyTextItem> _pendingKeyText;
    bool _inert = false;
    // Registered as the program's sheet viewer (the first controller; a second stays inert).
    bool _registered = false;
    std::optional<std::uint64_t> _guiStateToken;
    core::ScopedSubscription<const SorviPidSelectionChangedEventArgs&> _sheetSelectionSubscription;
    interaction::SelectionHandle _threeDSelection;
    engine::Ref<interaction::CameraFittingController> _fitting;
    std::weak_ptr<model::elements::MasterElementStorage> _elements;
    interaction::SelectionSubscription _threeDSelectionSubscription;
    // Set while one selection is made to follow the other, so that the change does not travel back.
    bool _followingSelection = false;
    std::optional<core::RoutineHandle> _defaultDrawingRoutine;
    std::optional<core::RoutineHandle> _relatedSketchItemsRoutine;
    // The sketch routines started here, by sketch (a sketch's new run replaces its last), stopped when the
    // controller goes.
    std::unordered_map<const IPidSketchObject*, core::RoutineHandle> _sketchNameRoutines;
    std::optional<core::RoutineHandle> _activeLayerRoutine;
};

}  // namespace qzr::pid
