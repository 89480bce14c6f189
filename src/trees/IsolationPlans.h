#pragma once

// The isolation plans kept on the isolation-plan server, as the object tree sees them: the plan record
// (name, identity and version), its saved form and container (feature type IsolationPlan, version 1.0),
// and the one service that uploads plans. The service that keeps the plans registers itself under
// IIsolationPlanManager; until it does, changed isolation plans are handled like any other change of the
// tree and saving a plan reports that it cannot be uploaded.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/ids/Guid.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"

namespace qzr::shared {
class SerializationContainer;
}

namespace qzr::trees {

class ZidIraduIsolationPlanObject;

// How an upload of the changed plans went: how many uploads began and ended, and whether any failed.
struct UploadReport {
    int Started = 0;
    int Done = 0;
    bool HasError = false;
};

// Name, identity and version of a plan; the version is renewed by every change of the name.
class Base {
public:
    // A fresh identity and version.
    explicit Base(std::string name);
    Base(std::string name, const core::Guid& identifier, const core::Guid& version);
    virtual ~Base() = default;

    const std::string& Name() const { return _name; }
    // A name equal to the current one changes nothing; another is stored, renews the version and is
    // announced through OnNameChanged.
    void SetName(const std::string& name);
    const core::Guid& Identifier() const { return _identifier; }
    const core::Guid& Version() const { return _version; }
    void UpdateVersion();

    core::Event<const std::string&> OnNameChanged;

private:
    std::string _name;
    core::Guid _identifier;
    core::Guid _version;
};

struct PersistenceIsolationPlan;

class IsolationPlan : public Base {
public:
    using Base::Base;
    PersistenceIsolationPlan ToPersistence() const;
};

// The saved form of a plan: the content of its container.
struct PersistenceIsolationPlan {
    static constexpr std::int32_t FileVersionMajor = 1;
    static constexpr std::int32_t FileVersionMinor = 0;

    std::string Name;
    core::Guid Version;
    core::Guid Identifier;

    // Metadata with the plan's name, identity and version, feature type IsolationPlan, version 1.0; the
    // content {"Name", "Version", "Identifier"} indented; no files.
    std::shared_ptr<shared::SerializationContainer> ToContainer() const;
    // "Wrong feature type: {0}" and "Unsupported version: {0}.{1}" (base::ArgumentError) for containers of
    // another kind or major version, base::ArgumentNullError without one; the metadata's name, identity and
    // version win over the content's. Any minor version is read.
    static PersistenceIsolationPlan Parse(const shared::SerializationContainer* container);
};

class IIsolationPlanManager {
public:
    virtual ~IIsolationPlanManager() = default;
    // Uploads every changed plan, one step per frame, and calls `finished` with the report at its end.
    virtual core::Routine SaveAllOutstanding(std::function<void(const UploadReport&)> finished) = 0;
    // Writes the plan with everything below it into one container and uploads it under the plan's
    // server identifier; `done` hears of the end in every case, `error` of a failure. Both may be empty.
    virtual void StartSaveOnServer(const std::shared_ptr<ZidIraduIsolationPlanObject>& plan,
                                   std::function<void()> done, std::function<void()> error) = 0;
};

}  // namespace qzr::trees
