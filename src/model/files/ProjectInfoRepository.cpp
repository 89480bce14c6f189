#include "model/files/ProjectInfoRepository.h"

#include <algorithm>
#include <vector>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "model/files/ZipUtils.h"
#include "qzr/Version.h"
#include "shared/crypto/Digests.h"

namespace qzr::model {

void ProjectInfoRepository::Init(std::shared_ptr<shared::Stream> stream) {
    _projectInfo.reset();
    _projectInfo = ZipUtils::Extract<SerializationModel::ProjectInfo>(std::move(stream));
}

const SerializationModel::ProjectInfo& ProjectInfoRepository::Required() const {
    if (!_projectInfo) {
        throw base::InvalidOperationError("The project info has not been read");
    }
    return *_projectInfo;
}

ProjectInfoRepository::ProjectCompatibilityStatus ProjectInfoRepository::CompatibilityStatus() const {
    const auto major = Required().DataModelMajorVersion;
    if (major < MinimumSupportedMajorVersion) {
        return ProjectCompatibilityStatus::OutdatedModel;
    }
    if (major > MaximumSupportedMajorVersion) {
        return ProjectCompatibilityStatus::OutdatedViewer;
    }
    return ProjectCompatibilityStatus::Compatible;
}

core::DateTime ProjectInfoRepository::ConversionDate() const {
    return core::DateTime::FromBinary(Required().ConversionDate);
}

std::string ProjectInfoRepository::GetApplicationVersion() {
    std::string version = qzr::ApplicationVersion;
    const auto parts = std::count(version.begin(), version.end(), '.') + 1;
    for (auto i = parts; i < 4; ++i) {
        version += ".0";
    }
    return version;
}

std::array<std::uint8_t, 32> ProjectInfoRepository::ComputeModelHash(shared::Stream& modelData) {
    shared::Sha256 file;
    std::vector<std::uint8_t> block(65536);
    while (true) {
        const auto n = modelData.Read(block);
        if (n == 0) {
            break;
        }
        file.Update(std::span<const std::uint8_t>(block.data(), n));
    }
    const auto fileDigest = file.Final();
    shared::Sha256 salted;
    salted.Update(std::span<const std::uint8_t>(ModelHashSalt.data(), ModelHashSalt.size()));
    salted.Update(fileDigest);
    salted.Update(std::span<const std::uint8_t>(ModelHashSalt.data(), ModelHashSalt.size()));
    return salted.Final();
}

bool ProjectInfoRepository::IsModelHashValid(const SerializationModel::ProjectInfo& projectInfo,
                                             shared::Stream* modelData) {
    if (projectInfo.DataModelMajorVersion < 6) {
        return true;
    }
    if (modelData == nullptr || !projectInfo.DataHash) {
        return false;
    }
    const auto digest = ComputeModelHash(*modelData);
    const auto& expected = *projectInfo.DataHash;
    return expected.size() == digest.size() && std::equal(digest.begin(), digest.end(), expected.begin());
}

}  // namespace qzr::model
