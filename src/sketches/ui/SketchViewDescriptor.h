#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "model/ids/ElementIdentifier.h"
#include "sketches/descriptors/SketchDescriptors.h"

namespace qzr::sketches {

// The saved form of one entry of a sketch's history: the item's record.
using SketchState = descriptors::BaseDescriptor;

// The model objects a sketch hides, as its history keeps them under the empty identifier; never written to
// sketch files, and it builds no item.
class SketchViewDescriptor final : public descriptors::BaseDescriptor {
public:
    explicit SketchViewDescriptor(std::vector<model::elements::ElementIdentifier> hidden)
        : HiddenObjects(std::move(hidden)) {}
    std::vector<model::elements::ElementIdentifier> HiddenObjects;

    std::shared_ptr<descriptors::BaseDescriptor> Copy() const override {
        return std::make_shared<SketchViewDescriptor>(*this);
    }
    void WriteJson(core::OrderedJson& /*out*/,
                   const core::JsonSerializerSettings& /*settings*/) const override {}
    items::SketchItem* CreateSketchItem(descriptors::ISketchItemCreator& /*creator*/) const override {
        return nullptr;
    }
};

}  // namespace qzr::sketches
