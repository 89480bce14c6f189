// Converting a selection of 10 000 model objects into sketch pipes: 100 rows of 80 straight pipes and 20
// equal tees (pipe, tee, four pipes, tee, ...), each tee's branch left open, so every stage runs: the
// analysis of each object's shapes, the pipe check against the pipe size table's sizes, the tee detector, the
// fittings joined to the pipe ends they touch, the stub pipes at the open branches, and the creation of
// the nodes, sections and runs in a fresh piping system with its validator. The analysis and detection
// alone, on the same shapes, is printed beside it. Medians in ms.

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "MedianTime.h"
#include "core/logging/IDebugLogger.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "sketches/piping/PipingSpecificationRepository.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/sketchrouting/PipeConversion.h"

namespace {

using namespace qzr::sketches;
using qzr::math::Vector3D;
using qzr::model::elements::ElementIdentifier;
using qzr::model::elements::ElementSource;
using Shapes = std::vector<std::shared_ptr<const qzr::math::ShapeDefinition>>;

constexpr int kRows = 100;
constexpr int kObjectsPerRow = 100;
constexpr int kRuns = 5;

std::shared_ptr<const piping::PipingSpecification> Specification() {
    static const piping::PipingSpecificationRepository repository(qzr::core::Logger());
    return repository.Specification();
}

std::shared_ptr<const qzr::math::ShapeDefinition> Cylinder(const Vector3D& from, const Vector3D& to,
                                                           double diameter) {
    const Vector3D d = to - from;
    const double length = d.Magnitude();
    return std::make_shared<qzr::math::CylinderShapeDefinition>(
        0, diameter, length, Vector3D(0.0, -std::asin(d.Z / length), std::atan2(d.Y, d.X)), from);
}

}  // namespace

int main() {
    const float diameter = Specification()->NPDs[Specification()->NPDs.size() / 2].Diameter;
    std::map<int, Shapes> objects;
    std::vector<ElementIdentifier> selection;
    for (int row = 0; row < kRows; ++row) {
        double x = 0.0;
        const double y = row * 2.0;
        for (int i = 0; i < kObjectsPerRow; ++i) {
            const int id = static_cast<int>(objects.size()) + 1;
            if (i % 5 == 1) {
                objects[id] = {Cylinder({x, y, 0}, {x + 0.4, y, 0}, diameter),
                               Cylinder({x + 0.2, y, 0}, {x + 0.2, y + 0.3, 0}, diameter)};
                x += 0.4;
            } else {
                objects[id] = {Cylinder({x, y, 0}, {x + 1.0, y, 0}, diameter)};
                x += 1.0;
            }
            selection.push_back({id, ElementSource::ThreeD});
        }
    }
    const auto shapes = [&](const ElementIdentifier& id) -> std::optional<Shapes> {
        const auto found = objects.find(id.Id());
        return found != objects.end() ? std::optional<Shapes>(found->second) : std::nullopt;
    };

    std::unique_ptr<piping::PipingSystem> piping;
    std::size_t sections = 0;
    std::size_t converted = 0;
    const double total = qzr::benchsupport::MedianMicroseconds(
        [&] { piping = std::make_unique<piping::PipingSystem>(Specification(), diameter); },
        [&] {
            sketchrouting::Selection2PipesConverter converter(*piping, shapes);
            converted = converter.Convert(selection, {}).second.size();
            sections = piping->Pipes().Sections().size();
        },
        kRuns);
    std::size_t detected = 0;
    const double analysis = qzr::benchsupport::MedianMicroseconds(
        [&] { piping = std::make_unique<piping::PipingSystem>(Specification(), diameter); },
        [&] {
            sketchrouting::Selection2PipesConverter converter(*piping, shapes);
            detected = 0;
            for (const ElementIdentifier& id : selection) {
                auto info = converter.AnalyzePrimitives(id);
                if (info && (converter.CheckForPipe(*info, nullptr) || converter.DetectNode(*info))) {
                    ++detected;
                }
            }
        },
        kRuns);
    std::printf("selection to pipes, %zu model objects (%zu converted, %zu sections): %.1f ms\n",
                selection.size(), converted, sections, total / 1000.0);
    std::printf("analysis and detection alone, same objects (%zu recognised): %.1f ms\n", detected,
                analysis / 1000.0);
    return converted == selection.size() ? 0 : 1;
}
