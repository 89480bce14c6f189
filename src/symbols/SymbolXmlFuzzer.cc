// libFuzzer target for a symbol's node XML: loading it (as it stands and through the upgrade of old
// files), evaluating its formulas and rendering its geometry must end in a tree, shapes or an error text
// of ours, in bounded time and depth. With QZR_FUZZ_SEEDS=<folder> the target first writes its seed files
// there: the node templates the editor pastes, a small symbol of each kind of node, and small forms of
// the symbols that once overflowed the stack or multiplied their loops.

#include <cstdint>
#include <string>

#include "base/Errors.h"
#include "math/algebra/Matrix4D.h"
#include "math/symbols/Base.h"
#include "symbols/HostileSymbols.h"
#include "symbols/Resources.h"
#include "symbols/Symbol.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace Hostile = qzr::symbols::HostileSymbols;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qzr::testing::DropLogLines();
    qzr::math::Base::ShapeNamesInit();
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        for (const char* name : {"Box", "Cylinder", "Union", "ForLoop", "PolygonObject", "Project"}) {
            if (const auto xml = qzr::symbols::Resources::Get(name)) {
                qzr::testing::WriteSeed(*folder, std::string("template-") + name + ".xml", *xml);
            }
        }
        qzr::testing::WriteSeed(*folder, "nested-unions.xml", Hostile::NestedUnions(20));
        qzr::testing::WriteSeed(*folder, "nested-groups.xml", Hostile::NestedGroups(40));
        qzr::testing::WriteSeed(*folder, "reference-chain.xml", Hostile::ReferenceChain(30));
        qzr::testing::WriteSeed(*folder, "expansion-cycle.xml", Hostile::ExpansionCycle());
        qzr::testing::WriteSeed(*folder, "nested-loops.xml", Hostile::NestedLoops(5));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    for (const bool upgrade : {false, true}) {
        try {
            qzr::symbols::Symbol symbol;
            // Loops may make thousands of shapes; a smaller limit keeps each input quick to run.
            symbol.RenderedShapeLimit = 2000;
            symbol.LoadXml(xml, upgrade);
            if (auto* project = symbol.GetNode("Project")) {
                symbol.CheckChildNodes(*project, false);
            }
            (void)symbol.RenderShapes("Project.Symbol.Geometry", qzr::math::Matrix4D::Identity, "0");
        } catch (const qzr::base::Error&) {
        }
    }
    return 0;
}
