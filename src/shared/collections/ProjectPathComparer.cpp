/*
 * Compares and hashes project locations as folder paths, leaving the path rules to PathHelper.
 */
#include "shared/collections/ProjectPathComparer.h"

#include <functional>
#include <string>

#include "core/text/Utf8.h"
#include "shared/uri/PathHelper.h"

namespace qzr::shared {

bool ProjectPathComparer::Equals(std::string_view x, std::string_view y) const {
    return PathHelper::ArePathsEqual(x, y, PathType::Folder);
}

std::size_t ProjectPathComparer::GetHashCode(std::string_view path) const {
    // Equals and the hash must both use PathType::Folder; a different type in one of them could
    // give equal keys different hashes.
    return std::hash<std::string>()(
        core::Utf8::ToUpperInvariant(PathHelper::ConvertPathToAbsolutePath(path, PathType::Folder)));
}

}  // namespace qzr::shared
