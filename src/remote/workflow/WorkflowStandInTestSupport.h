#pragma once

// The tests' workflow server: the loopback stand-in WorkflowStandIn.py beside this file, started on its
// own port; the constructor returns once it listens. Every request it got is in its record file.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/json/OrderedJson.h"
#include "testing/core/ReadyProcess.h"
#include "testing/core/TempFolder.h"

namespace qzr::remote::workflow::testing {

class WorkflowServer {
public:
    explicit WorkflowServer(std::vector<std::string> extra = {}) {
        _record = (_folder.Path() / "record.jsonl").string();
        std::vector<std::string> arguments{"/usr/bin/python3",
                                           std::string(QZR_SOURCE_DIR) + "/src/remote/workflow/WorkflowStandIn.py",
                                           _record};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        _process = std::make_unique<qzr::testing::ReadyProcess>(arguments);
        const auto ports = _process->Ports();
        _port = ports.empty() ? 0 : ports[0];
    }
    bool Running() const { return _port > 0; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port); }
    std::vector<core::OrderedJson> Requests() const {
        std::vector<core::OrderedJson> lines;
        std::ifstream in(_record);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(core::OrderedJson::parse(line));
        }
        return lines;
    }
    // The last request to `path` with `method`; null when there was none.
    core::OrderedJson Last(const std::string& method, const std::string& path) const {
        core::OrderedJson found;
        for (auto& request : Requests()) {
            if (request["method"] == method && request["path"] == path) {
                found = request;
            }
        }
        return found;
    }

private:
    qzr::testing::TempFolder _folder{"qzr-workflow-"};
    std::string _record;
    std::unique_ptr<qzr::testing::ReadyProcess> _process;
    int _port = 0;
};

}  // namespace qzr::remote::workflow::testing
