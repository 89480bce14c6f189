#pragma once

// What the command executor asks of the viewer: whether a model is ready, the search of a condition,
// the selection, the fitting and the camera. The installer hands the executors the viewer's own services
// behind it; tests and benchmarks hand in their own.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/ViewerModelServices.h"
#include "core/ids/Guid.h"
#include "core/jobs/Routine.h"
#include "core/json/OrderedJson.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "model/files/AttributeSource.h"
#include "model/ids/ElementIdentifier.h"
#include "model/render/ScreenshotParameters.h"
#include "shared/api/ParameterBase.h"

namespace qzr::api {

class ISorviPidApiFacade;
using model::elements::ElementIdentifier;

class IViewerCommands {
public:
    // The main camera in scene terms.
    struct CameraPose {
        math::types::Vector3 Position;
        math::types::Quaternion Rotation;
    };

    virtual ~IViewerCommands() = default;

    // True once the loaded model's default configuration is in force; commands that need the model wait
    // for it.
    virtual bool DefaultConfigLoaded() const = 0;
    // The folder or address of the loaded model; empty while none is loaded.
    virtual std::string LoadedModelPath() const = 0;
    // Opens the model while none is loaded (the start screen shows); `fromLink` asks the user first. False
    // when it cannot be opened from here.
    virtual bool OpenModel(const std::string& path, bool fromLink) = 0;

    // Finds the elements of a condition in link-query form (attribute pairs joined by "&"); `unite` joins
    // the hits of the pairs instead of intersecting them. The routine ends when `onFound` has been called.
    virtual core::Routine FindElements(std::string condition, model::AttributeSource source, bool unite,
                                       std::function<void(std::vector<ElementIdentifier>)> onFound) = 0;
    virtual void Select(const std::vector<ElementIdentifier>& elements, bool addToSelection) = 0;
    virtual void ClearSelection() = 0;
    virtual void Fit(const std::vector<ElementIdentifier>& elements, bool fitToObjectCenter) = 0;

    // What the 3D view shows of the elements. A viewer without these fails the commands that ask for them.
    virtual void Highlight(const std::vector<ElementIdentifier>& elements);
    virtual void ClearHighlight();
    // None removes the fill colour: the elements show their own colours again.
    virtual void SetFilledColor(const std::vector<ElementIdentifier>& elements,
                                const std::optional<math::types::Color32>& color);
    virtual void SetVisibility(const std::vector<ElementIdentifier>& elements, bool visible);
    // Shows the model objects among `elements` and hides every other model object.
    virtual void ShowOnly(const std::vector<ElementIdentifier>& elements);

    // The model's aspects in the order of its aspect table.
    struct Aspect {
        std::int32_t Number = 0;
        std::string Name;
        bool Enabled = false;
    };
    virtual std::vector<Aspect> Aspects() const;
    virtual void SetAspectState(std::int32_t aspect, bool enabled);

    // None while there is no main camera.
    virtual std::optional<CameraPose> Camera() const = 0;
    virtual void SetCamera(const CameraPose& pose) = 0;
    // Clipping the view to the bounds of elements: `selection` the selection clipping (the mode "Sorvi"),
    // else the volume clipping, which starts with the offset 0 and fits the camera to its box.
    virtual void ClipToElements(const std::vector<ElementIdentifier>& elements, bool selection);
    virtual void SetClippingOffset(bool selection, float offset);
    // The volume clipping to a box in scene coordinates; the camera is fitted to it.
    virtual void ClipToBox(const math::types::Bounds& box);
    // The active mode ("None", "Volume", "GridMeasure", "Sorvi") and, in "Volume", its boxes.
    struct Clipping {
        std::string Mode;
        std::vector<math::types::Bounds> Boxes;
    };
    virtual Clipping ActiveClipping() const;
    // Switches the active clipping off; nothing happens without one.
    virtual void ClearClipping();
    // The camera's near and far clip distances, as their settings.
    virtual void SetClipPlanes(double nearDistance, double farDistance);

