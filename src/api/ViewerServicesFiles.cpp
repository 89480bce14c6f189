// How ViewerServices brings files into the viewer for the file loading commands: downloads through the
// program's downloader, the configuration through the settings, containers and packages into the user
// object tree, and the loads that other libraries own through the loaders the program hands in.

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "api/ViewerServices.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/Globals.h"
#include "model/files/DocumentLinkCache.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ProjectInfoRepository.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "shared/containers/SerializationContainer.h"
#include "shared/uri/Uri.h"
#include "shell/ISettingsController.h"
#include "trees/ObjectTypes.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::api {

namespace {

std::shared_ptr<platform::RequestPath> UserInput(const ViewerModelServices& services,
                                                 const std::string& address) {
    if (const model::ModelFilePathProvider* paths = Current(services.Paths)) {
        return std::make_shared<platform::RequestPath>(paths->AsUserInput(address));
    }
    return std::make_shared<platform::RequestPath>(address);
}

std::shared_ptr<platform::IFileDownloader> StartDownload(const ViewerModelServices& services,
                                                         const std::string& address) {
    platform::IFileDownloaderFactory* factory = Current(services.Downloaders);
    if (factory == nullptr) {
        throw std::runtime_error("Files cannot be downloaded before a model is loaded");
    }
    std::shared_ptr<platform::IFileDownloader> downloader = factory->Create();
    downloader->Init(UserInput(services, address));
    return downloader;
}

std::optional<std::string> Failure(const platform::IFileDownloader& downloader) {
    if (auto error = downloader.ErrorMessage(); error && !error->empty()) {
        return error;
    }
    if (downloader.ResponseCode() > 399) {
        return "the server answered " + std::to_string(downloader.ResponseCode());
    }
    return std::nullopt;
}

std::vector<std::uint8_t> Bytes(const platform::IFileDownloader& downloader) {
    const shared::ChunkedData data = downloader.Buffer();
    return data ? data->ToArray() : std::vector<std::uint8_t>();
}

void LoadIntoTree(const ViewerModelServices& services, const std::vector<std::uint8_t>& bytes) {
    auto& projects = Required(services.Projects, "Saved files cannot be loaded before a model is");
    auto& tree = Required(services.Trees, "Saved files cannot be loaded before a model is");
    const shared::SerializationContainer container = shared::SerializationContainer::Parse(bytes);
    projects.Load(container, tree.DocumentRoot(), true);
}

// The colour and link file loaders take names inside the package, or web addresses: a checked local
// file becomes its name below the model's folder.
std::string InsidePackage(const std::string& address) {
    const std::filesystem::path path(address);
    if (!path.is_absolute()) {
        return address;
    }
    const std::string& model = core::Globals::LoadedProjectPath;
    const auto uri = model.find(':') > 1 && model.find(':') != std::string::npos
                         ? shared::Uri::TryParse(model)
                         : std::nullopt;
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::canonical(uri && uri->IsFile() ? uri->LocalPath() : model, error);
    if (error) {
        throw std::runtime_error("The model's folder cannot be found");
    }
    return path.lexically_relative(folder).generic_string();
}

}  // namespace

core::Routine ViewerServices::LoadConfiguration(std::string address, bool merge) {
    auto& settings = Required(_model.Settings, "The configuration cannot be loaded yet");
    const std::shared_ptr<platform::IFileDownloader> downloader = StartDownload(_model, address);
    co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    if (const auto error = Failure(*downloader)) {
        throw std::runtime_error("Loading the requested config failed: '" + *error + "'");
    }
    const std::string text = downloader->Text();
    if (text.empty()) {
        throw std::runtime_error("Loading the requested config returned an empty result");
    }
    const std::optional<shell::ConfigAreaSettings> areas = settings.AreasOf(text);
    if (!areas) {
        throw std::runtime_error("The file '" + address + "' is no configuration file");
    }
    auto finished = std::make_shared<std::optional<std::optional<std::string>>>();
    settings.LoadSettings(text, !merge, *areas, shell::SettingsSource::ManualLoad,
                          [finished](std::optional<std::string> error) { *finished = std::move(error); });
    co_yield core::WaitUntil{[f = finished.get()] { return f->has_value(); }};
    if (**finished) {
        throw std::runtime_error(***finished);
    }
}

