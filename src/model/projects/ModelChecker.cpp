/*
 * Decides whether a package can be opened, as one routine that waits for up to three downloads in
 * turn: authentication configuration, login probe and project info. A saved copy, if used, is
 * bound to the factory first, so all three go through the same factory. The configuration fixes
 * the domain under which the probe logs in and the registry is asked. Flags gather in a local
 * variable and reach the result only on the ways out, so the result's flags mean nothing before
 * the routine has ended.
 */
#include "model/projects/ModelChecker.h"

#include <cstdint>
#include <exception>
#include <string>

#include "core/logging/IDebugLogger.h"
#include "core/messages/Lifetime.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/projects/CachedProjectManager.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/auth/PackageAuthenticationConfiguration.h"
#include "platform/cache/CacheFileMapper.h"
#include "platform/download/FileDownloader.h"

namespace qzr::model::projects {

namespace {

// Why a package's project information did not come: a server that did not answer, one that answered
// with an error, or a location without the file.
std::string ProjectInfoMissing(const std::string& modelUrl, std::int64_t responseCode) {
    const std::size_t scheme = modelUrl.find("://");
    const std::string protocol = scheme == std::string::npos ? "" : modelUrl.substr(0, scheme);
    const bool web = protocol == "http" || protocol == "https";
    if (web && responseCode == 0) {
        const std::size_t start = scheme + 3;
        // Without a path, query or fragment find_first_of returns npos; the count is then huge and
        // substr stops at the end of the text. Under https the authority "user@host" ends up as
        // "host:443".
        std::string authority = modelUrl.substr(start, modelUrl.find_first_of("/?#", start) - start);
        // Credentials in the address are no part of the message.
        if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
            authority.erase(0, at + 1);
        }
        const std::size_t bracket = authority.rfind(']');  // an IPv6 address has colons of its own
        const std::size_t colon = authority.rfind(':');
        // A colon counts as a port separator only behind the closing bracket. In "[::1]" the last
        // colon is at 2 and the bracket at 4, so a default port is added; in "[::1]:8080" the
        // colon at 5 is the port's.
        const bool hasPort = colon != std::string::npos && (bracket == std::string::npos || colon > bracket);
        if (!hasPort) {
            authority += protocol == "https" ? ":443" : ":80";
        }
        return "could not connect to " + authority;
    }
    // 404 and 410 say that the file is not there, so they share the text below with locations that
    // are not on the web.
    if (web && responseCode != 404 && responseCode != 410) {
        return "the server answered " + std::to_string(responseCode) + " for Data/projectInfo.bytes";
    }
    return "not a model package: no Data/projectInfo.bytes";
}

}  // namespace

// The path provider reads the member _modelUrl, as the parameter has been moved from by then;
// _modelUrl must therefore stay declared before it. The two pointers are not owned and may be
// null, which Execute resolves to the process-wide objects.
ModelChecker::ModelChecker(platform::RequestHandlerFactory requests, std::string modelUrl,
                           platform::AuthenticationManager* authentication,
                           CachedProjectManager* cachedProjects)
    : _requests(std::move(requests)),
      _modelUrl(std::move(modelUrl)),
      _modelFilePathProvider(std::make_shared<ModelFilePathProvider>(_modelUrl)),
      _authentication(authentication),
      _cachedProjects(cachedProjects) {}

ModelChecker::~ModelChecker() = default;

void ModelChecker::Report(const std::string& message, bool isError) const {
    if (Callback) {
        Callback(message, isError);
    }
}

// The downloader is taken by value so that this routine keeps it alive; the condition holds only a
// bare pointer to it. The loop asks again after each resumption, so an early wake-up does no harm.
core::Routine ModelChecker::WaitFor(std::shared_ptr<platform::IFileDownloader> downloader) {
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
}