    // Moves the camera to `position` and turns it towards `target` with the world's up axis (scene
    // coordinates).
    virtual void LookAt(const math::types::Vector3& position, const math::types::Vector3& target);
    // The view's start state: camera, aspects, colours, visibility, clipping, flight mode and highlight.
    virtual void ResetView();

    // The P&ID viewer, which the batches on P&ID drawings work on; none: those commands fail.
    virtual ISorviPidApiFacade* SorviPid();
    // The open model's services that the command groups read when they act; none: the commands that
    // need them fail.
    virtual const ViewerModelServices& ModelServices() const;

    // What the object queries read of the model. Objects are named by their object identifiers.
    // None where the model has no attribute names or no aspect table yet.
    virtual std::optional<std::vector<std::string>> AttributeNames(model::AttributeSource source) const;
    virtual std::optional<std::vector<std::string>> AspectNames() const;
    // The selected model objects, in identifier order (the selection keeps none of its own).
    virtual std::vector<core::Guid> SelectedObjects() const;
    virtual std::vector<core::Guid> Uids(const std::vector<ElementIdentifier>& elements) const;
    // Scene bounds.
    virtual std::vector<math::types::Bounds> BoundsOf(const std::vector<ElementIdentifier>& elements) const;
    struct ObjectColors {
        core::Guid Uid;
        // Each part's aspect name and default colour, in part order.
        std::vector<std::pair<std::string, math::types::Color32>> PartColors;
        std::optional<math::types::Color32> Filled;
    };
    // Only the model objects among `elements`.
    virtual std::vector<ObjectColors> Colors(const std::vector<ElementIdentifier>& elements) const;
    // Every attribute value of each element that has any, with custom attributes; the routine ends when
    // `onLoaded` has been called.
    using AttributeValues = std::vector<std::pair<std::string, std::optional<std::string>>>;
    virtual core::Routine LoadAttributes(
        std::vector<ElementIdentifier> elements, model::AttributeSource source,
        std::function<void(std::vector<std::pair<core::Guid, AttributeValues>>)> onLoaded);
    // The snapping geometry of the objects' parts at full detail, in scene coordinates.
    struct SnapCircle {
        math::types::Vector3 Center;
        math::types::Vector3 Normal;
        float Radius = 0.0F;
    };
    struct SnapGeometry {
        core::Guid Uid;
        std::vector<math::types::Vector3> Points;
        std::vector<std::vector<math::types::Vector3>> Edges;
        std::vector<SnapCircle> Circles;
    };
    // The routine waits for the meshes and ends when `onCollected` has been called.
    virtual core::Routine CollectSnapGeometry(std::vector<ElementIdentifier> elements,
                                              std::function<void(std::vector<SnapGeometry>)> onCollected);

    // Loading files into the viewer; each address has passed LoadAddress::Check. The routines end when the
    // load has; a failure is a runtime error naming the file and the cause.
    // A configuration file: `merge` adds its areas to the configuration, else they replace it.
    virtual core::Routine LoadConfiguration(std::string address, bool merge);
    // A saved container (a sketch, markup, view, …) from a file or its bytes, into the user object tree.
    virtual core::Routine LoadContainer(std::string address);
    virtual void LoadContainerBytes(const std::vector<std::uint8_t>& bytes);
    // A package file into the user object tree; `replace` removes every package there first.
    virtual core::Routine LoadPackage(std::string address, bool replace);
    // These start a load that goes on by itself and reports to the user.
    virtual void LoadColorFile(const std::string& address, model::AttributeSource source);
    virtual void LoadLinkFile(const std::string& address, model::AttributeSource source);
    virtual void ClearLinks(model::AttributeSource source);
    virtual void LoadSketch(const std::string& address, const std::optional<std::string>& viewName);
    virtual void LoadIsolationPoints(const std::string& address);

