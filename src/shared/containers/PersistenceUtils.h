#pragma once

// Creating, serialising and saving saved-file containers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "shared/containers/Metadata.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::shared {

// One write of the file layer, as it reports it when done.
class IFileWriteRequest {
public:
    virtual ~IFileWriteRequest() = default;
    virtual bool IsDone() const = 0;
    // Empty or white space on success.
    virtual std::string ErrorMessage() const = 0;
};

// The file layer's asynchronous save: writes the bytes to a request path (a local file or a remote
// destination) and calls back on the main thread once the write has finished.
class IFileSaver {
public:
    virtual ~IFileSaver() = default;
    virtual std::shared_ptr<IFileWriteRequest> SaveAsync(
        const std::string& requestPath, std::vector<std::uint8_t> bytes,
        std::function<void(const std::shared_ptr<IFileWriteRequest>&)> callback) = 0;
};

namespace PersistenceUtils {

// New metadata: the application version, created now in UTC, all-zero identifiers, no name, feature
// type Unknown, version 0.0. The caller fills in the rest.
Metadata GenerateInfo();

// The container file's bytes; the serialiser's report goes to the debug log.
std::vector<std::uint8_t> GetBytes(const SerializationContainer& container);

// A container goes to a local file as GetBytes handed to platform::ReplaceFileContent, which writes
// beside the file and replaces it only once the bytes are complete.

// Serialises now and hands the bytes to the file layer `saver`; the callback, when given, gets the
// finished write. Without a file layer the callback gets a write whose ErrorMessage says so.
void SaveToAsync(const SerializationContainer& container, const std::shared_ptr<IFileSaver>& saver,
                 const std::string& requestPath,
                 std::function<void(const std::shared_ptr<IFileWriteRequest>&)> callback = {});

// The same as a step routine, one step per frame until the write has finished; then the callback, when
// given, gets the writer. The routine keeps `saver` until it ends.
core::Routine SaveTo(const SerializationContainer& container, std::shared_ptr<IFileSaver> saver,
                     const std::string& requestPath,
                     std::function<void(const std::shared_ptr<IFileWriteRequest>&)> callback);

}  // namespace PersistenceUtils

}  // namespace qzr::shared
