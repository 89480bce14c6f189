#include "interaction/clipping/ClippingServices.h"

#include <utility>

#include "core/state/GuiStateHandler.h"

namespace qzr::interaction::clipping {

void ClippingServices::Publish(core::ConfigKey key, core::Value value) const {
    if (core::GuiStateHandler* store = GuiState ? GuiState() : nullptr) {
        store->Set(key, std::move(value));
    }
}

}  // namespace qzr::interaction::clipping