    // The model's access. Hands a sign-in redirect's query to the login that waits for it; false when
    // none waits or the query does not answer it.
    virtual bool FinishLogin(const std::string& query);
    // Fetches the authentication configuration at `address` (checked) and puts it in force for the
    // domain (an absolute folder path or address); a failure is a runtime error.
    virtual core::Routine SetAuthConfig(std::string domain, std::string address);
    // The domains whose configuration was removed.
    virtual std::vector<std::string> ClearAuthConfig(const std::string& domain);
    // Copies the model to the offline cache with its drawings, additional objects and catalogue items;
    // where that is not possible now, the user is told so and the routine ends.
    virtual core::Routine CacheModel(std::string model, bool forceOverride);

    // A configured site camera's lens and pose (engineering position; the rotation's x, y and z are roll,
    // pitch and yaw in degrees); it keeps its number and image size.
    struct SiteCameraView {
        std::int32_t CameraId = 0;
        float FieldOfView = 0.0F;
        double X = 0.0;
        double Y = 0.0;
        double Z = 0.0;
        float RotationX = 0.0F;
        float RotationY = 0.0F;
        float RotationZ = 0.0F;
    };
    virtual void SetSiteCameraView(const SiteCameraView& view);
    // A picture fetched from `Address` laid over the model from a camera pose (engineering position; the
    // rotation's x, y and z are roll, pitch and yaw in degrees; the field of view vertical, in degrees);
    // the camera flies into it, keeping its own rotation when asked. The routine ends when the overlay
    // shows; a failure is a runtime error.
    struct SiteCameraOverlay {
        std::string Address;
        float FieldOfView = 0.0F;
        double X = 0.0;
        double Y = 0.0;
        double Z = 0.0;
        float RotationX = 0.0F;
        float RotationY = 0.0F;
        float RotationZ = 0.0F;
        bool KeepCameraOrientation = false;
    };
    virtual core::Routine OverlaySiteCameraImage(SiteCameraOverlay overlay);
    // Leaves the overlay; "There is no image overlay active" without one.
    virtual void ReleaseSiteCameraImage();
    // The overlay's opacity as a fraction, 0 transparent to 1 opaque (clamped).
    virtual void SetSiteCameraImageOpacity(double opacity);

    // The isolation-plan server: where it is and the token and key its requests carry (kept in memory, sent
    // to that origin only); an address that would send them in clear text is refused with an error.
    virtual void SetIsolationPlanAuth(const std::string& baseAddress, const std::string& token,
                                      const std::string& apiKey);
    // A new plan of that server identifier and name in the tree; nothing is sent.
    virtual void CreateIsolationPlan(const std::string& id, const std::string& name);
    // Locks the plan on the server and fetches it into the tree, without waiting for the server.
    virtual void OpenIsolationPlan(const std::string& id);
    // The 3D comments in the comment manager's order.
    struct CommentEntry {
        core::Guid LinkedId;
        std::string Text;
    };
    virtual std::vector<CommentEntry> Comments() const;
    // Hides every comment of the user object tree, then shows, opens and activates the one linked to the
    // object; a runtime error, after the hiding, when none is.
    virtual void FocusComment(const core::Guid& linkedId);

    // A handler attached to one of the viewer's event sources; it is detached when this goes.
    class EventSubscription {
    public:
        virtual ~EventSubscription() = default;
    };
    // A click of a pointer button on the 3D model view: 0 left, 1 right, 2 middle; the screen position in
    // pixels; the model point hit in engineering coordinates, only where the view's mode reports one.
    struct PointerClick {
        int Button = 0;
        bool Dragging = false;
        float X = 0.0F;
        float Y = 0.0F;
        std::optional<math::Vector3D> ModelPosition;
    };
    // A link the user followed among an object's attributes, once per object it belongs to.
    struct LinkClick {
        std::string Url;
        std::string Template;
        core::Guid AssociatedObject;
    };
    // The event sources; each gives none when the viewer has no such source. The handlers run on the main
    // thread.
    virtual std::unique_ptr<EventSubscription> OnSelectionChanged(
        std::function<void(std::vector<core::Guid> selected)> handler);
    virtual std::unique_ptr<EventSubscription> OnModelPointerClick(
        std::function<void(const PointerClick&)> handler);
    virtual std::unique_ptr<EventSubscription> OnLinkClicked(std::function<void(const LinkClick&)> handler);
    virtual std::unique_ptr<EventSubscription> OnCustomAttributeValueChanged(std::function<void()> handler);
    // Whether the model selection shows (no model is open or opening).
    virtual bool ModelSelectionShown() const;
    // The attribute sources whose saved custom attribute state finished loading, well or not, since the
    // last call, in the order the loads ended. Main thread; the life-cycle watch asks every frame.
    virtual std::vector<model::AttributeSource> TakeFinishedCustomAttributeLoads();

