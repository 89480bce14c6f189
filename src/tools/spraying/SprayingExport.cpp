/*
 * Turns sprayings into objects of the shape exchange file and hands them to the exporter as a
 * routine that runs in steps. The chooser or a given path leads to the reporting routine, which
 * runs the export proper as a nested routine, catches its errors and tells the user or the browser
 * client. The export fixes its list of elements at the start, then handles one element per step.
 * Controller and elements can disappear between steps, so both are tested again after a yield
 * before they are touched.
 */
#include "tools/spraying/SprayingExport.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "attributes/changeable/ElementAttributeStore.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/Lifetime.h"
#include "core/text/Utf8.h"
#include "math/shapes/PlyShapeDefinition.h"
#include "model/files/QzrcExport.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/Texts.h"
#include "tools/spraying/SprayingController.h"

namespace qzr::tools::spraying {
namespace {

// An element to export, not owned here. The pointer may be followed after a yield only while the
// token has not expired.
struct Entry {
    SprayedElement* Element;
    core::OwnerToken Alive;
};

// A spraying read from a project and never opened: its triangles are only in its descriptor.
bool NeverBuilt(const SprayedElement& element) {
    // The descriptor is tested before its data is read. An empty element without bundled data does
    // not count, as there is nothing to rebuild it from.
    return element.IsEmpty() && element.Descriptor() && !element.Descriptor()->BundledData.empty();
}

// An empty list is a valid result, for instance `Single` with no spraying open; the caller then
// reports that there is nothing to export.
std::vector<Entry> ElementsToExport(SprayingController& controller, SprayingExportType type) {
    std::vector<Entry> elements;
    switch (type) {
        case SprayingExportType::Single:
            if (auto* active = controller.Spraying() ? controller.Spraying()->ActiveElement() : nullptr) {
                elements.push_back({active, active->LifetimeToken()});
            }
            break;
        case SprayingExportType::All:
            if (auto* storage = controller.Services().SprayingStorage) {
                for (const auto& id : storage->Ids()) {
                    // The cast gives null for a stored element of another type, which is then
                    // passed over.
                    auto* element = dynamic_cast<SprayedElement*>(storage->GetElement(id.Id()));
                    // A closed spraying counts no triangles yet, so the count alone would leave it
                    // out of the export.
                    if (element != nullptr && (element->TriangleCount() > 0 || NeverBuilt(*element))) {
                        elements.push_back({element, element->LifetimeToken()});
                    }
                }
            }
            break;
        default:
            // Reached by a number cast to the enum that matches no enumerator, such as 2.
            throw base::ArgumentError("type: " + std::to_string(static_cast<std::int32_t>(type)) +
                                      " is invalid");
    }
    return elements;
}

// Hides the loading screen however the routine ends.
struct LoadingScreen {
    // Holds its own copy of the services, so that the destructor reaches the callbacks without
    // going through the controller.
    explicit LoadingScreen(const SprayingServices& services) : _services(services) {
        if (_services.ShowLoading) {
            _services.ShowLoading("Exporting...");
        }
    }
    ~LoadingScreen() {
        if (_services.HideLoading) {
            _services.HideLoading();
        }
    }
    // A copy would hide the screen a second time from its own destructor.
    LoadingScreen(const LoadingScreen&) = delete;
    LoadingScreen& operator=(const LoadingScreen&) = delete;
    void Progress(float fraction) const {
        if (_services.LoadingProgress) {
            _services.LoadingProgress(fraction);
        }
    }

private:
    SprayingServices _services;
};

}  // namespace

core::Routine ExportSprayings(SprayingController* controller,
                              std::shared_ptr<model::files::QzrcExporter> exporter, std::string outputPath,
                              SprayingExportType type, bool* handedOver) {
    if (controller == nullptr || exporter == nullptr) {
        co_return;
    }
    // Tested after a yield to learn whether the controller still exists; the raw parameter cannot
    // tell that.
    const engine::Ref<SprayingController> owner = controller;
    const SprayingServices services = controller->Services();
    // Made before the loading screen, so that a bad type throws without showing it. Sprayings
    // added during later steps are not exported.
    const std::vector<Entry> elements = ElementsToExport(*controller, type);
    const LoadingScreen loading(services);
    co_yield nullptr;
    std::vector<model::files::QzrcObject> objects;
    std::size_t done = 0;
    for (const Entry& entry : elements) {
        // Calls the whole export off: the objects gathered so far are dropped and `handedOver`
        // keeps its value, so no partial file is requested.
        if (!owner || entry.Alive.expired()) {
            co_return;
        }
        // A closed spraying is rebuilt out of sight for the export and dropped again after it; the export's
        // own loading screen stays up meanwhile.
        const bool rebuilt = NeverBuilt(*entry.Element);
        if (rebuilt) {
            SprayingServices quiet = services;
            quiet.ShowLoading = nullptr;
            quiet.HideLoading = nullptr;
            quiet.LoadingProgress = nullptr;
            co_yield entry.Element->Deserialize(nullptr, nullptr, quiet, {});
            // The rebuild is a routine of its own, during which the controller or the element may
            // have gone.
            if (!owner || entry.Alive.expired()) {
                co_return;
            }
        }
        // The triangle count as it is now, not as the last stroke left it.
        entry.Element->RefreshAttributes();
        // Read once for each spraying and added to every object made from it. An attribute without
        // a value is written as an empty string.
        std::vector<std::pair<std::string, std::string>> attributes;
        if (const auto* store = entry.Element->AttributeStore()) {
            for (const auto& [key, provider] : store->Attributes()) {
                attributes.emplace_back(key, provider->Value().value_or(""));
            }
        }
        // A spraying painted on three model elements gives three objects: each has a new Uid, all
        // three share the ElementUid and the attributes.
        for (const SprayingExportObject& mesh : entry.Element->ExportMeshes(services.ElementStorage.get())) {
            model::files::QzrcObject object;
            object.Uid = core::Guid::NewGuid();
            // The line generator reads the definition while it runs: it must outlive the loop.
            const math::PlyShapeDefinition shape(1, mesh.Mesh);
            for (const auto& line : shape.CommandString()) {
                object.ShapeLines.push_back(line);
            }
            object.Properties.emplace_back("LaserscanUid", mesh.LaserScanGuid.ToString("D"));
            object.Properties.emplace_back("ElementUid", entry.Element->Uid().ToString("D"));
            object.Properties.insert(object.Properties.end(), attributes.begin(), attributes.end());
            objects.push_back(std::move(object));
        }
        // Only after the loop above, which still needs the meshes. The objects keep text lines, so
        // dropping the meshes does not affect them; the second refresh brings the attributes back
        // in line with the dropped state.
        if (rebuilt) {
            entry.Element->DropRebuiltMeshes();
            entry.Element->RefreshAttributes();
        }
        ++done;
        // With four elements the screen gets 0.25, 0.5, 0.75 and 1. The division is safe from
        // zero, since the loop body needs at least one element.
        loading.Progress(static_cast<float>(done) / static_cast<float>(elements.size()));
        co_yield nullptr;
    }
    // Also reached when elements were listed but none of them gave a mesh.
    if (objects.empty()) {
        if (auto* boxes = exporter->MessageBoxes()) {
            boxes->ShowMessage("no valid entries", "Error", {});
        }
        co_return;
    }
    exporter->ExportQzrc(outputPath, model::files::QzrcExportType::Spraying, objects);
    // Set last, so an error thrown by the exporter leaves it unset.
    if (handedOver != nullptr) {
        *handedOver = true;
    }
}

namespace {

constexpr const char* kExchangeExtension = "qzrc";

// Runs the export of the sprayings of `type` into `path` and tells a failure of it with its cause, naming the
// file as the user named it (`shownName`). For a browser client, `finish` then gets what is to be sent.
core::Routine ExportReportingFailure(SprayingController* controller,
                                     std::shared_ptr<model::files::QzrcExporter> exporter, std::string path,
                                     std::string shownName, SprayingExportType type,
                                     std::function<void(std::optional<std::string>)> finish) {
    // Stays empty unless something failed; the steps below tell failure from success by it.
    std::string cause;
    // Lives in this routine's frame, which outlasts the nested routine that writes to it through
    // the pointer.
    bool handedOver = false;
    try {
        co_yield ExportSprayings(controller, exporter, path, type, &handedOver);
    } catch (const std::exception& e) {
        cause = e.what();
    }
    // Looked at only when a client waits for the file, and only after a hand-over, so that an
    // earlier error keeps its own cause.
    if (cause.empty() && handedOver && finish && !std::filesystem::is_regular_file(path)) {
        cause = "the export host wrote no file";
    }
    if (finish) {
        // Nothing handed over without an error: the export told why (nothing to export) or was called off.
        if (!cause.empty()) {
            finish(cause);
        } else {
            // An empty optional tells the client that the file is ready; a text is the reason why
            // none comes.
            finish(handedOver ? std::nullopt : std::optional<std::string>("nothing was exported"));
        }
    }
    // Nothing handed over is no failure here, so no second message box follows "no valid entries".
    if (cause.empty()) {
        co_return;
    }
    core::Logger().LogError("Exporting the sprayings to " + shownName + " failed: " + cause);
    if (auto* boxes = exporter->MessageBoxes()) {
        boxes->ShowMessage(
            shell::Localize("ControllerScripts/Sketches/DGNExporter/TXT_UnableToSaveFile") + "\n" + cause,
            shell::Localize("ControllerScripts/Sketches/DGNExporter/TXT_ErrorWhileSaving"), {});
    }
}

}  // namespace

void SaveSprayingsWithChooser(SprayingController& controller, SprayingExportType type) {
    const auto& choose = controller.MutableDependencies().ChooseSavePath;
    if (!choose) {
        return;
    }
    // The callbacks may run long after this call returns, so they look the controller up again
    // instead of keeping the reference.
    const engine::Ref<SprayingController> owner = &controller;
    choose(
        kExchangeExtension,
        [owner, type](const std::string& path) {
            if (auto* chosen = owner.Get()) {
                ExportSpraying(*chosen, path, type);
            }
        },
        [owner, type](SprayingClientTarget target) {
            auto* chosen = owner.Get();
            const auto exporter = chosen != nullptr ? chosen->MutableDependencies().Exporter : nullptr;
            if (exporter == nullptr) {
                // The client is answered even when no export can start, or it would go on waiting.
                if (target.Finish) {
                    target.Finish("the sprayings cannot be exported");
                }
                return;
            }
            // The host writes to `Path`, while messages show `Name`, the name the user knows.
            core::ExecutionController::StartRoutine(ExportReportingFailure(
                chosen, exporter, target.Path, target.Name, type, std::move(target.Finish)));
        });
}

void ExportSpraying(SprayingController& controller, const std::string& path, SprayingExportType type) {
    // The extension includes its dot and is lowered first: "Plan.QZRC" gives ".qzrc" and passes,
    // "Plan" gives an empty string and is refused.
    const std::string extension =
        core::Utf8::ToLowerInvariant(std::filesystem::path(path).extension().string());
    const auto& exporter = controller.MutableDependencies().Exporter;
    if (extension != "." + std::string(kExchangeExtension) || exporter == nullptr) {
        return;
    }
    // The path serves as the shown name too. The empty `finish` marks a local save, with no client
    // to answer.
    core::ExecutionController::StartRoutine(
        ExportReportingFailure(&controller, exporter, path, path, type, {}));
}

}  // namespace qzr::tools::spraying
