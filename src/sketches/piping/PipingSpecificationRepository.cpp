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
    if (!measurements && !endPreparations) {
        Reset();
        return true;
    }
    try {
        PipingSpecification loaded;
        if (measurements) {
            loaded = PipingSpecificationLoader::LoadFromXls(
                *measurements, endPreparations.value_or(std::span<const std::uint8_t>()), _log);
        } else {
            loaded = PipingSpecificationLoader::LoadDefaultWithEndPreparations(*endPreparations, _log);
        }
        if (loaded.NPDs.empty()) {
            throw PipingSpecificationError(std::string(PipingSpecificationLoader::MeasurementsName) +
                                           ": no row from row 5 on has a name and a diameter");
        }
        _specification = std::make_shared<const PipingSpecification>(std::move(loaded));
        _lastError.clear();
        return true;
    } catch (const std::exception& error) {
        _lastError = error.what();
        _log.LogError("Can't read the piping specification: " + _lastError +
                      "; the specification in force is kept");
        return false;
    }
}

}  // namespace qzr::sketches::piping
