/*
 * Gives the viewer operations their default behaviour, so that a viewer overrides just what it
 * supports. Operations that a command asks for by name mostly fail with a message saying what this
 * viewer cannot do. Event sources and several state queries answer with null, none, false or an
 * empty list instead, so they can be asked of a viewer that lacks the feature. At the end, a free
 * function turns the camera pose into engineering coordinates.
 */
#include "api/controller/IViewerCommands.h"

#include <stdexcept>

#include "math/conversions/CoordinateConversions.h"

namespace qzr::api {

namespace {

// Completes the sentence "This viewer cannot ...", so `what` has to start with a verb. Being
// noreturn, it lets the functions below that return a value end without a return statement.
[[noreturn]] void Unavailable(const char* what) {
    throw std::runtime_error(std::string("This viewer cannot ") + what);
}

}  // namespace

void IViewerCommands::Highlight(const std::vector<ElementIdentifier>&) {
    Unavailable("highlight objects");
}

// Gives the same text as Highlight, since both belong to one feature.
void IViewerCommands::ClearHighlight() {
    Unavailable("highlight objects");
}

void IViewerCommands::SetFilledColor(const std::vector<ElementIdentifier>&,
                                     const std::optional<math::types::Color32>&) {
    Unavailable("colour objects");
}

void IViewerCommands::SetVisibility(const std::vector<ElementIdentifier>&, bool) {
    Unavailable("show or hide objects");
}

void IViewerCommands::ShowOnly(const std::vector<ElementIdentifier>&) {
    Unavailable("show or hide objects");
}

// Fails rather than giving an empty list, which would read as a model without aspects.
std::vector<IViewerCommands::Aspect> IViewerCommands::Aspects() const {
    Unavailable("show or hide aspects");
}

void IViewerCommands::SetAspectState(std::int32_t, bool) {
    Unavailable("show or hide aspects");
}

void IViewerCommands::ClipToElements(const std::vector<ElementIdentifier>&, bool) {
    Unavailable("clip the view");
}

void IViewerCommands::SetClippingOffset(bool, float) {
    Unavailable("clip the view");
}

void IViewerCommands::ClipToBox(const math::types::Bounds&) {
    Unavailable("clip the view");
}

IViewerCommands::Clipping IViewerCommands::ActiveClipping() const {
    Unavailable("clip the view");
}

// Clearing fails too, even though nothing can be clipped here, so a caller that clears as a
// precaution must expect the exception.
void IViewerCommands::ClearClipping() {
    Unavailable("clip the view");
}

void IViewerCommands::SetClipPlanes(double, double) {
    Unavailable("set the clip planes");
}

void IViewerCommands::LookAt(const math::types::Vector3&, const math::types::Vector3&) {
    Unavailable("turn the camera");
}

void IViewerCommands::ResetView() {
    Unavailable("reset the view");
}

// Null tells the caller that there is no P&ID viewer; it has to be checked before use.
ISorviPidApiFacade* IViewerCommands::SorviPid() {
    return nullptr;
}

// One default-constructed object, made at the first call and shared by the viewers that do not
// override this. The reference stays good until the program ends.
const ViewerModelServices& IViewerCommands::ModelServices() const {
    static const ViewerModelServices none;
    return none;
}

// Throws instead of returning none, so none can come only from a viewer that overrides this.
std::optional<std::vector<std::string>> IViewerCommands::AttributeNames(model::AttributeSource) const {
    Unavailable("read the model");
}

std::optional<std::vector<std::string>> IViewerCommands::AspectNames() const {
    Unavailable("read the model");
}

std::vector<core::Guid> IViewerCommands::SelectedObjects() const {
    Unavailable("read the selection");
}

std::vector<core::Guid> IViewerCommands::Uids(const std::vector<ElementIdentifier>&) const {
    Unavailable("read the model");
}

std::vector<math::types::Bounds> IViewerCommands::BoundsOf(const std::vector<ElementIdentifier>&) const {
    Unavailable("read the model");
}

std::vector<IViewerCommands::ObjectColors> IViewerCommands::Colors(
    const std::vector<ElementIdentifier>&) const {
    Unavailable("read the model");
}

// There is no co_yield in the body, so this is a plain function: it throws at the call itself,
// before a routine exists, and the callback is never called. The same holds for the other defaults
// below that return a routine.
core::Routine IViewerCommands::LoadAttributes(
    std::vector<ElementIdentifier>, model::AttributeSource,
    std::function<void(std::vector<std::pair<core::Guid, AttributeValues>>)>) {
    Unavailable("read attributes");
}

core::Routine IViewerCommands::CollectSnapGeometry(std::vector<ElementIdentifier>,
                                                   std::function<void(std::vector<SnapGeometry>)>) {
    Unavailable("read the snapping geometry");
}

core::Routine IViewerCommands::LoadConfiguration(std::string, bool) {
    Unavailable("load configuration files");
}

core::Routine IViewerCommands::LoadContainer(std::string) {
    Unavailable("load saved files");
}

// Shares its message with LoadContainer, because both bring in a saved container and differ only
// in where the bytes come from.
void IViewerCommands::LoadContainerBytes(const std::vector<std::uint8_t>&) {
    Unavailable("load saved files");
}

core::Routine IViewerCommands::LoadPackage(std::string, bool) {
    Unavailable("load package files");
}

void IViewerCommands::LoadColorFile(const std::string&, model::AttributeSource) {
    Unavailable("load colour files");
}

void IViewerCommands::LoadLinkFile(const std::string&, model::AttributeSource) {
    Unavailable("load link files");
}

void IViewerCommands::ClearLinks(model::AttributeSource) {
    Unavailable("clear document links");
}

void IViewerCommands::LoadSketch(const std::string&, const std::optional<std::string>&) {
    Unavailable("load sketches");
}

void IViewerCommands::LoadIsolationPoints(const std::string&) {
    Unavailable("load isolation point files");
}

// An exception and not false, so a false result comes only from a viewer that overrides this.
bool IViewerCommands::FinishLogin(const std::string&) {
    Unavailable("finish a login");
}

core::Routine IViewerCommands::SetAuthConfig(std::string, std::string) {
    Unavailable("configure authentication");
}

std::vector<std::string> IViewerCommands::ClearAuthConfig(const std::string&) {
    Unavailable("configure authentication");
}

core::Routine IViewerCommands::CacheModel(std::string, bool) {
    Unavailable("cache models");
}

// Null means that there is no such source: the handler is dropped and never called. A caller that
// keeps the subscription must therefore accept a null one. The three sources below behave in the
// same way.
std::unique_ptr<IViewerCommands::EventSubscription> IViewerCommands::OnSelectionChanged(
    std::function<void(std::vector<core::Guid>)>) {
    return nullptr;
}

std::unique_ptr<IViewerCommands::EventSubscription> IViewerCommands::OnModelPointerClick(
    std::function<void(const PointerClick&)>) {
    return nullptr;
}

std::unique_ptr<IViewerCommands::EventSubscription> IViewerCommands::OnLinkClicked(
    std::function<void(const LinkClick&)>) {
    return nullptr;
}

std::unique_ptr<IViewerCommands::EventSubscription> IViewerCommands::OnCustomAttributeValueChanged(
    std::function<void()>) {
    return nullptr;
}

// False rather than a failure, because the event delivery reads the viewer's state again and
// again, also on viewers without a model selection.
bool IViewerCommands::ModelSelectionShown() const {
    return false;
}

core::Routine IViewerCommands::TakeScreenshot(model::render::ScreenshotParameters,
                                              std::function<void(std::vector<std::uint8_t>)>) {
    Unavailable("take pictures");
}

// An empty list: this viewer offers no folder to write to.
std::vector<std::filesystem::path> IViewerCommands::WritableFolders() const {
    return {};
}

void IViewerCommands::Quit() {
    Unavailable("quit");
}

core::OrderedJson IViewerCommands::RenderStreamingInfo() {
    Unavailable("report on render streaming");
}

void IViewerCommands::LockForStreamingClient(const std::string&) {
    Unavailable("lock render streaming for a client");
}

// None is a proper answer here, so asking for the connection works on each viewer, while logging
// in and opening tickets fail.
std::optional<IViewerCommands::WorkflowConnection> IViewerCommands::ConnectedWorkflow() const {
    return std::nullopt;
}

core::Routine IViewerCommands::LoginToWorkflow(std::string, std::string) {
    Unavailable("log in to a workflow server");
}

core::Routine IViewerCommands::OpenWorkflowTicket(std::int32_t, std::optional<std::int32_t>) {
    Unavailable("open workflow tickets");
}

// Does nothing instead of failing, so code that reports an error this way does not run into a
// second one.
void IViewerCommands::ShowErrorBox(const std::string&, const std::string&) {}

void IViewerCommands::SetSiteCameraView(const SiteCameraView&) {
    Unavailable("change site-camera views");
}

core::Routine IViewerCommands::OverlaySiteCameraImage(SiteCameraOverlay) {
    Unavailable("lay image overlays over the model");
}

// Fails like the overlay itself, so clean-up code that calls it without an overlay viewer must be
// ready for the exception.
void IViewerCommands::ReleaseSiteCameraImage() {
    Unavailable("lay image overlays over the model");
}

void IViewerCommands::SetSiteCameraImageOpacity(double) {
    Unavailable("lay image overlays over the model");
}

void IViewerCommands::SetIsolationPlanAuth(const std::string&, const std::string&, const std::string&) {
    Unavailable("reach the isolation-plan server");
}

void IViewerCommands::CreateIsolationPlan(const std::string&, const std::string&) {
    Unavailable("make isolation plans");
}

void IViewerCommands::OpenIsolationPlan(const std::string&) {
    Unavailable("open isolation plans");
}

// Fails rather than giving an empty list, which would read as a project without comments.
std::vector<IViewerCommands::CommentEntry> IViewerCommands::Comments() const {
    Unavailable("read comments");
}

void IViewerCommands::FocusComment(const core::Guid&) {
    Unavailable("focus comments");
}

void IViewerCommands::DrawLine(const shared::ApiModel::DrawLineParameter&) {
    Unavailable("draw in 3D");
}

void IViewerCommands::PlaceText(const shared::ApiModel::PlaceTextParameter&) {
    Unavailable("draw in 3D");
}

void IViewerCommands::PlacePoi(const shared::ApiModel::PlacePoiParameter&) {
    Unavailable("draw in 3D");
}

void IViewerCommands::PlaceObj(const shared::ApiModel::PlaceObjParameter&) {
    Unavailable("draw in 3D");
}

// False is left to the viewers that can draw; here the call fails like the other drawing
// operations.
bool IViewerCommands::DestroyDrawing(const std::string&) {
    Unavailable("draw in 3D");
}

// Empty, so a look at the finished loads simply finds none; a failure here would break into the
// event delivery that takes them.
std::vector<model::AttributeSource> IViewerCommands::TakeFinishedCustomAttributeLoads() {
    return {};
}

IViewerCommands::ProjectInformation IViewerCommands::ProjectInfo() const {
    Unavailable("report the project");
}

// Throws instead of returning none, as the name queries above do.
std::optional<std::vector<std::uint8_t>> IViewerCommands::ExportPackages() {
    Unavailable("export packages");
}

void IViewerCommands::SearchFallback(const std::string&, bool) {
    Unavailable("search");
}

// The camera as six numbers: the position X, Y, Z followed by the rotation X, Y, Z, both in
// engineering coordinates. The order is fixed, since the result carries no names.
std::optional<std::vector<double>> EngineeringCameraView(const IViewerCommands& viewer) {
    const auto pose = viewer.Camera();
    // Without a camera pose there is nothing to convert, and the caller gets none rather than
    // zeros.
    if (!pose) {
        return std::nullopt;
    }
    const math::Vector3D position = math::Extensions::ToLargeEngineeringCoordinates(pose->Position);
    // The conversion starts from the rotation's Euler angles and works in double precision. Each
    // angle is then narrowed to float and widened again in the list, so 0.1 comes out as about
    // 0.100000001; the position keeps its full precision.
    const math::Vector3D rotation =
        math::Extensions::ToEngineeringRotationDeprecated(pose->Rotation.eulerAngles());
    // The rotation is single precision in the scene.
    return std::vector<double>{position.X,
                               position.Y,
                               position.Z,
                               static_cast<float>(rotation.X),
                               static_cast<float>(rotation.Y),
                               static_cast<float>(rotation.Z)};
}

}  // namespace qzr::api
