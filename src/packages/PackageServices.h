#pragma once

// What a package's evaluation reads of the program: the loaded model's objects, its background colours,
// which highlight what a package found, and the executor its attribute searches run on. Each getter
// answers null while there is none.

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

namespace qzr::packages {

struct PackageServices {
    std::function<model::elements::MasterElementStorage*()> Elements;
    std::function<model::render::BackgroundColorController*()> Background;
    std::function<core::ExecutionController*()> Executor;
};

}  // namespace qzr::packages
