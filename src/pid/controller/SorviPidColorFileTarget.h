#pragma once

#include <memory>

#include "model/render/ColorLoader.h"

namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::pid {

class SorviPidRepository;

// Colour files on the P&ID sheets: each coloured element's style goes into the first state of its
// sheet, the sheets take their styles again, and the touched sheets open on request.
class SorviPidColorFileTarget final : public model::render::ISorviPidColorFileTarget {
public:
    // Neither the repository nor `elements`, the registry of every element, is kept alive by this target:
    // they go with the viewer.
    SorviPidColorFileTarget(std::weak_ptr<SorviPidRepository> repository,
                            std::weak_ptr<model::elements::MasterElementStorage> elements)
        : _repository(std::move(repository)), _elements(std::move(elements)) {}

    model::render::DrawingList ApplyColorResult(
        const model::render::ColorResultMap& result,
        const std::vector<shared::ColorDefinition>& definitions) override;
    void OpenDrawings(const model::render::DrawingList& drawings) override;

private:
    std::weak_ptr<SorviPidRepository> _repository;
    std::weak_ptr<model::elements::MasterElementStorage> _elements;
};

}  // namespace qzr::pid
