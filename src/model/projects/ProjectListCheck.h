#pragma once

// The background check of one project of the start screen's list: the package checked at its source
// (never logging in), and, when a copy is saved on the device, the copy checked too; a copy whose source
// was converted at another time is outdated.

#include <string>

#include "core/jobs/Routine.h"
#include "model/projects/ProjectFlags.h"
#include "platform/access/RequestHandlerFactory.h"

namespace qzr::platform {
class AuthenticationManager;
}

namespace qzr::model::projects {

class CachedProjectManager;

// `flags` receives the project's marks when the routine has ended; the requests are carried out by
// `requests`. The registry and the saved copies are the process-wide ones unless given.
core::Routine CheckListedProject(platform::RequestHandlerFactory requests, std::string url, bool hasSavedCopy,
                                 ProjectFlags& flags,
                                 platform::AuthenticationManager* authentication = nullptr,
                                 CachedProjectManager* cachedProjects = nullptr);

}  // namespace qzr::model::projects