    // A picture of the 3D view rendered off screen at the parameters' size and encoded as they ask (JPEG at
    // quality 90 when no format is given); the routine ends when `onTaken` has been called.
    virtual core::Routine TakeScreenshot(model::render::ScreenshotParameters parameters,
                                         std::function<void(std::vector<std::uint8_t>)> onTaken);
    // The folders the commands may write files into; a file's real path must lie inside one of them.
    virtual std::vector<std::filesystem::path> WritableFolders() const;
    // Ends the program without asking; the answer of the command goes out first.
    virtual void Quit();

    // The render-streaming instance's information as a dictionary (instance id, model, graphics device,
    // signalling, use, lock, idle time).
    virtual core::OrderedJson RenderStreamingInfo();
    // Locks the streaming instance for one client; an empty id unlocks.
    virtual void LockForStreamingClient(const std::string& clientId);

    // The workflow server the workflow panel is logged in to: its identity provider and its address;
    // none while no workflow connection exists.
    struct WorkflowConnection {
        std::string Authority;
        std::string Connection;
    };
    virtual std::optional<WorkflowConnection> ConnectedWorkflow() const;
    // Logs the workflow panel in to that server and lists its tickets; ends once the connection is there,
    // with an error when the login failed.
    virtual core::Routine LoginToWorkflow(std::string authority, std::string connection);
    // Opens a ticket (in a folder, when given) in the workflow panel; ends once it is shown, with an error
    // when there is no such ticket.
    virtual core::Routine OpenWorkflowTicket(std::int32_t ticketId, std::optional<std::int32_t> folderId);
    // A message box with one button; it does not wait for the user.
    virtual void ShowErrorBox(const std::string& text, const std::string& title);

    // The search panel's fallback for a query: its results cleared and `text` put in its field; with
    // `search` the search starts and the 3D view's highlight colouring is cleared.
    virtual void SearchFallback(const std::string& text, bool search);

    // What the loaded package and this viewer are: the package's conversion date in universal time as
    // "MM/dd/yyyy HH:mm:ss", the viewer's version (four numbers) and the package major versions it reads.
    // A runtime error while there is no project information.
    struct ProjectInformation {
        std::string ConversionDateUtc;
        std::string ApplicationVersion;
        std::int32_t MinimumSupportedMajorVersion = 0;
        std::int32_t MaximumSupportedMajorVersion = 0;
    };
    virtual ProjectInformation ProjectInfo() const;
    // The user's packages with the folders above them as a project file; none when there is no package.
    virtual std::optional<std::vector<std::uint8_t>> ExportPackages();

    // The 3D drawings of the clients: lines, labels and points of interest, each in the drawing its
    // parameter names ("Default" when none), made on first use.
    virtual void DrawLine(const shared::ApiModel::DrawLineParameter& line);
    virtual void PlaceText(const shared::ApiModel::PlaceTextParameter& text);
    virtual void PlacePoi(const shared::ApiModel::PlacePoiParameter& point);
    // Copies of an OBJ model from inside the loaded model's folder; the address is checked as the file
    // commands' are.
    virtual void PlaceObj(const shared::ApiModel::PlaceObjParameter& model);
    // Removes the drawing with everything in it; false when no drawing has exactly this id.
    virtual bool DestroyDrawing(const std::string& drawingId);
};

// The camera's view in engineering terms: position X, Y, Z and the rotation triple in degrees; none without
// a main camera.
std::optional<std::vector<double>> EngineeringCameraView(const IViewerCommands& viewer);

}  // namespace qzr::api
