/*
 * Exports the current sheet in two steps joined by callbacks: the menu command asks for a target
 * path, then the sheet's file is loaded again and its bytes, merged with the view's sketch items,
 * replace the target. The view can go away during either wait, so each callback holds a Ref and
 * looks the view up again before using it. The outcome travels as one string, where empty means
 * success, and ends in the command's `report`.
 */
#include "pid/ui/SheetSvgExportCommand.h"

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "engine/scene/Ref.h"
#include "interaction/input/UiIds.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SketchSvgExport.h"
#include "pid/view/SorviPidView.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/files/ReplaceFile.h"
#include "shell/CommandTable.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::pid {

namespace {

using Texts = shell::ScriptLocalization::ControllerScripts_SorviPid_SheetSvgExport;

// The sheet's text with the view's live sketch items written into it, or the error's text.
std::string WriteSheet(SorviPidView& view, const shared::ChunkedData& data, const std::string& path) {
    if (data == nullptr) {
        return Texts::TXT_SheetNotRead();
    }
    // The string_view passed to the export points into this copy, so it has to live until the
    // export has returned.
    const std::vector<std::uint8_t> bytes = data->ToArray();
    std::vector<const sketch::BaseSketchItem*> items;
    for (const sketch::BaseSketchItem* item : sketch::SorviPidSketchItems::Of(view).Items()) {
        items.push_back(item);
    }
    // Exceptions from the export and from writing the file both become the returned text, so
    // callers handle a single form of failure.
    try {
        const std::string svg = sketch::ExportSketchSvg(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), items,
            view.SvgHeight);
        platform::ReplaceFileContent(std::filesystem::path(path), std::string_view(svg));
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

}  // namespace

// `done` may run before this returns, as it does when there is no viewer, load manager or file
// path, or later from the load's callback. Callers must have everything it needs ready before the
// call.
void ExportSheetSvg(const PidWindowServices& services, SorviPidView& view, const std::string& path,
                    std::function<void(const std::string& error)> done) {
    SorviPidController* viewer = services.ViewerOrNull();
    const std::optional<platform::RequestPath> file = view.FilePath();
    if (viewer == nullptr || viewer->ViewLoadManager() == nullptr || !file) {
        done(Texts::TXT_SheetNotRead());
        return;
    }
    const engine::Ref<SorviPidView> sheet(&view);
    // `path` and `done` are references to the caller's objects, so the callback captures copies
    // that last until the load ends.
    viewer->ViewLoadManager()->LoadPid(*file, [sheet, path, done](const shared::ChunkedData& data) {
        SorviPidView* shown = sheet.Get();
        done(shown != nullptr ? WriteSheet(*shown, data, path) : Texts::TXT_SheetNotRead());
    });
}

void InstallSheetSvgExport(const PidWindowServices& services, shell::CommandTable& commands) {
    commands.Set(interaction::UIID::SorviPidExportToSVG, [services] {
        SorviPidController* viewer = services.ViewerOrNull();
        SorviPidView* view = viewer != nullptr ? viewer->CurrentView() : nullptr;
        shell::FileChooserManager* files = services.FilesOrNull();
        // Without a current sheet, or while a file dialog is already open, the command does
        // nothing and reports nothing.
        if (view == nullptr || files == nullptr || files->IsOpen()) {
            return;
        }
        const engine::Ref<SorviPidView> sheet(view);
        std::optional<std::string> suggested;
        if (const auto& drawing = view->Drawing(); drawing != nullptr && drawing->FileName) {
            // Only the last extension and the folders are dropped: "unit/PID-1.2.sha" suggests
            // "PID-1.2". A drawing without a file name leaves the suggestion unset.
            suggested = std::filesystem::path(*drawing->FileName).stem().string();
        }
        files->Show(
            shell::OpenSaveEnum::Save, "svg",
            shell::FileChooserManager::StringCallback([services, sheet](const std::string& path) {
                SorviPidView* chosen = sheet.Get();
                // Captures by value because it is copied into the export's `done`, which can
                // outlive this callback. The box service is fetched when the result arrives, and
                // an error is logged even if there is no box to show it.
                const auto report = [services, path](const std::string& error) {
                    platform::IMessageBoxService* boxes = services.Boxes();
                    if (!error.empty()) {
                        const std::string text = core::Format(Texts::TXT_CouldNotExport(), path, error);
                        core::Logger().LogError(text);
                        if (boxes != nullptr) {
                            boxes->ShowError(text);
                        }
                    } else if (boxes != nullptr) {
                        boxes->ShowMessage(core::Format(Texts::TXT_Exported(), path), Texts::TXT_Title(), {});
                    }
                };
                // The view was destroyed while the dialog was open; the user has already chosen a
                // file, so this ends in an error rather than silence.
                if (chosen == nullptr) {
                    report(Texts::TXT_SheetNotRead());
                    return;
                }
                ExportSheetSvg(services, *chosen, path, report);
            }),
            {}, suggested);
    });
}

}  // namespace qzr::pid
