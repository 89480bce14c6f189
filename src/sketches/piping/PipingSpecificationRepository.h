#pragma once

// The piping specification of the run, where every new piping system finds it. It starts as the built-in
// one; a package's workbooks replace it when they can be read, and an unreadable workbook is logged with
// its sheet, row and column while the specification in force stays.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sketches/piping/PipingSpecification.h"

namespace qzr::core {
class CancellationToken;
class IDebugLogger;
}  // namespace qzr::core

namespace qzr::sketches::piping {

class PipingSpecificationRepository {
public:
    explicit PipingSpecificationRepository(core::IDebugLogger& log);

    std::shared_ptr<const PipingSpecification> Specification() const { return _specification; }

    // The package's workbooks, either of which may be absent (then its built-in table serves). False, with
    // the cause logged, when they cannot be read; the specification is then the one before.
    bool Load(std::optional<std::span<const std::uint8_t>> measurements,
              std::optional<std::span<const std::uint8_t>> endPreparations);

    // A read of the workbooks: the specification, or the cause it could not be read.
    struct ReadResult {
        std::shared_ptr<const PipingSpecification> Specification;
        std::string Error;
    };
    // Reads the workbooks as Load does without touching a repository, so it may run on a worker; a
    // cancelled `stop` ends the read between rows with an error.
    static ReadResult Read(std::optional<std::span<const std::uint8_t>> measurements,
                           std::optional<std::span<const std::uint8_t>> endPreparations,
                           core::IDebugLogger& log, const core::CancellationToken* stop = nullptr);
    // Puts what was read in force, or logs the cause (after the source, when given) and keeps the one in
    // force.
    bool Take(ReadResult read, std::string_view source = {});
    // The built-in specification again.
    void Reset();
    // The cause of the last load that failed; empty after one that worked.
    const std::string& LastError() const { return _lastError; }

private:
    core::IDebugLogger& _log;
    std::shared_ptr<const PipingSpecification> _specification;
    std::string _lastError;
};

}  // namespace qzr::sketches::piping