core::Routine ModelChecker::Execute(bool forceOnline, bool enableAutoLogin) {
    platform::AuthenticationManager* manager =
        _authentication != nullptr ? _authentication : platform::AuthenticationManager::Instance();
    CachedProjectManager& cached =
        _cachedProjects != nullptr ? *_cachedProjects : CachedProjectManager::Instance();
    ProjectFlags flags = ProjectFlags::None;

    // A saved copy of this location, read through its map instead of the network.
    std::shared_ptr<platform::CacheFileMapper> mapper;
    if (!forceOnline) {
        if (const auto project = cached.FindCachedProject(_modelUrl)) {
            mapper = std::make_shared<platform::CacheFileMapper>();
            mapper->InitFileMapper(project->Directory, CachedProjectManager::CacheMappingFileName);
            flags |= ProjectFlags::Cached;
            core::Logger().Log("Found cached model for: " + _modelUrl);
        }
    }
    const bool usesCopy = mapper != nullptr;
    _result.FilePathProvider = _modelFilePathProvider;
    _result.FileDownloaderFactory =
        std::make_shared<platform::FileDownloaderFactory>(_requests, _modelFilePathProvider, mapper, manager);
    // The reference lives only as long as _result holds this factory, so the member must not be
    // replaced while the routine runs.
    auto& factory = *_result.FileDownloaderFactory;

    // The package's authentication configuration, when it has one.
    std::string authenticationDomain = _modelUrl;
    {
        auto config = factory.Create();
        config->Init(
            std::make_shared<platform::RequestPath>(_modelFilePathProvider->GetAuthenticationConfigFile()));
        co_yield WaitFor(config);
        // A failed download is taken as a package without a configuration, and the domain stays
        // the package's own address.
        if (!config->ErrorMessage()) {
            try {
                if (auto parsed = platform::PackageAuthenticationConfiguration::Parse(
                        config->Text(), config->Path()->ToString())) {
                    // Only a true prefix of the package's address counts; anything else stays the
                    // package's own address.
                    authenticationDomain =
                        platform::PackageAuthenticationConfiguration::DomainKey(*parsed, _modelUrl);
                    manager->ResetDomain(authenticationDomain);
                    manager->SetConfig(authenticationDomain, std::move(*parsed));
                }
            } catch (const std::exception& error) {
                // A configuration that cannot be parsed is logged and does not end the check.
                core::Logger().LogError("[" + config->Path()->ToString() + "] - Parsing content failed");
                core::Logger().LogError(error.what());
            }
        }
    }

    // The login probe.
    bool loginError = false;
    std::int64_t probeCode = 0;
    // The login may call back after this check has gone (its routine stopped with its owner).
    const core::Lifetime checking;
    {
        auto probe = factory.Create();
        auto checkPath =
            std::make_shared<platform::RequestPath>(_modelFilePathProvider->GetAuthenticationCheckPath());
        // Most packages have no probe file: its absence is an answer, not an error.
        checkPath->IsOptionalFile = true;
        checkPath->ShowErrorInStatus = false;
        auto login = std::dynamic_pointer_cast<platform::FileDownloader>(probe);
        if (enableAutoLogin && !usesCopy && login) {
            // Takes the place of Init here, and the wait below covers both. The callback reaches
            // into this routine's frame and the checker by reference, so it must test the token
            // before it touches either.
            login->LoginDomain(
                authenticationDomain, checkPath->Url,
                [&, alive = checking.Token()](const std::string& text, bool isError) {
                    if (alive.expired()) {
                        return;
                    }
                    if (isError) {
                        loginError = true;
                    }
                    Report(text, isError);
                },
                true);
        } else {
            probe->Init(checkPath);
            Report("Connecting to model...", false);
        }
        co_yield WaitFor(probe);
        probeCode = probe->ResponseCode();
    }
    const auto entry = manager->GetDomainEntry(authenticationDomain);
    // A 401 asks for a login, and so does a domain with an Oidc configuration when logging in was
    // not allowed, even if the probe answered 200. The flag alone does not end the check: the
    // project info is still requested.
    if (probeCode == 401 || (entry && !enableAutoLogin && entry->AuthConfig() && entry->AuthConfig()->Oidc)) {
        flags |= ProjectFlags::AuthenticationNeeded;
    }
    // The callback has already reported the text of the error, so only the flags are left to set.
    if (loginError) {
        _result.Flags = flags | ProjectFlags::Invalid;
        co_return;
    }

    // The project info and its data version.
    auto info = factory.Create();
    auto infoPath = std::make_shared<platform::RequestPath>(_modelFilePathProvider->GetProjectInfoFilePath());
    infoPath->IsOptionalFile = false;
    infoPath->ShowErrorInStatus = false;
    info->Init(infoPath);
    co_yield WaitFor(info);
    if (info->ErrorMessage()) {
        core::Logger().Log(info->Path()->ToString() + ": " + std::to_string(info->ResponseCode()) + " - " +
                           *info->ErrorMessage() + " - " + (info->ResponseCode() == 401 ? "" : info->Text()));
        // A 401 does not make the package Invalid, since the file may well be there behind the
        // login.
        if (info->ResponseCode() == 401) {
            Report("Authentication required", true);
            flags |= ProjectFlags::AuthenticationNeeded;
        } else {
            Report("Could not find any model at the given path: " +
                       ProjectInfoMissing(_modelUrl, info->ResponseCode()),
                   true);
            // While a login is outstanding, another error does not condemn the package. Probe 401
            // and info 404 give AuthenticationNeeded alone; 404 for both, with no Oidc
            // configuration, gives Invalid.
            if (!HasFlag(flags, ProjectFlags::AuthenticationNeeded)) {
                flags |= ProjectFlags::Invalid;
            }
        }
        _result.Flags = flags;
        co_return;
    }
    auto repository = std::make_shared<ProjectInfoRepository>();
    std::string infoProblem;
    try {
        repository->Init(std::make_shared<shared::ChunkedStream>(info->Buffer()),
                         "The project info file " + info->Path()->Url);
    } catch (const std::exception& error) {
        infoProblem = error.what();
        core::Logger().LogError("[" + info->Path()->ToString() + "] " + error.what());
        // With a login outstanding, unreadable content ends the check with a log entry only,
        // without a message or the Invalid flag.
        if (HasFlag(flags, ProjectFlags::AuthenticationNeeded)) {
            _result.Flags = flags;
            co_return;
        }
    }
    if (!repository->ProjectInfo()) {
        Report(infoProblem.empty() ? std::string("Error loading info file")
                                   : "Error loading info file: " + infoProblem,
               true);
        _result.Flags = flags | ProjectFlags::Invalid;
        co_return;
    }
    if (const auto status = repository->CompatibilityStatus();
        status != ProjectInfoRepository::ProjectCompatibilityStatus::Compatible) {
        const auto& projectInfo = *repository->ProjectInfo();
        const std::string found = std::to_string(projectInfo.DataModelMajorVersion) + "." +
                                  std::to_string(projectInfo.DataModelMinorVersion);
        Report(
            std::string("The model format is too ") +
                (status == ProjectInfoRepository::ProjectCompatibilityStatus::OutdatedModel ? "old" : "new") +
                ". (Supported: " + std::to_string(ProjectInfoRepository::MinimumSupportedMajorVersion) +
                " to " + std::to_string(ProjectInfoRepository::MaximumSupportedMajorVersion) +
                ", found: " + found + ")",
            true);
        core::Logger().Log("Found version: " + found);
        core::Logger().Log(
            "Own version: " + std::to_string(ProjectInfoRepository::MaximumSupportedMajorVersion) + ".0");
        core::Logger().Log(
            "Supported versions: " + std::to_string(ProjectInfoRepository::MinimumSupportedMajorVersion) +
            " to " + std::to_string(ProjectInfoRepository::MaximumSupportedMajorVersion));
        _result.Flags = flags | ProjectFlags::NotCompatible;
        co_return;
    }
    // Reached only when every step has passed, so a set ProjectInfo marks success. The flags can
    // still hold Cached or AuthenticationNeeded.
    _result.ProjectInfo = std::move(repository);
    _result.Flags = flags;
}

}  // namespace qzr::model::projects
