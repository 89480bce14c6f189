#pragma once

// The viewer's own services behind the executors' IViewerCommands: the attribute search, the element
// storage, the highlight and the aspect switches, found when a command needs them (it comes and goes with the
// loaded model, while the command API lives for the whole run), and the selection, the camera fitting and the
// main camera of the 3D view it was handed.

#include <functional>
#include <memory>

#include "api/ThreeDimensionalDrawingManager.h"
#include "api/ViewerModelServices.h"
#include "api/controller/IViewerCommands.h"
#include "core/ids/Guid.h"
#include "engine/scene/Ref.h"

namespace qzr::engine {
class FontLibrary;
}
namespace qzr::interaction {
class CameraFittingController;
class IMainCameraInterface;
class Selection;
}  // namespace qzr::interaction

namespace qzr::interaction::clipping {
class ClippingController;
}
namespace qzr::api {

class ViewerServices final : public IViewerCommands {
public:
    using ModelOpener = std::function<bool(const std::string& path, bool fromLink)>;
    // The loads that libraries above this one own, handed in by the program; a missing one makes its
    // command fail. Each starts its load, which reports to the user; a failure to start is an exception.
    struct FileLoaders {
        std::function<void(const std::string& address, model::AttributeSource source)> ColorFile;
        std::function<void(const std::string& address, model::AttributeSource source)> LinkFile;
        std::function<void(const std::string& path, const std::optional<std::string>& viewName)> Sketch;
        std::function<void(const std::string& address)> IsolationPoints;
    };

    // `mainCamera` gives the main camera, or null while there is none; `selection` is the 3D view's, which
    // outlives this; `fitting` fits the camera while it is there; `openModel` opens a model from the start
    // screen; `resetView` returns the view to its start state.
    // The isolation-plan server's client and the 3D comments, which live in libraries above this one; the
    // program hands them in. A missing one makes its commands fail.
    struct PlansAndComments {
        std::function<void(const std::string& baseAddress, const std::string& token,
                           const std::string& apiKey)>
            SetIsolationPlanAuth;
        std::function<void(const std::string& id, const std::string& name)> CreateIsolationPlan;
        std::function<void(const std::string& id)> OpenIsolationPlan;
        std::function<std::vector<CommentEntry>()> Comments;
        std::function<void(const core::Guid& linkedId)> FocusComment;
    };

    // Starts copying a model to the offline cache with everything it uses; none when the model selection
    // is not there to do it.
    // The render-streaming instance's manager, in a library beside this one; the program hands it in.
    struct RenderStreamingAccess {
        std::function<core::OrderedJson()> Info;
        std::function<void(const std::string& clientId)> LockForClient;
    };

    // The image overlays of the site cameras, in a library above this one; the program hands them in.
    struct SiteCameraOverlayAccess {
        std::function<core::Routine(SiteCameraOverlay)> Overlay;
        std::function<void()> Release;
        std::function<void(double)> SetOpacity;
    };

    // The workflow panel, in a library above this one; the program hands it in.
    struct WorkflowAccess {
        std::function<std::optional<WorkflowConnection>()> Connected;
        std::function<core::Routine(std::string authority, std::string connection)> Login;
        std::function<core::Routine(std::int32_t ticketId, std::optional<std::int32_t> folderId)> OpenTicket;
    };

    using ModelCacher =
        std::function<std::optional<core::Routine>(const std::string& model, bool forceOverride)>;

    ViewerServices(std::function<interaction::IMainCameraInterface*()> mainCamera,
                   interaction::Selection& selection, interaction::CameraFittingController* fitting,
                   engine::FontLibrary& fonts, ModelOpener openModel, std::function<void()> resetView = {},
                   FileLoaders loaders = {}, ModelCacher cacheModel = {},
                   PlansAndComments plansAndComments = {});
    ~ViewerServices() override;

