// An object query over many objects through the command API: a client's JSON message asks for the
// identifiers (GetObjects) or the bounding boxes (GetObjectsBoundingBox) of every object a condition
// finds, the controller's executor runs it frame by frame, and the result is written out as the TCP
// connection writes it (the JSON text). The viewer finds the objects at once and knows their identifiers
// and bounds; what is measured is the command's own work and its result.
//
// Baseline: the same result documents built straight from the same identifiers and bounds (each box
// by the same helper) and written out, without the command's path.
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FixedGeometryTranslation.h"
#include "QuietLogger.h"
#include "api/commands/ApiResult.h"
#include "api/controller/ApiController.h"
#include "api/controller/ObjectQueryCommands.h"
#include "api/controller/ViewerStub.h"
#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "math/conversions/CoordinateConversions.h"

namespace {

using namespace qzr;
using model::elements::ElementIdentifier;
using model::elements::ElementSource;

// A model of `count` objects, each with its identifier and a box of its own.
class PlantViewer final : public api::ViewerStub {
public:
    explicit PlantViewer(std::size_t count) {
        for (std::size_t index = 0; index < count; ++index) {
            Found.emplace_back(static_cast<std::int32_t>(index), ElementSource::ThreeD);
            Guids.push_back(core::Guid::FromHalves(index * 2654435761ULL + 1, index));
            const float x = static_cast<float>(index % 1000);
            const float z = static_cast<float>(index / 1000);
            Boxes.emplace_back(math::types::Vector3(x, 1.0F, z), math::types::Vector3(0.5F, 1.0F, 0.25F));
        }
    }
    std::vector<core::Guid> Uids(const std::vector<ElementIdentifier>& elements) const override {
        std::vector<core::Guid> uids;
        uids.reserve(elements.size());
        for (const ElementIdentifier& id : elements) {
            uids.push_back(Guids[static_cast<std::size_t>(id.Id())]);
        }
        return uids;
    }
    std::vector<math::types::Bounds> BoundsOf(const std::vector<ElementIdentifier>& elements) const override {
        std::vector<math::types::Bounds> bounds;
        bounds.reserve(elements.size());
        for (const ElementIdentifier& id : elements) {
            bounds.push_back(Boxes[static_cast<std::size_t>(id.Id())]);
        }
        return bounds;
    }

    std::vector<core::Guid> Guids;
    std::vector<math::types::Bounds> Boxes;
};

// Writes the result as the connection does, and keeps its size.
class WritingHandler final : public api::ICallbackHandler {
public:
    bool ResultCallback(api::ErrorType type, const std::optional<std::string>& message,
                        std::int64_t requestId, const core::OrderedJson* data, bool) override {
        Written = api::ApiCommandDataHelper::BuildJsonResult(type, message, requestId, data);
        Done = true;
        return true;
    }
    std::string Written;
    bool Done = false;
};

struct Setup {
    explicit Setup(std::size_t count) : viewer(count) {
        core::SetLogger(std::make_shared<bench::QuietLogger>());
        math::Extensions::SetGeometryTranslationProvider(translation);
        controller.Start();
    }
    std::shared_ptr<bench::FixedGeometryTranslation> translation =
        std::make_shared<bench::FixedGeometryTranslation>(math::Vector3D(100, 5, -40));
    core::ExecutionController jobs;
    PlantViewer viewer;
    api::ApiController controller{viewer};
};

void Query(benchmark::State& state, const std::string& command) {
    Setup setup(static_cast<std::size_t>(state.range(0)));
    const std::string request =
        R"({"Command":")" + command + R"(","Condition":"Type=Vessel","RequestId":3,"CommandParameters":[]})";
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto handler = std::make_shared<WritingHandler>();
        setup.controller.ExecuteCommandFromWebClient(request, handler);
        while (!handler->Done) {
            setup.jobs.Step();
            setup.jobs.EndOfFrame();
        }
        bytes = handler->Written.size();
        benchmark::DoNotOptimize(handler->Written.data());
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
    state.counters["result_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ApiGetObjects(benchmark::State& state) {
    Query(state, "GetObjects");
}
BENCHMARK(BM_ApiGetObjects)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ApiGetObjectsBoundingBox(benchmark::State& state) {
    Query(state, "GetObjectsBoundingBox");
}
BENCHMARK(BM_ApiGetObjectsBoundingBox)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same documents straight from the same identifiers and bounds.
void Baseline(benchmark::State& state, bool boxes) {
    // Held while the provider is in use: the conversions keep only a weak reference.
    const auto translation = std::make_shared<bench::FixedGeometryTranslation>(math::Vector3D(100, 5, -40));
    math::Extensions::SetGeometryTranslationProvider(translation);
    const PlantViewer viewer(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        core::OrderedJson data = core::OrderedJson::object();
        if (boxes) {
            core::OrderedJson objects = core::OrderedJson::object();
            for (std::size_t index = 0; index < viewer.Guids.size(); ++index) {
                objects[viewer.Guids[index].ToString()] =
                    api::ObjectQueryCommands::BoundingBox(viewer.Boxes[index]);
            }
            data["ObjectsBoundingBox"] = std::move(objects);
        } else {
            core::OrderedJson list = core::OrderedJson::array();
            for (const core::Guid& uid : viewer.Guids) {
                list.push_back(uid.ToString());
            }
            data["Objects"] = std::move(list);
        }
        const std::string written =
            api::ApiCommandDataHelper::BuildJsonResult(api::ErrorType::Success, "OK", 3, &data);
        bytes = written.size();
        benchmark::DoNotOptimize(written.data());
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
    state.counters["result_MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_BaselineObjectsDocument(benchmark::State& state) {
    Baseline(state, false);
}
BENCHMARK(BM_BaselineObjectsDocument)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BaselineBoundingBoxDocument(benchmark::State& state) {
    Baseline(state, true);
}
BENCHMARK(BM_BaselineBoundingBoxDocument)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
