/*
 * Creates the folder first and inspects it afterwards, so one that was already there must pass the
 * same checks as a new one.
 */
#include "shared/io/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/Errors.h"

namespace qzr::shared {

void EnsurePrivateFolder(const std::filesystem::path& folder, const std::string& what) {
    if (folder.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(folder.parent_path(), ec);
        if (ec) {
            throw base::IOError("Cannot create the " + what + " " + folder.string() + ": " + ec.message());
        }
    }
    // An existing entry of whatever kind is no error yet; the checks below judge it.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw base::IOError("Cannot create the " + what + " " + folder.string() + ": " +
                            std::strerror(errno));
    }
    struct stat info {};
    // lstat does not follow a link, so a link to a folder fails the folder check.
    if (::lstat(folder.c_str(), &info) != 0) {
        throw base::IOError("Cannot inspect the " + what + " " + folder.string() + ": " +
                            std::strerror(errno));
    }
    // Only write access counts: mode 0755 passes, 0775 does not.
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        throw base::IOError("The " + what + " " + folder.string() + " is not a private folder of this user");
    }
}

}  // namespace qzr::shared
