#pragma once

// Maps each parametric shape definition to the design file elements that stand for it.

#include <cstdint>
#include <memory>

#include "base/Generator.h"
#include "math/shapes/ShapeDefinition.h"
#include "output/dgn/DgnElements.h"
#include "output/dgn/PrimitivesFactory.h"

namespace qzr::output::dgn {

using ElementSequence = base::Generator<std::unique_ptr<DispElementBase>>;

class IShapeGenerator {
public:
    virtual ~IShapeGenerator() = default;
    // The shape's elements, each with the shape's linkage and `colorIndex`, made as the caller asks for
    // them. The shape must outlive the sequence.
    virtual ElementSequence CreateShape(const PrimitivesFactory& factory, std::uint8_t colorIndex,
                                        const ExtendedShapeDefinition& shape) const = 0;
};

// The registry: one stateless generator per supported shape type; other types give no elements.
class ShapeGenerator : public IShapeGenerator {
public:
    ElementSequence CreateShape(const PrimitivesFactory& factory, std::uint8_t colorIndex,
                                const ExtendedShapeDefinition& shape) const override;
    virtual const IShapeGenerator* GetGenerator(const math::ShapeDefinition& shape) const;
};

// Levels 1 to 63 are kept, any other becomes 1.
void SetLevel(ElementBase& element, int level);

}  // namespace qzr::output::dgn