    bool DefaultConfigLoaded() const override;
    std::string LoadedModelPath() const override;
    bool OpenModel(const std::string& path, bool fromLink) override;
    core::Routine FindElements(std::string condition, model::AttributeSource source, bool unite,
                               std::function<void(std::vector<ElementIdentifier>)> onFound) override;
    void Select(const std::vector<ElementIdentifier>& elements, bool addToSelection) override;
    void ClearSelection() override;
    void Fit(const std::vector<ElementIdentifier>& elements, bool fitToObjectCenter) override;
    void Highlight(const std::vector<ElementIdentifier>& elements) override;
    void ClearHighlight() override;
    void SetFilledColor(const std::vector<ElementIdentifier>& elements,
                        const std::optional<math::types::Color32>& color) override;
    void SetVisibility(const std::vector<ElementIdentifier>& elements, bool visible) override;
    void ShowOnly(const std::vector<ElementIdentifier>& elements) override;
    std::vector<Aspect> Aspects() const override;
    void SetAspectState(std::int32_t aspect, bool enabled) override;
    std::optional<CameraPose> Camera() const override;
    void SetCamera(const CameraPose& pose) override;
    void ClipToElements(const std::vector<ElementIdentifier>& elements, bool selection) override;
    void SetClippingOffset(bool selection, float offset) override;
    void ClipToBox(const math::types::Bounds& box) override;
    Clipping ActiveClipping() const override;
    void ClearClipping() override;
    void SetClipPlanes(double nearDistance, double farDistance) override;
    void LookAt(const math::types::Vector3& position, const math::types::Vector3& target) override;
    void ResetView() override;
    ISorviPidApiFacade* SorviPid() override;
    const ViewerModelServices& ModelServices() const override { return _model; }
    std::optional<std::vector<std::string>> AttributeNames(model::AttributeSource source) const override;
    std::optional<std::vector<std::string>> AspectNames() const override;
    std::vector<core::Guid> SelectedObjects() const override;
    std::vector<core::Guid> Uids(const std::vector<ElementIdentifier>& elements) const override;
    std::vector<math::types::Bounds> BoundsOf(const std::vector<ElementIdentifier>& elements) const override;
    std::vector<ObjectColors> Colors(const std::vector<ElementIdentifier>& elements) const override;
    core::Routine LoadAttributes(
        std::vector<ElementIdentifier> elements, model::AttributeSource source,
        std::function<void(std::vector<std::pair<core::Guid, AttributeValues>>)> onLoaded) override;
    core::Routine CollectSnapGeometry(std::vector<ElementIdentifier> elements,
                                      std::function<void(std::vector<SnapGeometry>)> onCollected) override;
    core::Routine LoadConfiguration(std::string address, bool merge) override;
    core::Routine LoadContainer(std::string address) override;
    void LoadContainerBytes(const std::vector<std::uint8_t>& bytes) override;
    core::Routine LoadPackage(std::string address, bool replace) override;
    void LoadColorFile(const std::string& address, model::AttributeSource source) override;
    void LoadLinkFile(const std::string& address, model::AttributeSource source) override;
    void ClearLinks(model::AttributeSource source) override;
    void LoadSketch(const std::string& address, const std::optional<std::string>& viewName) override;
    void LoadIsolationPoints(const std::string& address) override;
    bool FinishLogin(const std::string& query) override;
    core::Routine SetAuthConfig(std::string domain, std::string address) override;
    std::vector<std::string> ClearAuthConfig(const std::string& domain) override;
    core::Routine CacheModel(std::string model, bool forceOverride) override;
    void SetSiteCameraView(const SiteCameraView& view) override;
    core::Routine OverlaySiteCameraImage(SiteCameraOverlay overlay) override;
    void ReleaseSiteCameraImage() override;
    void SetSiteCameraImageOpacity(double opacity) override;
    void SetIsolationPlanAuth(const std::string& baseAddress, const std::string& token,
                              const std::string& apiKey) override;
    void CreateIsolationPlan(const std::string& id, const std::string& name) override;
    void OpenIsolationPlan(const std::string& id) override;
    std::vector<CommentEntry> Comments() const override;
    void FocusComment(const core::Guid& linkedId) override;

    std::unique_ptr<EventSubscription> OnSelectionChanged(
        std::function<void(std::vector<core::Guid> selected)> handler) override;
    std::unique_ptr<EventSubscription> OnModelPointerClick(
        std::function<void(const PointerClick&)> handler) override;
    std::unique_ptr<EventSubscription> OnLinkClicked(std::function<void(const LinkClick&)> handler) override;
    std::unique_ptr<EventSubscription> OnCustomAttributeValueChanged(std::function<void()> handler) override;
    bool ModelSelectionShown() const override;
    std::vector<model::AttributeSource> TakeFinishedCustomAttributeLoads() override;
    // Whether the model selection shows; none: never.
    void SetModelSelectionShown(std::function<bool()> shown) { _modelSelectionShown = std::move(shown); }

