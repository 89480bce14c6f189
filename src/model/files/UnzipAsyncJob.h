#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/jobs/AsyncJob.h"
#include "model/files/ZipUtils.h"
#include "model/io/Stream.h"

namespace qzr::model {

// Reads one package file of root message T on a worker: the container is undone and the message read.
// Result is the message once IsDone, or none when the file could not be read (the error is logged).
template <class T>
class UnzipAsyncJob final : public core::AsyncJob {
public:
    explicit UnzipAsyncJob(std::vector<std::uint8_t> zippedData)
        : _zippedData(std::make_shared<MemoryStream>(std::move(zippedData))) {}
    explicit UnzipAsyncJob(std::shared_ptr<Stream> zippedData) : _zippedData(std::move(zippedData)) {}

    const std::optional<T>& Result() const { return _result; }

protected:
    void Work() override {
        auto stream = std::move(_zippedData);
        _result = ZipUtils::Extract<T>(std::move(stream));
    }

private:
    std::shared_ptr<Stream> _zippedData;
    std::optional<T> _result;
};

}  // namespace qzr::model
