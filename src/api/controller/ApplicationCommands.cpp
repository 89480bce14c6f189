/*
 * Carries out the API commands that concern the application itself: message boxes, project
 * information, package export, streaming, quitting and screenshots. Run is a coroutine that picks
 * a branch by command type, reads the parameters, calls the viewer and puts the answer into the
 * caller's JSON. Branches that wait for the user or for a picture yield and continue later, and a
 * request that can't be met ends in an exception whose text says why. Files are written only
 * through SavePath, with the target checked before the costly work and again at the write.
 */
#include "api/controller/ApplicationCommands.h"

#include <array>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "api/commands/ApiResult.h"
#include "api/controller/SavePath.h"
#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "platform/access/IMessageBoxService.h"
#include "shared/crypto/Base64.h"
#include "shell/Texts.h"

namespace qzr::api {

namespace {

using Format = model::render::ScreenshotParameters::ImageFormat;
using shared::ApiModel::ButtonType;
using shared::ApiModel::TitleType;

// A custom title is used as it stands, without localisation; the others are looked up as terms.
std::string TitleOf(const shared::ApiModel::GetMessageCallback& box) {
    switch (box.TitleType) {
        case TitleType::Custom:
            return box.CustomTitle;
        case TitleType::Info:
            return shell::Localize(ApplicationCommands::InfoTitleTerm);
        case TitleType::Warning:
            return shell::Localize("UIScripts/MessageBox/MessageBoxManager/TXT_Warning");
        case TitleType::Error:
            return shell::Localize("UIScripts/MessageBox/MessageBoxManager/TXT_Error");
    }
    // Reached when the value matches none of the enumerators, which is possible for an enum made
    // from a number. Throwing here keeps such a box from being shown with a made-up title.
    throw std::runtime_error("Unknown title type " +
                             std::to_string(static_cast<std::int32_t>(box.TitleType)));
}

// The three buttons' texts; an empty one is not shown.
std::array<std::string, 3> ButtonsOf(const shared::ApiModel::GetMessageCallback& box) {
    // Shortens the lookups below. The position of a text in the array matters: it is the button's
    // index, which Run turns into the number it answers.
    const auto term = [](const char* key) { return shell::Localize(key); };
    switch (box.ButtonType) {
        case ButtonType::Custom:
            return {box.CustomTextButton1, box.CustomTextButton2, box.CustomTextButton3};
        case ButtonType::Ok:
            return {term("Resources/Prefabs/UI/AttributeConditionPopup/TXT_OK"), "", ""};
        case ButtonType::YesNo:
            return {term("ModelSelection/LoadModel/TXT_Yes"), term("ModelSelection/LoadModel/TXT_No"), ""};
        case ButtonType::YesNoCancel:
            return {term("ModelSelection/LoadModel/TXT_Yes"), term("ModelSelection/LoadModel/TXT_No"),
                    term("Resources/Prefabs/UI/AttributeConditionPopup/TXT_Cancel")};
    }
    // As for the title, a value outside the enumerators ends here, before any box is shown.
    throw std::runtime_error("Unknown button type " +
                             std::to_string(static_cast<std::int32_t>(box.ButtonType)));
}

}  // namespace

// Makes the file name and the image format agree. A given format wins over the extension: Png with
// "a.jpg" gives "a.png". Without one the extension decides: "a.jpg" sets Jpg in the parameters,
// while "a" is refused.
std::string ApplicationCommands::SavedPicturePath(const std::string& path,
                                                  model::render::ScreenshotParameters& parameters) {
    std::filesystem::path file(path);
    if (parameters.Format) {
        // Replaces whatever follows the last dot of the file name, or adds an extension if there
        // is none: "view.old" with Png becomes "view.png".
        file.replace_extension(*parameters.Format == Format::Png ? "png" : "jpg");
    } else if (!file.has_extension()) {
        throw std::runtime_error("invalid image format");
    }
    const std::string extension = file.extension().string();
    // Needed even after a replacement: an empty path turns into ".png", which counts as a name
    // without an extension and is refused here. The comparison is case-sensitive, so without a
    // given format "a.PNG" is refused too.
    if (extension != ".png" && extension != ".jpg") {
        throw std::runtime_error("invalid image format");
    }
    // Fills in the format for the caller, who passes the same parameters on to the screenshot, so
    // the picture's encoding fits its file name.
    if (!parameters.Format) {
        parameters.Format = extension == ".png" ? Format::Png : Format::Jpg;
    }
    return file.string();
}

// The viewer and data are held by reference across suspensions, so the caller must keep both alive
// until the routine has ended. The command is shared and stays alive with the routine.
core::Routine ApplicationCommands::Run(IViewerCommands& viewer, std::shared_ptr<ApiCommand> command,
                                       core::OrderedJson& data) {
    switch (command->Command) {
        case CommandType::FocusViewer:
            // Logged but not thrown, so the command ends normally with data unchanged.
            core::Logger().LogError(CommandName(command->Command) + ": command only available on windows");
            co_return;
        case CommandType::ShowMessage: {
            // get_if gives null for a parameter of another type as well, so a missing message and
            // one that is not a string end in the same error below.
            const auto* text = command->Parameters.empty()
                                   ? nullptr
                                   : std::get_if<std::string>(&command->Parameters.front());
            // The title is optional; if it is missing or not a string, the localised information
            // title is used.
            const auto* title =
                command->Parameters.size() < 2 ? nullptr : std::get_if<std::string>(&command->Parameters[1]);
            auto* boxes = Current(viewer.ModelServices().MessageBoxes);
            if (text == nullptr || boxes == nullptr) {
                throw std::runtime_error(text == nullptr ? "ShowMessage needs the message"
                                                         : "No message can be shown yet");
            }
            // Answered at once; the box stays until the user closes it.
            boxes->ShowMessage(*text, title != nullptr ? *title : shell::Localize(InfoTitleTerm), {});
            co_return;
        }
        case CommandType::GetMessageCallback: {
            // Both levels are optional and are checked before the reference below is taken. That
            // reference stays valid over the waiting because the routine holds the command.
            if (!command->AdditionalParameters || !command->AdditionalParameters->GetMessageCallback) {
                throw std::runtime_error(
                    "GetMessageCallback needs its parameter record \"GetMessageCallback\"");
            }
            const shared::ApiModel::GetMessageCallback& box =
                *command->AdditionalParameters->GetMessageCallback;
            // Title and buttons are worked out before the box service is asked for, so an unknown
            // type is reported even while no box can be shown.
            const std::string title = TitleOf(box);
            const std::array<std::string, 3> buttons = ButtonsOf(box);
            auto* boxes = Current(viewer.ModelServices().MessageBoxes);
            if (boxes == nullptr) {
                throw std::runtime_error("No message can be shown yet");
            }
            // No button has the focus; a click beside the box answers the first.
            auto answer = std::make_shared<std::optional<int>>();
            // The callback shares ownership of the answer, so it can still write to it if the
            // routine has been destroyed before the user clicks.
            boxes->ShowChoice(box.Message, title, buttons, -1, 0, [answer](int button) { *answer = button; });
            // If the answer is already there, nothing is yielded. The raw pointer in the condition
            // is good because this routine's own share keeps the value alive while it waits.
            while (!answer->has_value()) {
                co_yield core::WaitUntil{[waiting = answer.get()] { return waiting->has_value(); }};
            }
            // Button indices start at 0, the answer at 1: with Yes, No and Cancel, Cancel has
            // index 2 and is answered as 3.
            data["MessageCallback"] = **answer + 1;
            co_return;
        }
        case CommandType::GetProjectInfo: {
            const IViewerCommands::ProjectInformation project = viewer.ProjectInfo();
            core::OrderedJson info = core::OrderedJson::object();
            info["ConversionDateUTC"] = project.ConversionDateUtc;
            info["ApplicationVersion"] = project.ApplicationVersion;
            info["MinimumSupportedMajorVersion"] = project.MinimumSupportedMajorVersion;
            info["MaximumSupportedMajorVersion"] = project.MaximumSupportedMajorVersion;
            data["ProjectInfo"] = std::move(info);
            co_return;
        }
        case CommandType::ExportPackageFile: {
            const auto* given = command->Parameters.empty()
                                    ? nullptr
                                    : std::get_if<std::string>(&command->Parameters.front());
            // A missing path, or one that is not a string, becomes empty, which means that no file
            // is written and the package is only returned in the answer.
            const std::string path = given != nullptr ? *given : std::string();
            // Checked before anything is serialised, and again just before the file is written.
            if (!path.empty()) {
                // The comparison is case-sensitive, so "model.QZRF" is refused.
                if (std::filesystem::path(path).extension() != ".qzrf") {
                    throw std::runtime_error("invalid file format, should end with .qzrf");
                }
                SavePath::Check(path, viewer.WritableFolders());
            }
            // Having nothing to export is an answer, not an error: ExportPackage is then a plain
            // text instead of an object, and no file is written.
            const std::optional<std::vector<std::uint8_t>> package = viewer.ExportPackages();
            if (!package) {
                data["ExportPackage"] = "There is no package to export.";
                co_return;
            }
            if (!path.empty()) {
                // Writing comes before the answer is filled, so if it throws, no package data is
                // reported. The file receives the raw bytes, the answer their Base64 text.
                SavePath::Write(SavePath::Check(path, viewer.WritableFolders()), *package);
            }
            data["ExportPackage"]["PackageData"] = shared::Base64::Encode(*package);
            co_return;
        }
        case CommandType::QuitApplication:
            // The answer is in place before Quit is called. It is the string "true", not a JSON
            // boolean.
            data["Accepted"] = "true";
            viewer.Quit();
            co_return;
        case CommandType::GetRenderStreamingInfo: {
            // Kept in a named variable because items() refers to the object it is called on; a
            // temporary would be gone before the loop ran. The entries go directly into data and
            // replace any of the same name.
            const core::OrderedJson info = viewer.RenderStreamingInfo();
            for (const auto& [key, value] : info.items()) {
                data[key] = value;
            }
            co_return;
        }
        case CommandType::BlockForStreamingClient: {
            const auto* clientId = command->Parameters.empty()
                                       ? nullptr
                                       : std::get_if<std::string>(&command->Parameters.front());
            // A missing client id is not refused; it is passed on as an empty string.
            viewer.LockForStreamingClient(clientId != nullptr ? *clientId : std::string());
            data["Accepted"] = "true";
            co_return;
        }
        case CommandType::TakeScreenshot: {
            model::render::ScreenshotParameters parameters;
            try {
                parameters = ApiCommandDataHelper::ParseScreenshotParameters(command->Parameters, false);
            } catch (const std::invalid_argument& error) {
                // std::invalid_argument is a logic_error, so it is rethrown with the same text as
                // a runtime_error, the type used for the other request failures here.
                throw std::runtime_error(error.what());
            }
            auto picture = std::make_shared<std::vector<std::uint8_t>>();
            core::Routine taking = viewer.TakeScreenshot(
                std::move(parameters),
                [picture](std::vector<std::uint8_t> bytes) { *picture = std::move(bytes); });
            // Yielding the inner routine lets it run to its end over the coming frames; the
            // picture is looked at only after that.
            co_yield std::move(taking);
            // An empty picture leaves data without a TakeScreenshot entry and is no error, unlike
            // in TakeAndSaveScreenshot.
            if (!picture->empty()) {
                data["TakeScreenshot"]["ImageData"] = shared::Base64::Encode(*picture);
            }
            co_return;
        }
        case CommandType::TakeAndSaveScreenshot: {
            const auto* given = command->Parameters.empty()
                                    ? nullptr
                                    : std::get_if<std::string>(&command->Parameters.front());
            if (given == nullptr) {
                throw std::runtime_error("TakeAndSaveScreenshot needs the file's path");
            }
            model::render::ScreenshotParameters parameters;
            try {
                // The flag is true here, where the first parameter is the file's path, and false
                // for TakeScreenshot, which takes no path.
                parameters = ApiCommandDataHelper::ParseScreenshotParameters(command->Parameters, true);
            } catch (const std::invalid_argument& error) {
                throw std::runtime_error(error.what());
            }
            // Variables are expanded before the extension is settled, so the check sees the path
            // that will really be written. This must also come before the parameters are moved
            // away below, since it may set their format.
            const std::string path =
                SavedPicturePath(SavePath::ExpandEnvironmentVariables(*given), parameters);
            // Checked before the picture is taken, and again just before it is written.
            SavePath::Check(path, viewer.WritableFolders());
            auto picture = std::make_shared<std::vector<std::uint8_t>>();
            core::Routine taking = viewer.TakeScreenshot(
                std::move(parameters),
                [picture](std::vector<std::uint8_t> bytes) { *picture = std::move(bytes); });
            co_yield std::move(taking);
            // Throwing here keeps an empty file from being written.
            if (picture->empty()) {
                throw std::runtime_error("No picture could be taken for " + path);
            }
            SavePath::Write(SavePath::Check(path, viewer.WritableFolders()), *picture);
            co_return;
        }
        default:
            // A logic_error rather than a runtime_error: it means the caller sent a command to the
            // wrong place, not that the request was bad.
            throw std::logic_error("not an application command");
    }
}

}  // namespace qzr::api
