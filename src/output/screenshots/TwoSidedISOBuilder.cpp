/*
 * Builds the 3D view of a drawing sheet as a list of redo and undo steps, runs that list, and
 * drives the picture and the PDF document around it. PrepareSingleSheetCommands records the
 * camera, selection and highlight while it builds the list, so the list has to be built before its
 * Redo changes them. For a PDF, StartPdf or PreparePdf comes first, then AddSheet for a sheet,
 * then FinishPDF. The picture's bytes go from the screenshot service through AddDoublePage into
 * `gen`. The routines share `_commands` and `gen`, so one sheet has to be finished before the next
 * is started.
 */
#include "output/screenshots/TwoSidedISOBuilder.h"

#include <map>
#include <vector>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/selection/Selection.h"
#include "model/render/ColorControllers.h"
#include "model/render/IScreenshotService.h"
#include "model/render/RenderController.h"

namespace qzr::output {

namespace {

using math::types::Quaternion;
using math::types::Vector3;
using model::elements::ElementIdentifier;
using model::render::RenderController;

// Pairs the two directions of a view step. Steps whose effect is taken back by another step's
// undo, or needs none, pass an empty undo.
std::shared_ptr<core::ICommand> Action(std::function<void()> redo, std::function<void()> undo) {
    return std::make_shared<core::ActionCommand>(std::move(redo), std::move(undo));
}

using HighlightsSource = std::function<model::render::BackgroundColorController*()>;

// Asked anew at each use, as the controller comes with the model: a step may find one at its redo
// and none at its undo.
model::render::BackgroundColorController* Highlights(const HighlightsSource& source) {
    return source ? source() : nullptr;
}

bool GuiFlag(const TwoSidedISOServices& services, core::ConfigKey key) {
    return services.GuiState != nullptr && services.GuiState->GetValue<bool>(key);
}

void Fit(const TwoSidedISOServices& services, const std::vector<ElementIdentifier>& elements) {
    if (services.Fitting != nullptr && !elements.empty()) {
        services.Fitting->FitObjects(elements, false);
    }
}

// A coroutine's frame outlives the call that made it, so both parameters are taken by value;
// references could dangle by the first Step. The yield lets one frame pass with the camera in its
// new place.
core::Routine FitCamera(TwoSidedISOServices services, std::vector<ElementIdentifier> elements) {
    Fit(services, elements);
    co_yield nullptr;
}

}  // namespace

void TwoSidedISOUtils::HandleSorviClipping(std::span<const ElementIdentifier> elements) {
    auto& clipping = interaction::clipping::ClippingController::Instance();
    clipping.DisableClipping();
    clipping.SetSorviVolumeClipping(elements);
    clipping.SetSorviVolumeClippingOffset(SorviClippingOffset);
}

void TwoSidedISOUtils::CameraIsoMode(interaction::IMainCameraInterface& camera,
                                     const core::GuiStateHandler* gui) {
    // Directions from the target to the camera. Each has y = 1, so the camera always looks down on
    // the target, and the signs of x and z choose the corner.
    static const std::map<std::string, Vector3> directions = {
        {"NorthUp", Vector3(-1, 1, -1)},
        {"NorthDown", Vector3(1, 1, 1)},
        {"NorthRight", Vector3(1, 1, -1)},
        {"NorthLeft", Vector3(-1, 1, 1)},
    };
    const std::string perspective =
        gui != nullptr ? gui->GetValue<std::string>(core::ConfigKey::PrintCameraISOPerspective)
                       : std::string();
    const auto found = directions.find(perspective);
    // An unset or unknown perspective gives the same direction as "NorthUp".
    const Vector3 direction = found != directions.end() ? found->second : Vector3(-1, 1, -1);
    const Vector3 target = camera.Target();
    const float distance = (camera.Position() - target).magnitude();
    // Normalizing keeps the distance. With "NorthUp" and a distance of 10, (-1, 1, -1) is divided
    // by its length of about 1.73, which puts the camera at the target plus (-5.77, 5.77, -5.77).
    camera.SetPosition(target + direction.normalized() * distance);
    camera.SetRotation(Quaternion::LookRotation(-direction, Vector3::up));
    camera.SetTarget(target);
}

// The order of the steps matters: the fit comes before the isometric turn, because CameraIsoMode
// takes over the target and distance it finds. Elements and services are captured by value, since
// the steps run after this function has returned.
std::shared_ptr<core::CommandList> TwoSidedISOUtils::PrepareSingleSheetCommands(
    const TwoSidedISOServices& services, const pid::DrawingSheetData& sheet, bool generatePdf) {
    // Runs at once, while the list is being built, and is not part of what Undo takes back.
    if (services.Labels.Clear) {
        services.Labels.Clear();
    }
    const bool highlighting = GuiFlag(services, core::ConfigKey::Highlight);
    const HighlightsSource& source = services.Highlights;
    std::vector<ElementIdentifier> highlighted;
    if (auto* highlights = Highlights(source); highlighting && highlights != nullptr) {
        // A copy, because the steps below change the controller's own set. It stays empty when
        // highlighting is off or there is no controller.
        highlighted.assign(highlights->Affected().begin(), highlights->Affected().end());
    }
    const std::vector<ElementIdentifier> before = services.Selection != nullptr
                                                      ? services.Selection->SelectedObjects()
                                                      : std::vector<ElementIdentifier>{};
    interaction::IMainCameraInterface* camera = services.Camera;
    const Vector3 position = camera != nullptr ? camera->Position() : Vector3();
    const Quaternion rotation = camera != nullptr ? camera->Rotation() : Quaternion::identity;
    // Copied out of the sheet so that the steps don't depend on the caller's object.
    const std::vector<ElementIdentifier> selection = sheet.SelectionIds;

    auto list = std::make_shared<core::CommandList>();
    list->Add(Action(
        [source] {
            if (auto* h = Highlights(source)) {
                h->ClearHighlight();
            }
        },
        [source, highlighting, highlighted] {
            if (auto* h = Highlights(source)) {
                // The switch as it was when the list was built decides: if on, the earlier
                // highlight returns; if off, the sheet's highlight is removed. This also covers
                // the later step that highlights the sheet's objects.
                if (highlighting) {
                    h->SetHighlight(highlighted);
                } else {
                    h->ClearHighlight();
                }
            }
        }));
    list->Add(Action([selection] { HandleSorviClipping(selection); },
                     [] { interaction::clipping::ClippingController::Instance().DisableClipping(); }));
    if (generatePdf) {
        list->Add(std::make_shared<core::GuiStateConfigCommand>(core::ConfigKey::BackgroundColor,
                                                                core::Value(std::string("FFFFFF"))));
    }
    interaction::Selection* selected = services.Selection;
    // This step's undo brings back the selection from before the sheet, so the later step that
    // clears the selection records none.
    list->Add(Action(
        [selected, selection] {
            if (selected != nullptr) {
                selected->SetSelection(selection, interaction::SelectOperation::Exclusive);
            }
        },
        [selected, before] {
            if (selected != nullptr) {
                selected->SetSelection(before, interaction::SelectOperation::Exclusive);
            }
        }));
    // The undo puts back position and rotation from before the sheet, which also takes back the
    // isometric turn further down.
    list->Add(Action([services, selection] { Fit(services, selection); },
                     [camera, position, rotation] {
                         if (camera != nullptr) {
                             camera->SetPosition(position);
                             camera->SetRotation(rotation);
                         }
                     }));
    list->Add(Action(
        [selected] {
            if (selected != nullptr) {
                selected->ClearSelection();
            }
        },
        [] {}));
    list->Add(Action(
        [source, selection] {
            if (auto* h = Highlights(source)) {
                h->SetHighlight(selection);
            }
        },
        [] {}));
    list->Add(
        Action([] { RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive); }, [] {}));
    list->Add(Action(
        [camera, gui = services.GuiState] {
            if (camera != nullptr) {
                CameraIsoMode(*camera, gui);
            }
        },
        [] {}));
    // Labels are limited to the sheet's objects just for a PDF with automatic labelling on. The
    // undo goes by the earlier selection: if two objects were selected, labels are restricted to
    // those two; if none, the restriction is lifted.
    if (generatePdf && GuiFlag(services, core::ConfigKey::AutomaticLabeling) && services.Labels.Restrict) {
        const auto restrict = services.Labels.Restrict;
        list->Add(
            Action([restrict, selection] { restrict(selection); },
                   [restrict, before] { restrict(before.empty() ? std::nullopt : std::optional(before)); }));
    }
    // The simulation fits once more after the turn, since the objects cover a different area from
    // the new direction. For a PDF this second fit is left to the capture's preparation routine.
    if (!generatePdf) {
        list->Add(std::make_shared<core::GuiStateConfigCommand>(core::ConfigKey::AutomaticLabeling,
                                                                core::Value(false)));
        list->Add(Action([services, selection] { Fit(services, selection); }, [] {}));
    }
    return list;
}

