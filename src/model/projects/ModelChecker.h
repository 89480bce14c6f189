#pragma once

// Checks a model package before anything else touches it: a copy saved on the device, the package's
// authentication configuration, the login probe, the project info and its data version.

#include <functional>
#include <memory>
#include <string>

#include "core/jobs/Routine.h"
#include "model/projects/ProjectFlags.h"
#include "platform/access/RequestHandlerFactory.h"

namespace qzr::platform {
class AuthenticationManager;
class IFileDownloader;
class IFileDownloaderFactory;
}  // namespace qzr::platform

namespace qzr::model {
class ModelFilePathProvider;
class ProjectInfoRepository;
}  // namespace qzr::model

namespace qzr::model::projects {

class CachedProjectManager;

struct ModelCheckerResult {
    // Set only when the check passed.
    std::shared_ptr<ProjectInfoRepository> ProjectInfo;
    ProjectFlags Flags = ProjectFlags::None;
    // Set as soon as the check starts: the factory with which the package is read afterwards (bound to
    // the saved copy when one is used).
    std::shared_ptr<platform::IFileDownloaderFactory> FileDownloaderFactory;
    // The path provider the factory resolves with.
    std::shared_ptr<ModelFilePathProvider> FilePathProvider;
};

class ModelChecker {
public:
    using UiCallback = std::function<void(const std::string& message, bool isError)>;

    // `modelUrl` in normal form (ProjectCacheLoader::ConvertToDownloadUrl); the package's requests are
    // carried out by `requests`. The registry and the saved copies are the process-wide ones unless given.
    ModelChecker(platform::RequestHandlerFactory requests, std::string modelUrl,
                 platform::AuthenticationManager* authentication = nullptr,
                 CachedProjectManager* cachedProjects = nullptr);
    ~ModelChecker();

    // One step per frame; the result is complete when the routine has ended. `forceOnline` ignores a
    // saved copy; `enableAutoLogin` lets the probe log in instead of only probing.
    core::Routine Execute(bool forceOnline, bool enableAutoLogin);

    const ModelCheckerResult& Result() const { return _result; }
    // Receives the check's messages; messages are dropped without one.
    UiCallback Callback;

private:
    void Report(const std::string& message, bool isError) const;
    static core::Routine WaitFor(std::shared_ptr<platform::IFileDownloader> downloader);

    platform::RequestHandlerFactory _requests;
    std::string _modelUrl;
    std::shared_ptr<ModelFilePathProvider> _modelFilePathProvider;
    platform::AuthenticationManager* _authentication;
    CachedProjectManager* _cachedProjects;
    ModelCheckerResult _result;
};

}  // namespace qzr::model::projects
