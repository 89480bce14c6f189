/*
 * Connects the centre-of-gravity calculation to the running 3D view. The constructor publishes the
 * controller, the export command and a settings subscription, and the destructor withdraws them
 * before the controller goes. FollowFrame picks up the loaded model's element storage, passes on
 * visibility changes that were flagged by another thread, and compares the controller's revision
 * with the one last placed. Only a difference leads to PlaceMarkers, which creates, moves or
 * removes the cones and hands over the labels.
 */
#include "tools/ui/CenterOfGravityLayer.h"

#include <cmath>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Templates.h"
#include "engine/ui/EngineView.h"
#include "interaction/input/UiIds.h"
#include "model/elements/ElementStorage.h"
#include "model/render/RenderController.h"
#include "shell/CommandTable.h"
#include "shell/settings/SettingsController.h"
#include "tools/cog/COGExporter.h"
#include "tools/cog/CenterOfGravityController.h"
#include "tools/cog/IMarkerLabels.h"

namespace qzr::tools {

namespace {

// Mesh and collider are both built from these two sizes, so a change here keeps them matched.
constexpr float kConeHeight = 6.0F;
constexpr float kConeRadius = 2.0F;

// A cone standing on its tip at the origin, the base kConeHeight above; each face has its own vertices so
// that the light shows the facets.
std::shared_ptr<engine::Mesh> ConeMesh() {
    // Built on first use and shared by the cones; this works because the colour sits in each
    // cone's material and not in the mesh.
    static const std::shared_ptr<engine::Mesh> mesh = [] {
        constexpr int kSides = 24;
        constexpr float kPi = 3.14159265358979F;
        std::vector<math::types::Vector3> vertices;
        std::vector<math::types::Vector3> normals;
        std::vector<std::int32_t> triangles;
        const math::types::Vector3 tip(0.0F, 0.0F, 0.0F);
        const math::types::Vector3 top(0.0F, kConeHeight, 0.0F);
        // A step is 360 / 24 = 15 degrees, so i = 6 gives about (0, 6, 2). The loop below also
        // asks for i = 24, which falls on i = 0 again and closes the ring.
        const auto rim = [](int i) {
            const float angle = 2.0F * kPi * static_cast<float>(i) / kSides;
            return math::types::Vector3(kConeRadius * std::cos(angle), kConeHeight,
                                        kConeRadius * std::sin(angle));
        };
        // Appends three new vertices per triangle, all with the normal that follows from the order
        // of a, b and c. Swapping two arguments flips the normal. The cone gets 24 * 2 * 3 = 144
        // vertices.
        const auto add = [&](const math::types::Vector3& a, const math::types::Vector3& b,
                             const math::types::Vector3& c) {
            const math::types::Vector3 normal = math::types::Vector3::Cross(b - a, c - a).normalized();
            for (const auto& v : {a, b, c}) {
                triangles.push_back(static_cast<std::int32_t>(vertices.size()));
                vertices.push_back(v);
                normals.push_back(normal);
            }
        };
        for (int i = 0; i < kSides; ++i) {
            add(tip, rim(i + 1), rim(i));
            add(top, rim(i), rim(i + 1));
        }
        auto cone = std::make_shared<engine::Mesh>("Centre of gravity cone");
        cone->SetVertices(std::move(vertices));
        cone->SetNormals(std::move(normals));
        // White vertices: the material's colour is the cone's.
        cone->SetColors32(
            std::vector<math::types::Color32>(cone->vertexCount(), math::types::Color32(255, 255, 255, 255)));
        cone->SetTriangles(triangles);
        cone->RecalculateBounds();
        return cone;
    }();
    return mesh;
}

}  // namespace

// The exporter holds on to the controller, so _controller must stay declared before _exporter in
// the class: members are initialised in the order of declaration, whatever the order of this list.
CenterOfGravityLayer::CenterOfGravityLayer(engine::EngineView& view, CenterOfGravityLayerServices services,
                                           IMarkerLabels* labels, shell::CommandTable& commands)
    : ViewOverlay(view, "CenterOfGravityLayer"),
      _labels(labels),
      _commands(commands),
      _threeDElements(std::move(services.ThreeDElements)),
      _guiState(std::move(services.GuiState)),
      _controller(std::make_unique<CenterOfGravityController>(std::move(services.Environment))),
      _exporter(std::make_unique<COGExporter>(*_controller, std::move(services.ExportInterface))) {
    core::InstanceLocator::RegisterInstance<CenterOfGravityController>(_controller.get(), true);
    core::InstanceLocator::RegisterInstance<model::render::ICenterOfGravityColors>(_controller.get(), false);
    _commands.Set(interaction::UIID::ExportCOG, [exporter = _exporter.get()] { exporter->Export(); });
    // Without a source of load states, or when it answers none, the controller keeps the
    // configuration it has.
    const auto applySettings = [controller = _controller.get(), loadStates = std::move(services.LoadStates)] {
        if (auto states = loadStates ? loadStates() : std::nullopt) {
            controller->SetConfig(std::move(states));
        }
    };
    // The subscription below reports only later changes, so the current settings are applied here
    // once.
    applySettings();
    _settingsToken = shell::settings::SettingsController::OnSettingsChanged().Subscribe(applySettings);
}

// The settings handler, the export command and the two registrations hold plain pointers to the
// controller or the exporter, so they go first. The exporter goes before the controller it was
// built on.
CenterOfGravityLayer::~CenterOfGravityLayer() {
    shell::settings::SettingsController::OnSettingsChanged().Unsubscribe(_settingsToken);
    _commands.Remove(interaction::UIID::ExportCOG);
    if (_watchedStorage) {
        _watchedStorage->OnElementPropertyChanged.Unsubscribe(_propertyToken);
    }
    core::InstanceLocator::UnregisterInstance<model::render::ICenterOfGravityColors>(_controller.get());
    core::InstanceLocator::UnregisterInstance<CenterOfGravityController>(_controller.get());
    _exporter.reset();
    _controller.reset();
}

// Runs on every followed frame and returns at once while the storage is the same. On a change,
// also to none after a model is closed, it drops the old subscription; _watchedStorage has kept
// the old storage alive until then.
void CenterOfGravityLayer::AttachToModel() {
    auto storage = _threeDElements ? _threeDElements() : nullptr;
    if (storage == _watchedStorage) {
        return;
    }
    if (_watchedStorage) {
        _watchedStorage->OnElementPropertyChanged.Unsubscribe(_propertyToken);
    }
    _watchedStorage = storage;
    if (storage) {
        // The handler can run on another thread, so it touches neither the layer nor the
        // controller and only sets the atomic flag. It shares ownership of that flag, which
        // therefore stays valid even for a call that outlasts the layer.
        _propertyToken = storage->OnElementPropertyChanged.Subscribe(
            [flag = _shownChanged](const model::elements::ElementProperties&,
                                   const model::elements::ElementPropertyChangedEventArgs& args) {
                if (args.PropertyName == model::elements::ElementPropertyName::Enabled) {
                    flag->store(true);
                }
            });
    }
    // Another model means other shown elements, although no Enabled property has changed.
    _controller->MarkShownElementsChanged();
}

void CenterOfGravityLayer::FollowFrame() {
    AttachToModel();
    // Another tab than the 3D model's (a sheet, a document) leaves the mode.
    if (_controller->ShowCOG() &&
        model::render::RenderController::CurrentTab() != model::render::RenderController::RootTab) {
        if (core::GuiStateHandler* state = _guiState ? _guiState() : nullptr) {
            state->Set(core::ConfigKey::CenterOfGravity, false);
        }
    }
    // Reading and clearing in one step loses no change that arrives in between: it is either taken
    // now or stays set for the next frame. Many changes within a frame give one notice.
    if (_shownChanged->exchange(false)) {
        _controller->MarkShownElementsChanged();
    }
    // Both sides are compared for inequality only, so several revisions between two frames are
    // placed once, in their latest state.
    if (_controller->Revision() != _placedRevision) {
        PlaceMarkers();
    }
}

// Can be called repeatedly: once the path is registered, later calls change nothing.
void CenterOfGravityLayer::RegisterMarkerTemplate() {
    if (engine::Templates::Contains(MarkerTemplatePath)) {
        return;
    }
    engine::Templates::Register(MarkerTemplatePath, [](engine::SceneObject* parent) {
        engine::SceneObject* marker = engine::SceneObject::Create("CenterOfGravityCone", parent);
        engine::SceneObject* cone = engine::SceneObject::Create("Cone", marker);
        cone->AddComponent<engine::MeshFilter>()->setSharedMesh(ConeMesh());
        // Each marker has a material of its own: the two take different colours.
        cone->AddComponent<engine::MeshRenderer>()->setSharedMaterial(
            std::make_shared<engine::Material>("Custom/SpecularTransparentWithoutCulling"));
        auto* collider = cone->AddComponent<engine::BoxCollider>();
        // The box spans y from 0 to 6 and x and z from -2 to 2, so it encloses the cone from tip
        // to base.
        collider->center = {0.0F, kConeHeight / 2.0F, 0.0F};
        collider->size = {2.0F * kConeRadius, kConeHeight, 2.0F * kConeRadius};
        return marker;
    });
}

void CenterOfGravityLayer::PlaceMarkers() {
    _placedRevision = _controller->Revision();
    std::vector<IMarkerLabels::Label> labels;
    // The pairs hold pointers to the layer's own references, so that the loop body can replace or
    // empty them while both markers share the same steps.
    for (const auto& [marker, cone] :
         {std::pair{&_controller->TotalMarker(), &_centerOfGravityCone},
          std::pair{&_controller->ApproximatedMarker(), &_approximatedCogCone}}) {
        // A marker that is no longer set takes its cone out of the scene and adds no label, so an
        // index in `labels` does not tell which marker a label belongs to.
        if (!*marker) {
            if (engine::SceneObject* gone = cone->Get()) {
                engine::Destroy(gone);
            }
            *cone = nullptr;
            continue;
        }
        // A cone already standing is kept and only moved and recoloured below.
        if (cone->Get() == nullptr) {
            RegisterMarkerTemplate();
            *cone = engine::Templates::Instantiate(MarkerTemplatePath);
        }
        engine::SceneObject* placed = cone->Get();
        placed->transform().setPosition((*marker)->Position);
        if (auto* renderer = placed->GetComponentInChildren<engine::MeshRenderer>()) {
            if (auto material = renderer->sharedMaterial()) {
                material->setColor((*marker)->Config.ConeColor);
            }
        }
        IMarkerLabels::Label label;
        label.Text = (*marker)->Text;
        label.FontSize = 4;
        label.FontColor = (*marker)->Config.CommentColor;
        label.Origin = (*marker)->Position;
        // The text stands 10 units off along each axis while Origin stays at the centre: a marker
        // at (1, 2, 3) has its label at (11, 12, 13).
        label.Position = (*marker)->Position + math::types::Vector3(10.0F, 10.0F, 10.0F);
        labels.push_back(std::move(label));
    }
    // The labels are handed over as a complete set; an empty set goes through Clear so that
    // earlier labels do not remain.
    if (_labels != nullptr) {
        if (labels.empty()) {
            _labels->Clear();
        } else {
            _labels->Show(labels);
        }
    }
    // Needed after removals as well as placements, since either changes what the view should show.
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

}  // namespace qzr::tools
