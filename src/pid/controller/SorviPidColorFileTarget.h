#pragma once

#include <memory>

#include "engine/scene/Ref.h"
#include "model/render/ColorLoader.h"

namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::pid::annotate {
class DisplayStyleLegendHandler;
}

namespace qzr::pid {

class SorviPidController;
class SorviPidRepository;

// Colour files on the P&ID sheets: each coloured element's style goes into the first state of its
// sheet, the sheets take their styles again, and the touched sheets open on request.
class SorviPidColorFileTarget final : public model::render::ISorviPidColorFileTarget {
public:
    // Neither the repository nor `elements`, the registry of every element, is kept alive by this target:
    // they go with the viewer. The touched sheets open in `viewer`, and the display styles' legend
    // `legends` lists the rules that coloured them (none: no legend is told).
    SorviPidColorFileTarget(std::weak_ptr<SorviPidRepository> repository,
                            std::weak_ptr<model::elements::MasterElementStorage> elements,
                            SorviPidController* viewer,
                            std::weak_ptr<annotate::DisplayStyleLegendHandler> legends)
        : _repository(std::move(repository)),
          _elements(std::move(elements)),
          _viewer(viewer),
          _legends(std::move(legends)) {}

    model::render::DrawingList ApplyColorResult(
        const model::render::ColorResultMap& result,
        const std::vector<shared::ColorDefinition>& definitions) override;
    void OpenDrawings(const model::render::DrawingList& drawings) override;

private:
    std::weak_ptr<SorviPidRepository> _repository;
    std::weak_ptr<model::elements::MasterElementStorage> _elements;
    engine::Ref<SorviPidController> _viewer;
    std::weak_ptr<annotate::DisplayStyleLegendHandler> _legends;
};

}  // namespace qzr::pid
