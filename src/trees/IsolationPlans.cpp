/*
 * Keeps a plan's name, identity and version and translates them to and from a container. Saving
 * goes from the plan through its persistence record to the container, which holds the three values
 * both as metadata and as JSON content. Reading checks the metadata before it fills a record.
 */
#include "trees/IsolationPlans.h"

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/text/Format.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::trees {

using ordered_json = core::OrderedJson;

Base::Base(std::string name)
    : _name(std::move(name)), _identifier(core::Guid::NewGuid()), _version(core::Guid::NewGuid()) {}

Base::Base(std::string name, const core::Guid& identifier, const core::Guid& version)
    : _name(std::move(name)), _identifier(identifier), _version(version) {}

void Base::SetName(const std::string& name) {
    if (name == _name) {
        return;
    }
    _name = name;
    // The version is renewed before the announcement, so a listener that asks for it already gets
    // the new one.
    UpdateVersion();
    OnNameChanged.Invoke(_name);
}

void Base::UpdateVersion() {
    _version = core::Guid::NewGuid();
}

PersistenceIsolationPlan IsolationPlan::ToPersistence() const {
    // The values are matched by position to the record's fields, version before identifier. The
    // Base constructor takes the two the other way round, and as both are Guids a swap would still
    // compile.
    return PersistenceIsolationPlan{Name(), Version(), Identifier()};
}

std::shared_ptr<shared::SerializationContainer> PersistenceIsolationPlan::ToContainer() const {
    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    info.Name = Name;
    info.MajorVersion = FileVersionMajor;
    info.MinorVersion = FileVersionMinor;
    info.FeatureType = shared::FeatureTypes::IsolationPlan;
    info.Identifier = Identifier;
    info.VersionIdentifier = Version;
    container->Info = info;
    ordered_json content = ordered_json::object();
    content["Name"] = Name;
    content["Version"] = Version.ToString();
    content["Identifier"] = Identifier.ToString();
    container->Content = content.dump(2);
    return container;
}

PersistenceIsolationPlan PersistenceIsolationPlan::Parse(const shared::SerializationContainer* container) {
    // The null test must stand first, since the second operand dereferences the pointer. A
    // container without metadata counts as none.
    if (container == nullptr || !container->Info) {
        throw base::ArgumentNullError("container");
    }
    const shared::Metadata& info = *container->Info;
    if (info.FeatureType != shared::FeatureTypes::IsolationPlan) {
        throw base::ArgumentError(
            core::Format("Wrong feature type: {0}", shared::ToString(info.FeatureType)));
    }
    // Only the major number decides: 1.7 is read, while 2.0 is refused with "Unsupported version:
    // 2.0".
    if (info.MajorVersion != FileVersionMajor) {
        throw base::ArgumentError(
            core::Format("Unsupported version: {0}.{1}", info.MajorVersion, info.MinorVersion));
    }
    PersistenceIsolationPlan plan;
    // The content is read for what the metadata does not say; the metadata wins.
    const ordered_json content = ordered_json::parse(container->Content.value_or("{}"), nullptr, false);
    // Parsing is told not to throw, so malformed content gives a value that is not an object and
    // is skipped; the plan is then still filled from the metadata.
    if (content.is_object()) {
        if (const auto it = content.find("Name"); it != content.end() && it->is_string()) {
            plan.Name = it->get<std::string>();
        }
    }
    plan.Name = info.Name;
    plan.Version = info.VersionIdentifier;
    plan.Identifier = info.Identifier;
    return plan;
}

}  // namespace qzr::trees
