#pragma once

// A plain container, a log that keeps its warnings, and a straight route built along the x axis.

#include <memory>
#include <string>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "sketches/routing/RoutingContainer.h"

namespace qzr::sketches::routing::testing {

class KeptLog final : public core::IDebugLogger {
public:
    void Write(core::LogLevel level, std::string_view text) override {
        if (level == core::LogLevel::Warning) {
            Warnings.emplace_back(text);
        }
    }
    std::vector<std::string> Warnings;
};

// Installs a kept log for the test's life.
class ScopedKeptLog {
public:
    ScopedKeptLog() : _log(std::make_shared<KeptLog>()), _previous(core::SetLogger(_log)) {}
    ~ScopedKeptLog() { core::SetLogger(_previous); }
    KeptLog& operator*() const { return *_log; }
    KeptLog* operator->() const { return _log.get(); }

private:
    std::shared_ptr<KeptLog> _log;
    std::shared_ptr<core::IDebugLogger> _previous;
};

inline std::unique_ptr<RoutingContainer> PlainContainer() {
    return std::make_unique<RoutingContainer>(std::make_unique<RoutingContainerStrategy>());
}

// count nodes one metre apart on the x axis, joined in order.
inline std::vector<RoutingNode*> StraightRoute(RoutingContainer& container, int count, float y = 0.0F) {
    std::vector<RoutingNode*> nodes;
    for (int i = 0; i < count; ++i) {
        nodes.push_back(container.CreateNode(math::types::Vector3(static_cast<float>(i), y, 0.0F)).get());
        if (i > 0) {
            container.CreateSection(nodes[i - 1], nodes[i]);
        }
    }
    return nodes;
}

}  // namespace qzr::sketches::routing::testing
