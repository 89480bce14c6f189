#pragma once

namespace qzr::output {

/// The services of the output library, created with their collaborators by `InstallOutput`.
struct OutputServices {};

/// Creates the output library's services; the start-up calls it once and keeps what it returns.
OutputServices InstallOutput();

}  // namespace qzr::output
