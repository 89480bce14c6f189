#include "tools/ui/CenterOfGravityLayer.h"

#include <cmath>
#include <vector>

#include "attributes/keys_and_sets/FilteredAttributeLoader.h"
#include "core/jobs/ExecutionController.h"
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
#include "interaction/camera/CameraFittingController.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/input/UiIds.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ILoadingScreen.h"
#include "shell/MenuCommands.h"
#include "shell/settings/SettingsController.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/ui/FileChooserManager.h"
#include "tools/cog/COGExporter.h"
#include "tools/cog/CenterOfGravityController.h"
#include "tools/cog/IMarkerLabels.h"
#include "trees/hierarchy/AttributeTree.h"

namespace qzr::tools {

using model::elements::ElementIdentifier;
using model::elements::MasterElementStorage;

namespace {

void ShowMessage(const std::string& text, const std::string& title) {
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowMessage(text, title, {});
    }
}

std::vector<ElementIdentifier> ShownElements() {
    std::vector<ElementIdentifier> shown;
    auto* registry = core::InstanceLocator::Resolve<MasterElementStorage>();
    if (registry == nullptr) {
        return shown;
    }
    const auto clipped = interaction::clipping::ClippingController::Instance().GetClippedObjectIdsCopy();
    for (const auto& element : registry->GetThreeDElementStorage().AllElementProperties()) {
        if (element.GetEnabled() && !clipped.contains(element.Id())) {
            shown.push_back(element.Id());
        }
    }
    return shown;
}

CenterOfGravityEnvironment ProgramEnvironment(interaction::CameraFittingController* fitting) {
    CenterOfGravityEnvironment env;
    env.ShownElements = ShownElements;
    env.Bounds = [](const ElementIdentifier& element) -> std::optional<math::types::Bounds> {
        auto* registry = core::InstanceLocator::Resolve<MasterElementStorage>();
        if (registry == nullptr || element.Id() < 0 ||
            element.Id() >= registry->GetThreeDElementStorage().ElementsCount()) {
            return std::nullopt;
        }
        return registry->GetBounds(element);
    };
    env.Sessions = []() -> std::optional<SessionOffsetService::Table> {
        const auto* repository = core::InstanceLocator::Resolve<model::ProjectInfoRepository>();
        if (repository == nullptr || !repository->ProjectInfo()) {
            return std::nullopt;
        }
        SessionOffsetService::Table table;
        for (const auto& session : repository->ProjectInfo()->Sessions) {
            if (session.QZRCFileName) {
                // Two sessions under one name: the first one's offset counts.
                table.emplace(
                    *session.QZRCFileName,
                    math::Vector3D(session.Translation.X, session.Translation.Z, session.Translation.Y));
            }
        }
        return table;
    };
    env.LoadAttributes = [](std::vector<std::string> names, std::function<void(ElementAttributeTexts)> done) {
        if (auto* executor = core::ExecutionController::Instance()) {
            executor->EnqueueJob(std::make_shared<attributes::FilteredAttributeLoader>(
                std::move(names), model::AttributeSource::Default,
                [done = std::move(done)](attributes::FilteredAttributes result) { done(std::move(result)); },
                false));
        }
    };
    env.ShowMessage = ShowMessage;
    env.FitCamera = [fitting] {
        if (fitting != nullptr) {
            const std::vector<ElementIdentifier> shown = ShownElements();
            if (!shown.empty()) {
                fitting->FitObjects(shown, true);
            }
        }
    };
    env.Recolour = [] {
        if (auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>()) {
            meshes->UpdateColors();
        }
    };
    // The tree that the mode opened its transaction on; another owner's open transaction is left alone.
    auto opened = std::make_shared<trees::AttributeTree*>(nullptr);
    env.BackupTreeStates = [opened] {
        auto* tree = core::InstanceLocator::Resolve<trees::AttributeTree>();
        auto* registry = core::InstanceLocator::Resolve<MasterElementStorage>();
        if (tree == nullptr || registry == nullptr || tree->IsInTransaction()) {
            return;
        }
        tree->BeginTransaction();
        std::vector<ElementIdentifier> all;
        for (const auto& element : registry->GetThreeDElementStorage().AllElementProperties()) {
            all.push_back(element.Id());
        }
        tree->BackupStates(all);
        *opened = tree;
    };
    env.RestoreTreeStates = [opened] {
        auto* tree = core::InstanceLocator::Resolve<trees::AttributeTree>();
        if (tree != nullptr && tree == *opened) {
            tree->RollbackTransaction();
        }
        *opened = nullptr;
    };
    return env;
}

COGExportUserInterface ProgramExportInterface() {
    COGExportUserInterface ui;
    // The temporary reports written for a browser client in control, until their export ends.
    auto forClients = std::make_shared<shell::ClientSaveTargets>();
    ui.ChooseSaveFile = [forClients](const std::string& extension,
                                     std::function<void(std::optional<std::string>)> chosen) {
        forClients->Choose(extension, std::move(chosen));
    };
    ui.Finished = [forClients](const std::string& path, bool written) { forClients->Ended(path, written); };
    ui.Progress = [](bool shown, const std::string& text, float progress) {
        if (auto* screen = core::InstanceLocator::Resolve<shell::ILoadingScreen>()) {
            screen->SetEnabled(shown);
            if (shown) {
                screen->SetText(text);
                screen->SetProgress(progress);
            }
        }
    };
    ui.ShowMessage = ShowMessage;
    return ui;
}

constexpr float kConeHeight = 6.0F;
constexpr float kConeRadius = 2.0F;

// A cone standing on its tip at the origin, the base kConeHeight above; each face has its own vertices so
// that the light shows the facets.
std::shared_ptr<engine::Mesh> ConeMesh() {
    static const std::shared_ptr<engine::Mesh> mesh = [] {
        constexpr int kSides = 24;
        constexpr float kPi = 3.14159265358979F;
        std::vector<math::types::Vector3> vertices;
        std::vector<math::types::Vector3> normals;
        std::vector<std::int32_t> triangles;
        const math::types::Vector3 tip(0.0F, 0.0F, 0.0F);
        const math::types::Vector3 top(0.0F, kConeHeight, 0.0F);
        const auto rim = [](int i) {
            const float angle = 2.0F * kPi * static_cast<float>(i) / kSides;
            return math::types::Vector3(kConeRadius * std::cos(angle), kConeHeight,
                                        kConeRadius * std::sin(angle));
        };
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

CenterOfGravityLayer::CenterOfGravityLayer(engine::EngineView& view,
                                           interaction::CameraFittingController* fitting,
                                           IMarkerLabels* labels)
    : ViewOverlay(view, "CenterOfGravityLayer"),
      _labels(labels),
      _controller(std::make_unique<CenterOfGravityController>(ProgramEnvironment(fitting))),
      _exporter(std::make_unique<COGExporter>(*_controller, ProgramExportInterface())) {
    core::InstanceLocator::RegisterInstance<CenterOfGravityController>(_controller.get(), true);
    core::InstanceLocator::RegisterInstance<model::render::ICenterOfGravityColors>(_controller.get(), false);
    shell::MenuCommands::Set(interaction::UIID::ExportCOG,
                             [exporter = _exporter.get()] { exporter->Export(); });
    const auto applySettings = [controller = _controller.get()] {
        if (const auto* targets = core::InstanceLocator::Resolve<shell::settings::SettingsTargets>()) {
            controller->SetConfig(COGAttributeConfig::FromList(targets->CogData));
        }
    };
    applySettings();
    _settingsToken = shell::settings::SettingsController::OnSettingsChanged().Subscribe(applySettings);
}

CenterOfGravityLayer::~CenterOfGravityLayer() {
    shell::settings::SettingsController::OnSettingsChanged().Unsubscribe(_settingsToken);
    shell::MenuCommands::Remove(interaction::UIID::ExportCOG);
    if (_watchedStorage) {
        _watchedStorage->OnElementPropertyChanged.Unsubscribe(_propertyToken);
    }
    core::InstanceLocator::UnregisterInstance<model::render::ICenterOfGravityColors>(_controller.get());
    core::InstanceLocator::UnregisterInstance<CenterOfGravityController>(_controller.get());
    _exporter.reset();
    _controller.reset();
}

void CenterOfGravityLayer::AttachToModel() {
    auto* registry = core::InstanceLocator::Resolve<MasterElementStorage>();
    auto storage = registry != nullptr ? registry->SharedThreeDElementStorage() : nullptr;
    if (storage == _watchedStorage) {
        return;
    }
    if (_watchedStorage) {
        _watchedStorage->OnElementPropertyChanged.Unsubscribe(_propertyToken);
    }
    _watchedStorage = storage;
    if (storage) {
        _propertyToken = storage->OnElementPropertyChanged.Subscribe(
            [flag = _shownChanged](const model::elements::ElementProperties&,
                                   const model::elements::ElementPropertyChangedEventArgs& args) {
                if (args.PropertyName == model::elements::ElementPropertyName::Enabled) {
                    flag->store(true);
                }
            });
    }
    _controller->MarkShownElementsChanged();
}

void CenterOfGravityLayer::FollowFrame() {
    AttachToModel();
    // Another tab than the 3D model's (a sheet, a document) leaves the mode.
    if (_controller->ShowCOG() &&
        model::render::RenderController::CurrentTab() != model::render::RenderController::RootTab) {
        if (auto* store = core::GuiStateHandler::Instance()) {
            store->Set(core::ConfigKey::CenterOfGravity, false);
        }
    }
    if (_shownChanged->exchange(false)) {
        _controller->MarkShownElementsChanged();
    }
    if (_controller->Revision() != _placedRevision) {
        PlaceMarkers();
    }
}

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
        collider->center = {0.0F, kConeHeight / 2.0F, 0.0F};
        collider->size = {2.0F * kConeRadius, kConeHeight, 2.0F * kConeRadius};
        return marker;
    });
}

void CenterOfGravityLayer::PlaceMarkers() {
    _placedRevision = _controller->Revision();
    std::vector<IMarkerLabels::Label> labels;
    for (const auto& [marker, cone] :
         {std::pair{&_controller->TotalMarker(), &_centerOfGravityCone},
          std::pair{&_controller->ApproximatedMarker(), &_approximatedCogCone}}) {
        if (!*marker) {
            if (engine::SceneObject* gone = cone->Get()) {
                engine::Destroy(gone);
            }
            *cone = nullptr;
            continue;
        }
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
        label.Position = (*marker)->Position + math::types::Vector3(10.0F, 10.0F, 10.0F);
        labels.push_back(std::move(label));
    }
    if (_labels != nullptr) {
        if (labels.empty()) {
            _labels->Clear();
        } else {
            _labels->Show(labels);
        }
    }
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

CenterOfGravityLayer* InstallCenterOfGravity(engine::EngineView& view,
                                             interaction::CameraFittingController* fitting,
                                             IMarkerLabels* labels) {
    return new CenterOfGravityLayer(view, fitting, labels);
}

}  // namespace qzr::tools
