/*
 * Checks one listed project at its download address and, if there is a saved copy, at the listed
 * url as well, then hands out one set of flags. The two checks run one after the other.
 */
#include "model/projects/ProjectListCheck.h"

#include "core/logging/IDebugLogger.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/projects/ModelChecker.h"
#include "model/projects/ProjectCacheLoader.h"

namespace qzr::model::projects {

core::Routine CheckListedProject(platform::RequestHandlerFactory requests, std::string url, bool hasSavedCopy,
                                 ProjectFlags& flags, platform::AuthenticationManager* authentication,
                                 CachedProjectManager* cachedProjects) {
    core::Logger().Log("Checking Model: " + url);
    ModelChecker online(requests, ProjectCacheLoader::ConvertToDownloadUrl(url), authentication,
                        cachedProjects);
    co_yield online.Execute(true, false);
    ModelCheckerResult result = online.Result();
    if (hasSavedCopy) {
        ModelChecker saved(requests, url, authentication, cachedProjects);
        co_yield saved.Execute(false, false);
        const ModelCheckerResult& copy = saved.Result();
        // The saved copy decides the flags; of the online check only the conversion date still
        // matters. If either side has no project info, Outdated is not added here.
        result.Flags = copy.Flags;
        if (result.ProjectInfo && copy.ProjectInfo &&
            result.ProjectInfo->ConversionDate().Ticks() != copy.ProjectInfo->ConversionDate().Ticks()) {
            // Any difference counts, also an older date online.
            result.Flags |= ProjectFlags::Outdated;
        }
    }
    // Written only at the end, so an error above leaves the caller's value untouched; the
    // referenced flags must live as long as the routine.
    flags = result.Flags;
    core::Logger().Log("Checking of Model '" + url + "' Done");
}

}  // namespace qzr::model::projects
