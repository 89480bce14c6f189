#include "interaction/clipping/HiddenPartsWalk.h"

#include "core/jobs/AsyncJob.h"
#include "model/elements/ElementStorage.h"

namespace qzr::interaction::clipping {

HiddenPartsWalk::HiddenPartsWalk() = default;

HiddenPartsWalk::~HiddenPartsWalk() {
    _jobs.StopAndWait();
}

void HiddenPartsWalk::Start(std::shared_ptr<model::elements::ElementStorage> store, Hidden hidden) {
    _result = std::make_shared<model::meshes::ClippedPartSet::Parts>();
    _walk = _jobs.Start([store = std::move(store), hidden = std::move(hidden), result = _result] {
        for (const auto properties : store->AllElementProperties()) {
            const std::int32_t parts = properties.PartsCount();
            for (std::int32_t part = 0; part < parts; ++part) {
                if (hidden(properties.GetPartBounds(part))) {
                    result->emplace(properties.Id(), part);
                }
            }
        }
    });
}

bool HiddenPartsWalk::Apply(model::meshes::ClippedPartSet& target) {
    if (!_walk || !_walk->IsDone()) {
        return false;
    }
    _walk.reset();
    target.Assign(std::move(*_result));
    _result.reset();
    return true;
}

void HiddenPartsWalk::Wait() const {
    if (_walk) {
        _walk->WaitUntilDone();
    }
}

void HiddenPartsWalk::Drop() {
    _walk.reset();
    _result.reset();
}

bool HiddenPartsWalk::Running() const {
    return _walk != nullptr;
}

}  // namespace qzr::interaction::clipping
