/*
 * Connects markups to the running application and takes them out again. InstallMarkup builds a
 * handler object with a screen canvas and an overlay camera beneath it, then fills the shared
 * TargetEnvironment with callbacks through which targets reach cameras, sheets and pages. Services
 * are looked up through InstanceLocator when a callback runs, so a missing one gives a null,
 * default or skipped result at that moment. Tab events lead to the handler, and the object type
 * and view target factory are registered last. Uninstall undoes this using the references kept in
 * MarkupInstallation, and empties the environment in place because targets share it.
 */
#include "annotations/markup/MarkupInstaller.h"

#include <functional>

#include "annotations/markup/Markup.h"
#include "annotations/markup/MarkupController.h"
#include "annotations/markup/MarkupObject.h"
#include "annotations/markup/Targets.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/input/UiIds.h"
#include "interaction/views/ViewTarget.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/PDFRepository.h"
#include "pid/view/SorviPidView.h"
#include "shell/Statusbar.h"
#include "trees/DrawingObject.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/PictureObject.h"
#include "trees/TreeManager.h"

namespace qzr::annotations {

namespace {

// Keeps the overlay camera one canvas unit per pixel over the model view, centred, and draws only while
// a 3D markup lies on the canvas.
class MarkupScreenCanvas final : public engine::Component {
public:
    engine::Camera* Overlay = nullptr;
    // Asked again on each update, so a change of view camera is picked up; it may be empty or
    // return null.
    std::function<engine::Camera*()> ViewCamera;

protected:
    void LateUpdate() override {
        const engine::Camera* view = ViewCamera ? ViewCamera() : nullptr;
        if (Overlay == nullptr) {
            return;
        }
        bool drawing = false;
        // Only direct children count, and by their own active flag; one active child is enough to
        // switch the overlay on.
        for (const engine::SceneObject* child : sceneObject().children()) {
            drawing = drawing || child->activeSelf();
        }
        Overlay->setEnabled(drawing && view != nullptr);
        // The size follows the view even while the overlay is disabled, so it already fits when a
        // markup appears. The orthographic size is half the visible height: a view 1080 pixels
        // high gives 540, so 1080 units span 1080 pixels. The lower limit of 2 keeps the size at 1
        // or more when the view has collapsed to nothing.
        if (view != nullptr) {
            Overlay->setOrthographicSize(static_cast<float>(std::max(view->pixelHeight(), 2)) * 0.5F);
        }
    }
};

// Gives null both when no controller is registered and when the controller has no current view, so
// callers need a single check.
pid::SorviPidView* CurrentSheet() {
    pid::SorviPidController* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
    return controller != nullptr ? controller->CurrentView() : nullptr;
}

// Makes targets bound to the one shared environment, either fresh for a tab or read back from
// stored JSON.
class ViewTargetFactory final : public interaction::IViewTargetFactory {
public:
    explicit ViewTargetFactory(TargetEnvironmentPtr environment) : _environment(std::move(environment)) {}

