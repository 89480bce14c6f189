#pragma once

// The factory of the older record of model objects kept in a sketch as OBJ text: the objects' OBJ and
// MTL texts are asked of the model (one object named "Dummy"), kept as the item's lines, and the OBJ text
// becomes the item's meshes. Sketch files read replace such records by imported items, so only records
// made otherwise come here.

#include <string_view>

#include "sketches/factories/CustomObjFactory.h"

namespace qzr::sketches::factories {

class Converted3DElementFactory final : public CustomObjFactory {
public:
    using CustomObjFactory::CustomObjFactory;
    std::string_view ClassName() const override { return "Converted3DElementFactory"; }

protected:
    // Starts the conversion of the record's model objects; the item has its meshes frames later, or
    // none when the model gives no text for them.
    void InitializeRenderInformation(items::SketchItem& item, const ISketchItemDescriptor& descriptor) override;
};

}  // namespace qzr::sketches::factories