core::Routine TwoSidedISOBuilder::FitCameraRoutine(std::vector<ElementIdentifier> elements) const {
    return FitCamera(_services, std::move(elements));
}

void TwoSidedISOBuilder::SimulatePdf(const pid::DrawingSheetData& sheet) {
    _commands = TwoSidedISOUtils::PrepareSingleSheetCommands(_services, sheet, false);
    _commands->Redo();
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
}

// Replaces a document that was started before; its pages are dropped unless FinishPDF has run.
void TwoSidedISOBuilder::StartPdf(const std::string& path) {
    gen = std::make_unique<GenerateTwoSidedISO>(path);
}

void TwoSidedISOBuilder::PreparePdf(std::function<void(bool)> prepared) {
    if (!_services.AskPdfPath) {
        prepared(false);
        return;
    }
    // The answer may come after this function has returned, so `prepared` is moved into the
    // callback, and the builder has to live until the question is answered.
    _services.AskPdfPath([this, prepared = std::move(prepared)](const std::optional<std::string>& path) {
        if (!path) {
            prepared(false);
            return;
        }
        StartPdf(*path);
        prepared(true);
    });
}

void TwoSidedISOBuilder::CreateSimplePdf(pid::DrawingSheetData sheet,
                                         std::function<void(pid::DrawingSheetData)> build) {
    // The sheet is moved on to `build`, so the callback is good for a single answer. On cancel
    // `build` is not called.
    PreparePdf([sheet = std::move(sheet), build = std::move(build)](bool prepared) mutable {
        if (prepared) {
            build(std::move(sheet));
        }
    });
}