    interaction::ViewTargetPtr CreateForTab(std::int32_t tabViewType) override {
        using interaction::TabViewType;
        if (tabViewType == static_cast<std::int32_t>(TabViewType::Root)) {
            return Targets::ThreeD::Create(_environment);
        }
        if (tabViewType == static_cast<std::int32_t>(TabViewType::SorviPid)) {
            auto* tabs = core::InstanceLocator::Resolve<pid::ISorviPidTabBar>();
            // A missing tab bar is replaced by a default tab, so one condition below covers both
            // cases. The sheet's path is what the target is created from, so a tab without a
            // drawing or with an empty path yields no target.
            const pid::PidTab tab = tabs != nullptr ? tabs->ActiveTab() : pid::PidTab{};
            if (!tab.IsSorviPid || !tab.Drawing || tab.Drawing->Path().empty()) {
                return nullptr;
            }
            return Targets::SorviPid::Create(_environment, tab.Drawing->Path());
        }
        // Sketch views and the document viewer hold no points of their own yet.
        return nullptr;
    }
    interaction::ViewTargetPtr FromPersistence(const core::OrderedJson& json) override {
        return MarkupPersistenceManager::ParseTarget(json, _environment);
    }

private:
    // Shared with the targets made here, which is why clearing its contents reaches them as well.
    TargetEnvironmentPtr _environment;
};

}  // namespace

std::shared_ptr<interaction::IViewTargetFactory> MakeViewTargetFactory(TargetEnvironmentPtr environment) {
    return std::make_shared<ViewTargetFactory>(std::move(environment));
}

// Each step checks its member and clears it afterwards, so a second call finds nothing left to
// undo.
void MarkupInstallation::Uninstall() {
    if (MarkupTargetHandler* handler = Handler.Get(); handler != nullptr && !handler->isDestroyed()) {
        // Destroys the whole scene object rather than the component alone, because the canvas and
        // the overlay camera were created as its children.
        engine::Destroy(&handler->sceneObject());
    }
    Handler = {};
    // The registry is borrowed, not owned, and must still exist when this runs.
    if (Kinds != nullptr) {
        MarkupObject::UnregisterObjectType(*Kinds);
        Kinds = nullptr;
    }
    if (ViewTargets) {
        core::InstanceLocator::UnregisterInstance<interaction::IViewTargetFactory>(ViewTargets.get());
        ViewTargets.reset();
    }
    // Targets that outlive the installation (held by tree objects or points) reach nothing any more.
    if (Targets) {
        *Targets = {};
        // Gives up only this share. The assignment before it is what cuts off other holders; a
        // reset alone would leave them with working callbacks.
        Targets.reset();
    }
}

// The targets pointer must not be null, and its ObjectTree must be set beforehand because OpenPage
// copies it here. mainCamera may be null, but otherwise is captured as a raw pointer and must
// outlive the callbacks' use.
MarkupInstallation InstallMarkup(interaction::IMainCameraInterface* mainCamera,
                                 std::function<engine::Camera*()> viewCamera,
                                 std::shared_ptr<TargetEnvironment> targets, trees::ObjectTypeRegistry& kinds,
                                 core::GuiStateHandler* guiState, engine::FontLibrary& fonts) {
    MarkupInstallation installation;
    engine::SceneObject* object = engine::SceneObject::Create("MarkupTargetHandler");
    MarkupTargetHandler* handler = object->AddComponent<MarkupTargetHandler>(guiState, fonts);
    installation.Handler = engine::Ref<MarkupTargetHandler>(handler);

    engine::SceneObject* canvas = engine::SceneObject::Create("MarkupScreenCanvas", object);
    // The same layer is the only one in the overlay camera's culling mask, so that camera draws
    // the canvas and not the model.
    canvas->setLayer(MarkupScreenLayer);
    engine::SceneObject* eye = engine::SceneObject::Create("MarkupOverlayCamera", object);
    // Stands 100 units off the canvas plane, a distance well inside the clip range of 0.1 to 1000
    // set below.
    eye->transform().setPosition({0.0F, 0.0F, -100.0F});
    auto* overlay = eye->AddComponent<engine::Camera>();
    overlay->setOrthographic(true);
    // Clearing depth alone keeps the picture already drawn by the model view, while the model's
    // depth can't hide the markups.
    overlay->setClearFlags(engine::CameraClearFlags::Depth);
    overlay->setCullingMask(1 << MarkupScreenLayer);
    overlay->setNearClipPlane(0.1F);
    overlay->setFarClipPlane(1000.0F);
    overlay->setDepth(20.0F);
    // Stays off until MarkupScreenCanvas finds an active child and a view camera.
    overlay->setEnabled(false);
    auto* screen = canvas->AddComponent<MarkupScreenCanvas>();
    screen->Overlay = overlay;
    screen->ViewCamera = viewCamera;

    // The parameter is empty after this move, so the code below works through the reference.
    // Fields the caller has already set stay as they are.
    installation.Targets = std::move(targets);
    TargetEnvironment& environment = *installation.Targets;
    environment.TargetHandler = [ref = installation.Handler] { return ref.Get(); };
    environment.MainCamera = [viewCamera] { return viewCamera ? viewCamera() : nullptr; };
    // The main camera interface takes precedence; the view camera is moved directly only when
    // there is none. With neither, the call does nothing.
    environment.SetCameraPose = [mainCamera, viewCamera](const math::types::Vector3& position,
                                                         const math::types::Quaternion& rotation) {
        if (interaction::IMainCameraInterface* camera = mainCamera) {
            camera->SetPosition(position);
            camera->SetRotation(rotation);
        } else if (engine::Camera* view = viewCamera ? viewCamera() : nullptr) {
            view->transform().setPosition(position);
            view->transform().setRotation(rotation);
        }
    };
    // The caller owns the returned handle and must accept null, which is the result without a main
    // camera.
    environment.HaltCameraMovement = [mainCamera]() -> std::unique_ptr<interaction::LockCounter::HaltHandle> {
        if (interaction::IMainCameraInterface* camera = mainCamera) {
            return camera->HaltCameraMovement();
        }
        return nullptr;
    };
    environment.ScreenCanvas = [canvas = engine::Ref<engine::SceneObject>(canvas)] { return canvas.Get(); };
    environment.SorviPidCamera = []() -> engine::Camera* {
        pid::SorviPidView* sheet = CurrentSheet();
        return sheet != nullptr ? sheet->SorviPidCamera : nullptr;
    };
    environment.SorviPidBaseScale = [] {
        pid::SorviPidView* sheet = CurrentSheet();
        return sheet != nullptr ? sheet->BaseScale : 1.0F;
    };
    // Runs shown at once if the sheet is already displayed, otherwise hands it to the load
    // manager. Without a controller or load manager, shown is not called.
    environment.OpenPid = [](const std::string& path, std::function<void()> shown) {
        pid::SorviPidController* controller = core::InstanceLocator::Resolve<pid::SorviPidController>();
        if (controller == nullptr || controller->ViewLoadManager() == nullptr) {
            return;
        }
        const auto current = controller->ViewLoadManager()->Current();
        // The path alone is not enough: a drawing can be current while no view exists for it, and
        // then it still goes through OpenPid.
        if (current && current->Path() == path && controller->CurrentView() != nullptr) {
            shown();
            return;
        }
        controller->ViewLoadManager()->OpenPid(path, std::move(shown));
    };
    environment.SwitchTo3DTab = [](std::function<void()> shown) {
        if (auto* tabs = core::InstanceLocator::Resolve<pid::ISorviPidTabBar>()) {
            tabs->SwitchTo3DTab();
        }
        // Runs even when there is no tab bar, so the caller's next step doesn't depend on one.
        shown();
    };
    // An empty string means that no sheet is in front.
    environment.CurrentSheetPath = []() -> std::string {
        auto* tabs = core::InstanceLocator::Resolve<pid::ISorviPidTabBar>();
        const pid::PidTab tab = tabs != nullptr ? tabs->ActiveTab() : pid::PidTab{};
        return tab.IsSorviPid && tab.Drawing ? tab.Drawing->Path() : std::string();
    };
    environment.ShowStatus = [](const std::string& text) {
        shell::Statusbar::Register(text, std::nullopt, 5.0);
    };

    environment.PdfViewer = []() -> pid::PdfDrawingView* {
        pid::PDFController* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
        return pdfs != nullptr ? pdfs->GetPdfViewer() : nullptr;
    };
    // The meaning of path depends on the type: PDF documents and drawings are found by repository
    // path, while pictures and SVG drawings expect the text of a Guid. If the lookup finds
    // nothing, the call ends without running shown.
    environment.OpenPage = [objectTree = environment.ObjectTree](TargetType type, const std::string& path,
                                                                 std::function<void()> shown) {
        pid::PDFController* pdfs = core::InstanceLocator::Resolve<pid::PDFController>();
        if (pdfs == nullptr) {
            return;
        }
        // Passes on success only, and tolerates an empty shown; the branches below share it as
        // their completion callback.
        const auto opened = [shown = std::move(shown)](bool ok) {
            if (ok && shown) {
                shown();
            }
        };
        if (type == TargetType::DocumentPdf) {
            auto* documents = core::InstanceLocator::Resolve<pid::PDFRepository>();
            if (auto entry = documents != nullptr ? documents->GetDrawingByPath(path) : nullptr) {
                pdfs->OpenDocument(entry, opened);
            }
        } else if (type == TargetType::DrawingPdf) {
            auto* drawings = core::InstanceLocator::Resolve<pid::DrawingRepository>();
            if (auto entry = drawings != nullptr ? drawings->GetDrawingByPath(path) : nullptr) {
                pdfs->OpenDrawing(entry, std::nullopt, opened);
            }
        } else if (type == TargetType::Screenshot || type == TargetType::Photo) {
            // Text that is not a Guid gives no identifier, and the search is then skipped.
            const auto identifier = core::Guid::TryParse(path);
            if (auto picture = identifier
                                   ? trees::PictureObject::FindShown(
                                         objectTree ? objectTree() : nullptr,
                                         type == TargetType::Screenshot ? interaction::TabViewType::Screenshot
                                                                        : interaction::TabViewType::Photo,
                                         *identifier)
                                   : nullptr) {
                picture->ViewPicture(opened);
            }
        } else if (type == TargetType::DrawingSvg) {
            // A drawing's tab opens from its object; an open tab is brought to the front at once.
            const auto identifier = core::Guid::TryParse(path);
            auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
            if (const auto drawing =
                    identifier && tree != nullptr
                        ? tree->FindObject<trees::DrawingObject>([&](const trees::DrawingObject& o) {
                              return o.Drawing.Identifier == *identifier;
                          })
                        : nullptr) {
                drawing->View();
                // View() hands back no result here, so the presence of a viewer straight
                // afterwards counts as success.
                opened(pdfs->GetPdfViewer() != nullptr);
            }
        }
    };

    handler->SetTargetEnvironment(installation.Targets);
    // A PDF tab is asked for first and wins over a sheet. If neither is active, the default
    // ActiveTab is returned.
    handler->SetActiveTabProvider([]() -> std::optional<MarkupTargetHandler::ActiveTab> {
        if (auto* pages = core::InstanceLocator::Resolve<pid::IPdfTabBar>()) {
            if (const auto page = pages->ActivePdfTab()) {
                MarkupTargetHandler::ActiveTab active;
                if (page->ViewType() == interaction::TabViewType::Screenshot ||
                    page->ViewType() == interaction::TabViewType::Photo ||
                    page->ViewType() == interaction::TabViewType::DrawingSvg) {
                    active.PageType =
                        page->ViewType() == interaction::TabViewType::Screenshot ? TargetType::Screenshot
                        : page->ViewType() == interaction::TabViewType::Photo    ? TargetType::Photo
                                                                                 : TargetType::DrawingSvg;
                    // Pictures and SVG drawings are named by identifier, other pages by path,
                    // matching what OpenPage looks up. A screenshot thus fills PageIdentifier and
                    // leaves PagePath untouched.
                    active.PageIdentifier = page->Identifier;
                    return active;
                }
                active.PageType = page->IsDocument ? TargetType::DocumentPdf : TargetType::DrawingPdf;
                active.PagePath = page->Drawing ? page->Drawing->Path() : std::string();
                return active;
            }
        }
        auto* tabs = core::InstanceLocator::Resolve<pid::ISorviPidTabBar>();
        if (tabs == nullptr) {
            return MarkupTargetHandler::ActiveTab{};
        }
        const pid::PidTab tab = tabs->ActiveTab();
        if (!tab.IsSorviPid) {
            return MarkupTargetHandler::ActiveTab{};
        }
        MarkupTargetHandler::ActiveTab sheet;
        sheet.IsSorviPid = true;
        // The tab still counts as a sheet when it has no drawing; only its path is then empty.
        sheet.SorviPidPath = tab.Drawing ? tab.Drawing->Path() : std::string();
        return sheet;
    });
    // Changing or closing any tab applies and closes the open markup.
    core::InitializationObserver::Observe<pid::ISorviPidTabBar>(
        [ref = installation.Handler](pid::ISorviPidTabBar* tabs) {
            // The subscriptions capture the checked reference instead of the raw handler, so an
            // event arriving after the handler is destroyed does nothing.
            tabs->OnTabChanged.Subscribe([ref](const pid::PidTabChangedEventArgs&) {
                if (MarkupTargetHandler* handler = ref.Get()) {
                    handler->OnTabChangedOrClosed();
                }
            });
            tabs->OnTabClosed.Subscribe([ref](const pid::PidTab&) {
                if (MarkupTargetHandler* handler = ref.Get()) {
                    handler->OnTabChangedOrClosed();
                }
            });
        });
    MarkupObject::RegisterObjectType(kinds, installation.Targets);
    // Remembered so that Uninstall removes the type from the same registry.
    installation.Kinds = &kinds;
    installation.ViewTargets = MakeViewTargetFactory(installation.Targets);
    core::InstanceLocator::RegisterInstance<interaction::IViewTargetFactory>(installation.ViewTargets, true);
    // The caller has to keep this value, since it holds what Uninstall needs to undo the setup.
    return installation;
}

}  // namespace qzr::annotations
