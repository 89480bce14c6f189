#pragma once

// What a package's evaluation reads of the program: the loaded model's objects, its background colours,
// which highlight what a package found, and the executor its attribute searches run on; and the user
// object tree a package object is edited in. Each getter answers null while there is none (an unset one
// too).

#include <functional>

namespace qzr::core {
class ExecutionController;
}
namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::model::render {
class BackgroundColorController;
}
namespace qzr::trees {
class TreeManager;
}

namespace qzr::packages {

struct PackageServices {
    std::function<model::elements::MasterElementStorage*()> Elements;
    std::function<model::render::BackgroundColorController*()> Background;
    std::function<core::ExecutionController*()> Executor;
    std::function<trees::TreeManager*()> ObjectTree;
};

}  // namespace qzr::packages
