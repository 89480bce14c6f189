/*
 * Keeps one immutable specification in force and swaps it only for a complete new one. Load runs
 * Read, which turns workbook bytes into a specification or an error text, and hands the result to
 * Take, which alone installs it or logs the failure. Read is static and leaves the repository's
 * state alone, so the two steps can also be called apart. Holders of an earlier shared pointer
 * keep their specification after a swap.
 */
#include "sketches/piping/PipingSpecificationRepository.h"

#include <exception>

#include "core/logging/IDebugLogger.h"
#include "sketches/piping/PipingSpecificationLoader.h"

namespace qzr::sketches::piping {

PipingSpecificationRepository::PipingSpecificationRepository(core::IDebugLogger& log) : _log(log) {
    Reset();
}

void PipingSpecificationRepository::Reset() {
    _specification =
        std::make_shared<const PipingSpecification>(PipingSpecificationLoader::LoadDefault(_log));
    _lastError.clear();
}

bool PipingSpecificationRepository::Load(std::optional<std::span<const std::uint8_t>> measurements,
                                         std::optional<std::span<const std::uint8_t>> endPreparations) {
    return Take(Read(measurements, endPreparations, _log));
}

PipingSpecificationRepository::ReadResult PipingSpecificationRepository::Read(
    std::optional<std::span<const std::uint8_t>> measurements,
    std::optional<std::span<const std::uint8_t>> endPreparations, core::IDebugLogger& log,
    const core::CancellationToken* stop) {
    try {
        PipingSpecification loaded;
        if (measurements) {
            // Absent end preparations become an empty span, which the loader answers with the
            // built-in ones.
            loaded = PipingSpecificationLoader::LoadFromXls(
                *measurements, endPreparations.value_or(std::span<const std::uint8_t>()), log,
                PipingSpecificationLoader::MeasurementsName, PipingSpecificationLoader::EndprepsName, stop);
        } else if (endPreparations) {
            loaded = PipingSpecificationLoader::LoadDefaultWithEndPreparations(
                *endPreparations, log, PipingSpecificationLoader::EndprepsName, stop);
        } else {
            loaded = PipingSpecificationLoader::LoadDefault(log);
        }
        // Tables that parse but yield no entry count as a failure too, since PipingSystem refuses
        // an empty specification. The throw is caught just below and becomes the error text.
        if (loaded.NPDs.empty()) {
            throw PipingSpecificationError(std::string(PipingSpecificationLoader::MeasurementsName) +
                                           ": no row from row 5 on has a name and a diameter");
        }
        return {std::make_shared<const PipingSpecification>(std::move(loaded)), {}};
    } catch (const std::exception& error) {
        return {nullptr, error.what()};
    }
}

bool PipingSpecificationRepository::Take(ReadResult read, std::string_view source) {
    if (read.Specification) {
        _specification = std::move(read.Specification);
        _lastError.clear();
        return true;
    }
    _lastError = std::move(read.Error);
    // A source "X" gives "Can't read the piping specification of X: ..."; without one the words
    // run straight on to the colon.
    const std::string from = source.empty() ? std::string() : " of " + std::string(source);
    _log.LogError("Can't read the piping specification" + from + ": " + _lastError +
                  "; the specification in force is kept");
    return false;
}

}  // namespace qzr::sketches::piping