    // The largest side of a picture, in pixels.
    static constexpr std::int32_t MaxScreenshotSide = 8192;
    // A picture's vertical field of view is held to these degrees.
    static constexpr float MinScreenshotFov = 1.0F;
    static constexpr float MaxScreenshotFov = 179.0F;
    core::Routine TakeScreenshot(model::render::ScreenshotParameters parameters,
                                 std::function<void(std::vector<std::uint8_t>)> onTaken) override;
    std::vector<std::filesystem::path> WritableFolders() const override;
    void Quit() override;
    void SetWritableFolders(std::vector<std::filesystem::path> folders) {
        _writableFolders = std::move(folders);
    }
    // Ends the program; none: the quit command fails.
    void SetQuit(std::function<void()> quit) { _quit = std::move(quit); }
    // The open model's services the commands read (ApiInstaller.cpp hands in the registered ones).
    void SetModelServices(ViewerModelServices services);
    // The clipping of the run, which the clipping commands set and read (none: they fail).
    void SetClipping(interaction::clipping::ClippingController* clipping) { _clipping = clipping; }
    core::OrderedJson RenderStreamingInfo() override;
    void LockForStreamingClient(const std::string& clientId) override;
    // None: the render-streaming commands fail.
    void SetRenderStreaming(RenderStreamingAccess access) { _renderStreaming = std::move(access); }
    std::optional<WorkflowConnection> ConnectedWorkflow() const override;
    core::Routine LoginToWorkflow(std::string authority, std::string connection) override;
    core::Routine OpenWorkflowTicket(std::int32_t ticketId, std::optional<std::int32_t> folderId) override;
    void ShowErrorBox(const std::string& text, const std::string& title) override;
    // None: the workflow commands fail.
    void SetWorkflow(WorkflowAccess access) { _workflow = std::move(access); }
    // The site cameras live in a library above this one; the program hands their view change in.
    void SetSiteCameraViews(std::function<void(const SiteCameraView&)> set) {
        _siteCameraView = std::move(set);
    }
    void SetSiteCameraOverlays(SiteCameraOverlayAccess access) { _siteCameraOverlay = std::move(access); }

    void SearchFallback(const std::string& text, bool search) override;
    ProjectInformation ProjectInfo() const override;
    std::optional<std::vector<std::uint8_t>> ExportPackages() override;
    void DrawLine(const shared::ApiModel::DrawLineParameter& line) override;
    void PlaceText(const shared::ApiModel::PlaceTextParameter& text) override;
    void PlacePoi(const shared::ApiModel::PlacePoiParameter& point) override;
    void PlaceObj(const shared::ApiModel::PlaceObjParameter& model) override;
    // Reads the OBJ models of PlaceObj; none: it fails.
    void SetObjReader(ObjModelReader reader);
    bool DestroyDrawing(const std::string& drawingId) override;
    // Where the drawings' points of interest are made; none: PlacePoi fails. The drawings made so far
    // are kept.
    void SetPointsOfInterest(PointOfInterestPlacer points);

    // The object identifiers of the selected objects of the loaded model, whose objects are `elements`
    // (none: no model is open and nothing is selected), in identifier order.
    static std::vector<core::Guid> SelectedObjectUids(const interaction::Selection& selection,
                                                      const model::elements::MasterElementStorage* elements);

private:
    // The camera rests and the streaming has nothing left to load.
    bool ModelSettled() const;
    // The run's clipping; a runtime error without one.
    interaction::clipping::ClippingController& ClippingOfTheRun() const;

    std::function<interaction::IMainCameraInterface*()> _mainCamera;
    interaction::Selection& _selection;
    engine::Ref<interaction::CameraFittingController> _fitting;
    interaction::clipping::ClippingController* _clipping = nullptr;
    ModelOpener _openModel;
    std::function<void()> _resetView;
    std::unique_ptr<ISorviPidApiFacade> _sorviPid;
    FileLoaders _loaders;
    ModelCacher _cacheModel;
    PlansAndComments _plansAndComments;
    std::function<void(const SiteCameraView&)> _siteCameraView;
    SiteCameraOverlayAccess _siteCameraOverlay;
    std::function<bool()> _modelSelectionShown;
    std::vector<std::filesystem::path> _writableFolders;
    std::function<void()> _quit;
    RenderStreamingAccess _renderStreaming;
    WorkflowAccess _workflow;
    ViewerModelServices _model;
    std::unique_ptr<ThreeDimensionalDrawingManager> _drawings;
    // The custom attribute persistence listened to for finished loads (each model has its own). Its
    // handler alone holds the watch: once the persistence has gone, the watch has expired.
    const void* _watchedPersistence = nullptr;
    std::weak_ptr<const bool> _persistenceWatch;
    std::uint64_t _persistenceToken = 0;
    std::shared_ptr<std::vector<model::AttributeSource>> _finishedAttributeLoads =
        std::make_shared<std::vector<model::AttributeSource>>();
};

}  // namespace qzr::api
