/*
 * Reads the project info message from a compressed container, answers questions about it and
 * checks the octree file against the digest it carries. Init must succeed before
 * CompatibilityStatus or ConversionDate is called, since both go through Required, which throws
 * while nothing is loaded. The digest functions are static and take the project info as an
 * argument, so they do not depend on that state. They read the octree stream from its current
 * position to the end, so a second check needs a fresh stream.
 */
#include "model/files/ProjectInfoRepository.h"

#include <algorithm>
#include <vector>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "model/files/ZipUtils.h"
#include "qzr/Version.h"
#include "shared/crypto/Digests.h"

namespace qzr::model {

void ProjectInfoRepository::Init(std::shared_ptr<shared::Stream> stream, const std::string& fileName) {
    // Dropped before anything can throw, so a failed second Init does not leave the earlier
    // project info in place.
    _projectInfo.reset();
    if (!stream) {
        throw base::ArgumentNullError("stream");
    }
    // A file of no bytes at all is empty, not a project info of data model 0.0 (a container holding an
    // empty message is one).
    if (stream->CanSeek() && stream->Length() - stream->Position() <= 0) {
        stream->Close();
        throw base::FormatError(fileName + " is empty");
    }
    std::vector<std::uint8_t> bytes;
    auto plain = ZipUtils::Unzip(std::move(stream));
    // The unpacked stream is closed on both paths before the error is rethrown with the file name
    // in front.
    try {
        bytes = plain->ReadToEnd();
        plain->Close();
    } catch (const base::Error& error) {
        plain->Close();
        throw base::FormatError(fileName + " is damaged: " + error.what());
    }
    try {
        // The assignment happens after parsing has succeeded; if Deserialize throws, the optional
        // stays empty.
        _projectInfo =
            ZipUtils::Deserialize<SerializationModel::ProjectInfo>(std::span<const std::uint8_t>(bytes));
    } catch (const base::Error& error) {
        throw base::FormatError(fileName + " is damaged: " + error.what());
    }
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

void ProjectInfoRepository::ValidateModelHash(const SerializationModel::ProjectInfo& projectInfo,
                                              shared::Stream& modelData, const std::string& fileName) {
    // Data models before 6 are accepted without a digest, and the stream is left unread.
    if (projectInfo.DataModelMajorVersion < 6) {
        return;
    }
    const std::string failed = "Model validation failed: the octree file " + fileName;
    if (!projectInfo.DataHash || projectInfo.DataHash->empty()) {
        throw base::FormatError(failed + " cannot be checked, the project info holds no digest of it");
    }
    // ComputeModelHash adds to this counter and does not reset it, so it must start at 0.
    std::uint64_t length = 0;
    const auto digest = ComputeModelHash(modelData, &length);
    // An empty file would also fail the comparison below; testing it first gives the more exact
    // cause.
    if (length == 0) {
        throw base::FormatError(failed + " is empty");
    }
    const auto& expected = *projectInfo.DataHash;
    // The sizes are compared first because std::equal takes its length from the digest and would
    // read past the end of a shorter stored value.
    if (expected.size() != digest.size() || !std::equal(digest.begin(), digest.end(), expected.begin())) {
        throw base::FormatError(failed + " (" + std::to_string(length) +
                                " bytes) does not match the digest in the project info: it is damaged, cut "
                                "short or belongs to another package");
    }
}

std::array<std::uint8_t, 32> ProjectInfoRepository::ComputeModelHash(shared::Stream& modelData) {
    return ComputeModelHash(modelData, nullptr);
}

std::array<std::uint8_t, 32> ProjectInfoRepository::ComputeModelHash(shared::Stream& modelData,
                                                                     std::uint64_t* length) {
    shared::Sha256 file;
    std::vector<std::uint8_t> block(65536);
    while (true) {
        // A read may fill just part of the block, so the first n bytes are hashed and 0 marks the
        // end.
        const auto n = modelData.Read(block);
        if (n == 0) {
            break;
        }
        if (length != nullptr) {
            *length += n;
        }
        file.Update(std::span<const std::uint8_t>(block.data(), n));
    }
    const auto fileDigest = file.Final();
    // The result is SHA-256 over salt, file digest and salt again, 16 + 32 + 16 = 64 bytes.
    // Changing the order or the salt makes the digests in existing packages stop matching.
    shared::Sha256 salted;
    salted.Update(std::span<const std::uint8_t>(ModelHashSalt.data(), ModelHashSalt.size()));
    salted.Update(fileDigest);
    salted.Update(std::span<const std::uint8_t>(ModelHashSalt.data(), ModelHashSalt.size()));
    return salted.Final();
}

bool ProjectInfoRepository::IsModelHashValid(const SerializationModel::ProjectInfo& projectInfo,
                                             shared::Stream* modelData) {
    // Tested before the null check, so an older data model passes even without a stream.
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
