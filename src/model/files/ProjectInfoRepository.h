#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/time/DateTime.h"
#include "model/schema/ProjectInfo.h"
#include "shared/io/Stream.h"

namespace qzr::model {

// The project info of the opened package and what the rest of the viewer asks of it. The start-up
// registers it by shared pointer, so that readers that outlive a frame share it (shared_from_this).
class ProjectInfoRepository : public std::enable_shared_from_this<ProjectInfoRepository> {
public:
    enum class ProjectCompatibilityStatus { Compatible = 0, OutdatedModel = 1, OutdatedViewer = 2 };

    static constexpr std::int32_t MinimumSupportedMajorVersion = 4;
    static constexpr std::int32_t MaximumSupportedMajorVersion = 6;
    // Mixed into the octree digest on both sides; package writers use the same bytes.
    static constexpr std::array<std::uint8_t, 16> ModelHashSalt = {
        0x51, 0x5A, 0x52, 0x2D, 0x6D, 0x6F, 0x64, 0x65, 0x6C, 0x2D, 0x64, 0x61, 0x74, 0x61, 0x2D, 0x36};

    ProjectInfoRepository() = default;

    // Reads the project info from a container stream and closes it. Errors go to the caller and leave
    // the repository without project info; they name the file (an empty or damaged file is a
    // base::FormatError).
    void Init(std::shared_ptr<shared::Stream> stream, const std::string& fileName = "The project info file");

    const std::optional<SerializationModel::ProjectInfo>& ProjectInfo() const { return _projectInfo; }
    ProjectCompatibilityStatus CompatibilityStatus() const;
    core::DateTime ConversionDate() const;

    // The viewer's own version, four numbers joined by dots.
    static std::string GetApplicationVersion();

    // The integrity test of the octree file as downloaded (still compressed), read to its end.
    static bool IsModelHashValid(const SerializationModel::ProjectInfo& projectInfo,
                                 shared::Stream* modelData);
    // The integrity test with its cause: a base::FormatError "Model validation failed: " followed by the
    // file's name and what is wrong (no digest to check against, an empty file, a digest that does not
    // match the bytes read).
    static void ValidateModelHash(const SerializationModel::ProjectInfo& projectInfo,
                                  shared::Stream& modelData, const std::string& fileName);
    // The digest that the project info of a data-model-6 package carries for these octree file bytes.
    static std::array<std::uint8_t, 32> ComputeModelHash(shared::Stream& modelData);

private:
    // Also counts the bytes read.
    static std::array<std::uint8_t, 32> ComputeModelHash(shared::Stream& modelData, std::uint64_t* length);
    const SerializationModel::ProjectInfo& Required() const;

    std::optional<SerializationModel::ProjectInfo> _projectInfo;
};

}  // namespace qzr::model