core::Routine ViewerServices::LoadContainer(std::string address) {
    const std::shared_ptr<platform::IFileDownloader> downloader = StartDownload(_model, address);
    co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    if (const auto error = Failure(*downloader)) {
        throw std::runtime_error("Loading the requested file failed: '" + *error + "'");
    }
    const std::vector<std::uint8_t> bytes = Bytes(*downloader);
    if (bytes.empty()) {
        throw std::runtime_error("Loading the requested config returned an empty result");
    }
    LoadIntoTree(_model, bytes);
}

void ViewerServices::LoadContainerBytes(const std::vector<std::uint8_t>& bytes) {
    LoadIntoTree(_model, bytes);
}

core::Routine ViewerServices::LoadPackage(std::string address, bool replace) {
    auto& tree = Required(_model.Trees, "Package files cannot be loaded before a model is");
    if (replace) {
        tree.RemoveAllObjectsOfType(trees::ObjectTypes::Package, true);
    }
    auto outcome = std::make_shared<std::optional<bool>>();
    core::Routine loading = trees::SaveLoadManager::LoadDownloaded(
        _model.Downloaders, _model.Projects, *UserInput(_model, address),
        [outcome](bool loaded) { *outcome = loaded; });
    // The load runs beside the command, which only waits for its outcome.
    core::ExecutionController::StartRoutine(std::move(loading));
    co_yield core::WaitUntil{[o = outcome.get()] { return o->has_value(); }};
    // The save and load manager has told the user why; the client learns that it failed.
    if (!**outcome) {
        throw std::runtime_error("Loading the package file '" + address + "' failed");
    }
}

void ViewerServices::LoadColorFile(const std::string& address, model::AttributeSource source) {
    if (!_loaders.ColorFile) {
        IViewerCommands::LoadColorFile(address, source);
    }
    _loaders.ColorFile(InsidePackage(address), source);
}

void ViewerServices::LoadLinkFile(const std::string& address, model::AttributeSource source) {
    if (!_loaders.LinkFile) {
        IViewerCommands::LoadLinkFile(address, source);
    }
    _loaders.LinkFile(InsidePackage(address), source);
}

void ViewerServices::ClearLinks(model::AttributeSource source) {
    Required(_model.LinkCaches, "No model is loaded")[source].Clear();
}

void ViewerServices::LoadSketch(const std::string& address, const std::optional<std::string>& viewName) {
    if (!_loaders.Sketch) {
        IViewerCommands::LoadSketch(address, viewName);
    }
    _loaders.Sketch(address, viewName);
}

void ViewerServices::LoadIsolationPoints(const std::string& address) {
    if (!_loaders.IsolationPoints) {
        IViewerCommands::LoadIsolationPoints(address);
    }
    _loaders.IsolationPoints(address);
}

IViewerCommands::ProjectInformation ViewerServices::ProjectInfo() const {
    const auto* project = Current(_model.ProjectInfo);
    if (project == nullptr || !project->ProjectInfo()) {
        throw std::runtime_error("There is no project information before a model is loaded");
    }
    ProjectInformation information;
    information.ConversionDateUtc =
        project->ConversionDate().ToUniversalTime().ToString("MM/dd/yyyy HH:mm:ss");
    information.ApplicationVersion = model::ProjectInfoRepository::GetApplicationVersion();
    information.MinimumSupportedMajorVersion = model::ProjectInfoRepository::MinimumSupportedMajorVersion;
    information.MaximumSupportedMajorVersion = model::ProjectInfoRepository::MaximumSupportedMajorVersion;
    return information;
}

std::optional<std::vector<std::uint8_t>> ViewerServices::ExportPackages() {
    constexpr const char* kMissing = "Packages cannot be exported before a model is loaded";
    auto& saving = Required(_model.Projects, kMissing);
    auto& tree = Required(_model.Trees, kMissing);
    const auto container = saving.SerializeWithFilter(tree.DocumentRoot(), {trees::ObjectTypes::Package});
    if (!container) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    container->Serialize(bytes);
    return bytes;
}

}  // namespace qzr::api
