/*
 * Makes fresh metadata, turns containers into bytes and hands these to a file layer, either with a
 * callback or as a routine that is stepped until the write is done. Both ways of saving serialise
 * first through GetBytes, so the container is not needed once the call returns. A missing file
 * layer is logged and reported through the callback as a FailedWrite.
 */
#include "shared/containers/PersistenceUtils.h"

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "qzr/Version.h"

namespace qzr::shared::PersistenceUtils {

namespace {

// Done from the start, so code that polls IsDone does not wait for a write that never began.
class FailedWrite final : public IFileWriteRequest {
public:
    explicit FailedWrite(std::string message) : _message(std::move(message)) {}
    bool IsDone() const override { return true; }
    std::string ErrorMessage() const override { return _message; }

private:
    std::string _message;
};

}  // namespace

Metadata GenerateInfo() {
    Metadata info;
    info.ViewerVersion = ApplicationVersion;
    info.CreatedDate = core::DateTime::UtcNow();
    return info;
}

std::vector<std::uint8_t> GetBytes(const SerializationContainer& container) {
    std::vector<std::uint8_t> bytes;
    core::Logger().Log(container.Serialize(bytes));
    return bytes;
}

void SaveToAsync(const SerializationContainer& container, const std::shared_ptr<IFileSaver>& saver,
                 const std::string& requestPath,
                 std::function<void(const std::shared_ptr<IFileWriteRequest>&)> callback) {
    // Comes before the check for a file layer, so a container that cannot be serialised throws
    // with or without one.
    auto bytes = GetBytes(container);
    if (saver == nullptr) {
        core::Logger().LogError("No file layer to save " + requestPath);
        if (callback) {
            callback(std::make_shared<FailedWrite>("No file layer to save " + requestPath));
        }
        return;
    }
    saver->SaveAsync(requestPath, std::move(bytes), std::move(callback));
}

core::Routine SaveTo(const SerializationContainer& container, std::shared_ptr<IFileSaver> saver,
                     const std::string& requestPath,
                     std::function<void(const std::shared_ptr<IFileWriteRequest>&)> callback) {
    // Serialised before the first step, so the container may change while the write runs.
    auto bytes = GetBytes(container);
    // The lambda captures nothing and takes its state as by-value parameters, which live in the
    // coroutine frame. Captures would belong to the lambda object, which is gone once SaveTo
    // returns.
    return [](std::shared_ptr<IFileSaver> saver, std::vector<std::uint8_t> bytes, std::string requestPath,
              std::function<void(const std::shared_ptr<IFileWriteRequest>&)> callback) -> core::Routine {
        std::shared_ptr<IFileWriteRequest> request;
        if (saver == nullptr) {
            core::Logger().LogError("No file layer to save " + requestPath);
            request = std::make_shared<FailedWrite>("No file layer to save " + requestPath);
        } else {
            // No callback is passed on, as the routine calls it itself after the wait; passing it
            // here too could report one write twice.
            request = saver->SaveAsync(requestPath, std::move(bytes), {});
            // A null request ends the wait at once, and the callback then receives null.
            while (request && !request->IsDone()) {
                co_yield nullptr;
            }
        }
        if (callback) {
            callback(request);
        }
    }(std::move(saver), std::move(bytes), requestPath, std::move(callback));
}

}  // namespace qzr::shared::PersistenceUtils
