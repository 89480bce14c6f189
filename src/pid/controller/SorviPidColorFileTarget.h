#pragma once

#include <memory>

#include "model/render/ColorLoader.h"

namespace qzr::pid {

class SorviPidRepository;

// Colour files on the P&ID sheets: each coloured element's style goes into the first state of its
// sheet, the sheets take their styles again, and the touched sheets open on request.
class SorviPidColorFileTarget final : public model::render::ISorviPidColorFileTarget {
public:
    // The repository is not kept alive by this target: it goes with the viewer.
    explicit SorviPidColorFileTarget(std::weak_ptr<SorviPidRepository> repository)
        : _repository(std::move(repository)) {}

    model::render::DrawingList ApplyColorResult(
        const model::render::ColorResultMap& result,
        const std::vector<shared::ColorDefinition>& definitions) override;
    void OpenDrawings(const model::render::DrawingList& drawings) override;

private:
    std::weak_ptr<SorviPidRepository> _repository;
};

}  // namespace qzr::pid
