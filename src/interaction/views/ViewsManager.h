#pragma once

// Creates, edits and applies saved views. A new view is filled from the current scene for the areas the
// user ticks in the save dialog and kept in Views; applying a view restores, in this order, the aspects,
// the element states, the clipping, the highlight and the camera that it holds.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "interaction/views/SettingsView.h"
#include "interaction/views/ViewSceneServices.h"

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::interaction::views {

// The dialog that asks which parts of the scene a view keeps and under which name; the user interface
// registers one in the service locator. `answer` gets the areas and the name, or no areas when the user
// cancelled.
class IViewSaveDialog {
public:
    virtual ~IViewSaveDialog() = default;
    using Answer = std::function<void(std::optional<ViewAreas>, const std::string&)>;
    virtual void Show(const std::string& defaultName, const IViewModel* preset, Answer answer) = 0;
};

class ViewsManager final : public engine::Component {
public:
    using ViewCallback = std::function<void(ViewPtr)>;

    // `camera` is the main camera whose place views keep and restore (none: they keep no camera); it
    // outlives the component. Views read and restore the rest of the scene through `scene`.
    ViewsManager(IMainCameraInterface* camera, ViewSceneServices scene);
    ~ViewsManager() override;

    // Asks for the areas and the name, then makes a view of the current scene; the callback gets the new
    // view, or null when the user cancelled. Without a dialog the view keeps every area under the default
    // name.
    void CreateView(ViewCallback callback);
    // The same dialog, preset from `view` and proposing its name.
    void EditView(const ViewPtr& view, ViewCallback callback);
    // Restores a view; with `replace` the fill colours of all elements are cleared first. A null view does
    // nothing.
    void ApplyView(const ViewPtr& view, bool replace);
    const std::vector<ViewPtr>& Views() const { return _views; }
    // Takes a view out of the list (its view object went).
    void RemoveView(const ViewPtr& view);
    const ViewPtr& ActiveView() const { return _activeView; }

    // "View" in the current language, a blank and the number of views plus one.
    std::string DefaultName() const;
    // A view of the current scene for the areas.
    static ViewPtr CaptureView(const ViewSceneServices& scene, const IMainCameraInterface* camera,
                               const ViewAreas& areas);
    // Fills `view` from the current scene, area by area: camera (its rotation without roll), aspects (an
    // empty list when every aspect is on), clipping, the element states that differ from the plain model
    // (hidden, or coloured by the user), the highlight. Areas not ticked stay as they are. The camera is
    // `camera`'s (none: the camera area stays as it is).
    static void UpdateViewModel(const ViewSceneServices& scene, const IMainCameraInterface* camera,
                                IViewModel& view, const ViewAreas& areas);
    // Puts a view into force: aspects, element states (with `replace` the user's colours are cleared
    // first), clipping, highlight, then the camera, so that the view's camera wins over a clipping fit.
    // Parts the view does not hold stay as they are; the camera placed is `camera` (none: no camera moves).
    static void PutIntoForce(const ViewSceneServices& scene, IMainCameraInterface* camera,
                             const IViewModel& view, bool replace);
    // The same three with the scene's registered services (RegisteredViewSceneServices), for the settings'
    // views.
    static ViewPtr CaptureView(const IMainCameraInterface* camera, const ViewAreas& areas);
    static void UpdateViewModel(const IMainCameraInterface* camera, IViewModel& view, const ViewAreas& areas);
    static void PutIntoForce(IMainCameraInterface* camera, const IViewModel& view, bool replace);
    // Makes the view of the answer (null when there are no areas) and keeps it.
    ViewPtr CreateFromAnswer(const std::optional<ViewAreas>& areas, const std::string& name);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    IMainCameraInterface* _camera;
    ViewSceneServices _scene;
    std::vector<ViewPtr> _views;
    ViewPtr _activeView;
};

}  // namespace qzr::interaction::views
