#include "tools/ui/CenterOfGravityLayer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "attributes/keys_and_sets/FilteredAttributeLoader.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/IMainCameraInterface.h"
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
    ui.ChooseSaveFile = [](const std::string& extension,
                           std::function<void(std::optional<std::string>)> chosen) {
        auto* chooser = core::InstanceLocator::Resolve<shell::FileChooserManager>();
        if (chooser == nullptr) {
            chosen(std::nullopt);
            return;
        }
        try {
            chooser->Show(shell::OpenSaveEnum::Save, extension,
                          shell::FileChooserManager::StringCallback(
                              [chosen](const std::string& path) { chosen(path); }),
                          [chosen] { chosen(std::nullopt); });
        } catch (const std::exception& error) {
            // Another file dialog is open.
            core::Logger().LogWarning(error.what());
            chosen(std::nullopt);
        }
    };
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

QColor ToQ(const math::types::Color& colour) {
    return QColor::fromRgbF(colour.r, colour.g, colour.b, colour.a);
}

}  // namespace

CenterOfGravityLayer::CenterOfGravityLayer(engine::EngineView& view,
                                           interaction::CameraFittingController* fitting,
                                           interaction::IMainCameraInterface* camera)
    : ViewOverlay(view, "CenterOfGravityLayer"),
      _camera(camera),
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
    if (_controller->Revision() != _paintedRevision || _controller->TotalMarker() ||
        _controller->ApproximatedMarker()) {
        update();
    }
}

std::optional<QPointF> CenterOfGravityLayer::ToView(const math::types::Vector3& scenePoint) const {
    if (model::render::RenderController::CurrentTab() != model::render::RenderController::RootTab) {
        return std::nullopt;
    }
    const engine::Camera* camera = _camera != nullptr ? _camera->CameraComponent() : nullptr;
    if (camera == nullptr) {
        camera = engine::Camera::main();
    }
    if (camera == nullptr) {
        return std::nullopt;
    }
    const math::types::Vector3 s = camera->WorldToScreenPoint(scenePoint);
    if (s.z <= 0.0F) {
        return std::nullopt;
    }
    return ToWidget(FromScreen(s.x, s.y));
}

void CenterOfGravityLayer::TidyLabels(std::vector<QRectF>& labels, const QRectF& view) {
    // Labels that stick out of the view come back in first, so that the separation below works on
    // what is seen.
    for (QRectF& label : labels) {
        if (label.width() > view.width() || label.height() > view.height()) {
            continue;
        }
        QPointF shift;
        if (label.left() < view.left()) {
            shift.rx() = view.left() - label.left();
        } else if (label.right() > view.right()) {
            shift.rx() = view.right() - label.right();
        }
        if (label.top() < view.top()) {
            shift.ry() = view.top() - label.top();
        } else if (label.bottom() > view.bottom()) {
            shift.ry() = view.bottom() - label.bottom();
        }
        label.translate(shift);
    }
    const QPointF centre = view.center();
    const auto distance = [&](const QRectF& label) {
        const QPointF d = label.center() - centre;
        return d.x() * d.x() + d.y() * d.y();
    };
    std::vector<std::size_t> order(labels.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return distance(labels[a]) > distance(labels[b]); });
    const auto overlapsOthers = [&](std::size_t index, const QRectF& at) {
        for (std::size_t other = 0; other < labels.size(); ++other) {
            if (other != index && at.intersects(labels[other])) {
                return true;
            }
        }
        return false;
    };
    for (const std::size_t index : order) {
        QRectF& label = labels[index];
        if (!overlapsOthers(index, label)) {
            continue;
        }
        QPointF outwards = label.center() - centre;
        const double length = std::hypot(outwards.x(), outwards.y());
        // A label at the very centre goes up.
        outwards = length > 1e-9 ? outwards / length : QPointF(0.0, -1.0);
        // Outwards first; where the view's edge stops that, up, down or inwards.
        for (const QPointF direction : {outwards, QPointF(0.0, -1.0), QPointF(0.0, 1.0), -outwards}) {
            const QPointF step(direction.x() * label.width() / 2.0, direction.y() * label.height() / 2.0);
            QRectF moved = label;
            for (int n = 0; n < 1000 && overlapsOthers(index, moved); ++n) {
                const QRectF next = moved.translated(step);
                if (!view.contains(next)) {
                    break;
                }
                moved = next;
            }
            if (!overlapsOthers(index, moved)) {
                label = moved;
                break;
            }
        }
    }
}

void CenterOfGravityLayer::paintEvent(QPaintEvent*) {
    _paintedRevision = _controller->Revision();
    _totalLabel.reset();
    _approximatedLabel.reset();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    struct Placed {
        const CenterOfGravityController::Marker* Marker;
        QPointF At;
        QString Text;
        std::optional<QRectF>* Rect;
    };
    std::vector<Placed> placed;
    std::vector<QRectF> boxes;
    for (const auto& [marker, rect] : {std::pair{&_controller->TotalMarker(), &_totalLabel},
                                       std::pair{&_controller->ApproximatedMarker(), &_approximatedLabel}}) {
        if (!*marker) {
            continue;
        }
        const auto at = ToView((*marker)->Position);
        if (!at) {
            continue;
        }
        const QString text = QString::fromStdString((*marker)->Text).trimmed();
        const QRectF bounds = painter.fontMetrics().boundingRect(QRect(0, 0, 400, 400), Qt::AlignLeft, text);
        placed.push_back({&**marker, *at, text, rect});
        boxes.emplace_back(QPointF(at->x() + 40.0, at->y() - 60.0), bounds.size() + QSizeF(12.0, 8.0));
    }
    TidyLabels(boxes, QRectF(rect()));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& item = placed[i];
        const QPointF at = item.At;
        // A cone standing on its tip at the centre.
        QPainterPath cone;
        cone.moveTo(at);
        cone.lineTo(at.x() - 10.0, at.y() - 26.0);
        cone.lineTo(at.x() + 10.0, at.y() - 26.0);
        cone.closeSubpath();
        QColor fill = ToQ(item.Marker->Config.ConeColor);
        painter.fillPath(cone, fill);
        fill.setAlphaF(1.0F);
        painter.setPen(QPen(fill.darker(150), 1.5));
        painter.drawPath(cone);
        const QRectF& box = boxes[i];
        painter.setPen(QPen(QColor(60, 60, 60), 1.0));
        painter.drawLine(at, box.bottomLeft());
        painter.fillRect(box, QColor(255, 255, 255, 220));
        painter.setPen(ToQ(item.Marker->Config.CommentColor));
        painter.drawText(box.adjusted(6.0, 4.0, -6.0, -4.0), Qt::AlignLeft, item.Text);
        *item.Rect = box;
    }
}

CenterOfGravityLayer* InstallCenterOfGravity(engine::EngineView& view,
                                             interaction::CameraFittingController* fitting,
                                             interaction::IMainCameraInterface* camera) {
    return new CenterOfGravityLayer(view, fitting, camera);
}

}  // namespace qzr::tools
