#pragma once

// Folders that hold one user's private files (settings with credentials, the port registry): created
// for the owner only, and refused when they are not the user's own, so that nobody else can plant a
// link or a file in them.

#include <filesystem>
#include <string>

namespace qzr::shared {

// Creates the folder (mode 0700, its parents as usual) unless it exists, then checks that it is a real
// folder, owned by this user and writable by nobody else. Raises base::IOError naming `what` otherwise.
void EnsurePrivateFolder(const std::filesystem::path& folder, const std::string& what);

}  // namespace qzr::shared