core::Routine TwoSidedISOBuilder::AddSheet(pid::DrawingSheetData sheet, std::function<void()> finish) {
    core::Routine page = AddDoublePage(std::move(sheet));
    while (page.Step()) {
        co_yield nullptr;
    }
    // `finish` runs before the undo, while the sheet's view is still in place.
    if (finish) {
        finish();
    }
    if (_commands) {
        _commands->Undo();
    }
}

core::Routine TwoSidedISOBuilder::AddDoublePage(pid::DrawingSheetData sheet) {
    if (!gen) {
        throw base::InvalidOperationError("No two-sided isometric PDF has been started");
    }
    _commands = TwoSidedISOUtils::PrepareSingleSheetCommands(_services, sheet, true);
    _commands->Redo();
    model::render::IScreenshotService* screenshots =
        _services.Screenshots ? _services.Screenshots() : nullptr;
    if (screenshots == nullptr) {
        throw base::InvalidOperationError("No picture of the 3D view can be taken");
    }
    model::render::ScreenshotParameters parameters;
    // Run by the capture before it waits for the model, so the parts needed at the fitted camera
    // are loaded before the picture is taken. The ids are copied because the call comes later.
    parameters.PrepareRoutine = [this, ids = sheet.SelectionIds] { return FitCameraRoutine(ids); };
    std::vector<std::uint8_t> picture;
    // `picture` lives in this coroutine's frame, which persists across the yields, so the
    // callback's reference stays valid while the capture is stepped.
    core::Routine capture = screenshots->WaitForModelAndTakeScreenshot(
        [&picture](std::vector<std::uint8_t> bytes) { picture = std::move(bytes); }, std::move(parameters));
    while (capture.Step()) {
        co_yield nullptr;
    }
    try {
        core::Routine add = gen->AddDoublePage(sheet.Name, std::move(picture), sheet.PdfFilePath);
        while (add.Step()) {
            co_yield nullptr;
        }
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("PDF creation error: ") + error.what());
        // Undone here because the error leaves AddSheet before it reaches its own Undo.
        _commands->Undo();
        throw;
    }
    core::Logger().Log("2x-Page created for " + sheet.Name + " to file " + gen->Path() + ".");
}

void TwoSidedISOBuilder::FinishPDF(const std::function<void(const std::string&)>& saved) {
    if (!gen) {
        return;
    }
    // Copied, as `gen` is released below. If Finish throws, `gen` is kept and the document remains
    // available; after a success, a second call returns at once.
    const std::string path = gen->Path();
    gen->Finish([&] {
        if (saved) {
            saved(path);
        }
    });
    gen.reset();
}

}  // namespace qzr::output
