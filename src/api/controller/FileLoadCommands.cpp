/*
 * Carries out the commands that bring files into the viewer. Run chooses the viewer call by the
 * command's type, takes its arguments from the parameters by position, and passes on an address
 * only after LoadAddress has checked it against the loaded model's path. Loads that the viewer
 * returns as routines are yielded to whoever drives Run; the others are plain calls. Failures are
 * exceptions whose text names the problem.
 */
#include "api/controller/FileLoadCommands.h"

#include <stdexcept>

#include "api/controller/LoadAddress.h"
#include "base/Ascii.h"
#include "shared/crypto/Base64.h"

namespace qzr::api {

namespace {

// Null both when the parameter is missing and when it holds something other than text. The pointer
// leads into the command, so it is good only while the command's parameters stay unchanged.
const std::string* TextAt(const ApiCommand& command, std::size_t index) {
    return index < command.Parameters.size() ? std::get_if<std::string>(&command.Parameters[index]) : nullptr;
}

// The address is the first parameter, and the viewer gets what the check returns, not the text as
// given.
std::string Address(IViewerCommands& viewer, const ApiCommand& command) {
    const std::string* given = TextAt(command, 0);
    if (given == nullptr) {
        throw std::runtime_error(CommandName(command.Command) + " needs an address");
    }
    return LoadAddress::Check(*given, viewer.LoadedModelPath());
}

}  // namespace

std::vector<std::uint8_t> FileLoadCommands::ProcessFileContent(const ApiCommand& command) {
    std::vector<std::uint8_t> bytes;
    if (command.AdditionalParameters && command.AdditionalParameters->ProcessFile) {
        const shared::ApiModel::ProcessFileParameter& file = *command.AdditionalParameters->ProcessFile;
        // Blank text counts as not given, so "  " falls through to the raw bytes.
        if (!base::Ascii::Trim(file.ContentBase64).empty()) {
            auto decoded = shared::Base64::Decode(base::Ascii::Trim(file.ContentBase64));
            // Broken Base64 fails at once, even when raw bytes were sent as well.
            if (!decoded) {
                throw std::runtime_error("content could not be extracted - ContentBase64 is no Base64 text");
            }
            bytes = std::move(*decoded);
        } else {
            bytes = file.Content;
        }
    }
    // Reached by a missing parameter, by empty content and by Base64 text that decodes to no
    // bytes.
    if (bytes.empty()) {
        throw std::runtime_error("content could not be extracted - Either of the parameters has to be set");
    }
    return bytes;
}

// The routine holds its own share of the command, which keeps it alive between yields. The viewer
// is held by reference and must outlive the routine.
core::Routine FileLoadCommands::Run(IViewerCommands& viewer, std::shared_ptr<ApiCommand> command) {
    const model::AttributeSource source =
        command->Batch != nullptr ? command->Batch->Mode : model::AttributeSource::Default;
    switch (command->Command) {
        case CommandType::LoadConfigFile: {
            bool merge = false;
            // No text here means no merge; text other than "Merge", in whatever case, fails before
            // the address is looked at.
            if (const std::string* option = TextAt(*command, 1)) {
                if (!base::Ascii::EqualsIgnoreCase(*option, "Merge")) {
                    throw std::runtime_error("Unknown option '" + *option + "'");
                }
                merge = true;
            }
            core::Routine loading = viewer.LoadConfiguration(Address(viewer, *command), merge);
            co_yield std::move(loading);
            break;
        }
        case CommandType::LoadFile: {
            core::Routine loading = viewer.LoadContainer(Address(viewer, *command));
            co_yield std::move(loading);
            break;
        }
        case CommandType::ProcessFile:
            viewer.LoadContainerBytes(ProcessFileContent(*command));
            break;
        case CommandType::LoadColorFile:
            viewer.LoadColorFile(Address(viewer, *command), source);
            break;
        case CommandType::LoadSketch: {
            const std::string* view = TextAt(*command, 1);
            viewer.LoadSketch(Address(viewer, *command), view ? std::optional(*view) : std::nullopt);
            break;
        }
        case CommandType::LoadOrm:
            viewer.LoadIsolationPoints(Address(viewer, *command));
            break;
        case CommandType::LoadPackageFile: {
            // A missing flag, or one that is not a bool, means do not replace.
            const bool* replace =
                command->Parameters.size() > 1 ? std::get_if<bool>(&command->Parameters[1]) : nullptr;
            core::Routine loading =
                viewer.LoadPackage(Address(viewer, *command), replace != nullptr && *replace);
            co_yield std::move(loading);
            break;
        }
        case CommandType::LoadLinkFile:
            viewer.LoadLinkFile(Address(viewer, *command), source);
            break;
        case CommandType::ClearLinks:
            viewer.ClearLinks(source);
            break;
        default:
            throw std::logic_error("Not a file loading command: " + CommandName(command->Command));
    }
}

}  // namespace qzr::api
