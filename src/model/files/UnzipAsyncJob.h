#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/jobs/AsyncJob.h"
#include "model/files/ZipUtils.h"
#include "shared/io/Stream.h"

namespace qzr::model {

// Reads one package file of root message T on a worker: the container is undone and the message read.
// Result is the message once IsDone, or none when the file could not be read (the error is logged).
template <class T>
class UnzipAsyncJob final : public core::AsyncJob {
public:
    explicit UnzipAsyncJob(std::vector<std::uint8_t> zippedData)
        : _zippedData(std::make_shared<shared::MemoryStream>(std::move(zippedData))) {}
    explicit UnzipAsyncJob(std::shared_ptr<shared::Stream> zippedData) : _zippedData(std::move(zippedData)) {}

    const std::optional<T>& Result() const { return _result; }

protected:
    void Work() override {
        auto stream = std::move(_zippedData);
        _result = ZipUtils::Extract<T>(std::move(stream));
    }

private:
    std::shared_ptr<shared::Stream> _zippedData;
    std::optional<T> _result;
};

}  // namespace qzr::model
