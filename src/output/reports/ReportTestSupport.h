/*
 * Lets a report run without the attribute library or a viewer: one class answers for keys, scope,
 * objects and colours, the other for searches and values, both from public fields that a test
 * fills beforehand. The value source's Search and Load are routines that write into a shared
 * result, so a test hands them to RunToEnd and reads the result afterwards. ScopeFails and Fails
 * switch on the two failure paths, an exception from the scope and values that are not delivered.
 */
#pragma once

// A report attribute configuration over a fixed list of objects, for tests of reports and their views.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "output/reports/IReportAttributeConfig.h"
#include "output/reports/ReportDefinition.h"
#include "output/reports/ReportValueSource.h"

namespace qzr::output::test {

class FixedReportAttributeConfig final : public IReportAttributeConfig {
public:
    explicit FixedReportAttributeConfig(std::vector<std::string> activeKeys = {},
                                        std::vector<model::elements::ElementIdentifier> objects = {})
        : Objects(std::move(objects)), _activeKeys(std::move(activeKeys)) {}

    const std::vector<std::string>& ActiveKeys() const override { return _activeKeys; }
    void SetActiveKeys(const std::vector<std::string>& keys) override {
        _activeKeys.assign(keys.begin(), keys.end());
    }
    const std::vector<std::string>& HiddenSourceKeys() const override { return _hiddenKeys; }
    void SetHiddenSourceKeys(std::vector<std::string> keys) override { _hiddenKeys = std::move(keys); }
    bool ConsiderHiddenKeys() const override { return _considerHiddenKeys; }
    void SetConsiderHiddenKeys(bool value) override { _considerHiddenKeys = value; }
    // The active keys keep their order, and hidden ones follow only when they are not listed yet:
    // active A, B with hidden B, C gives A, B, C. While hidden keys are not considered, the active
    // keys are returned alone.
    std::vector<std::string> AllKeysToSelect() const override {
        std::vector<std::string> keys = _activeKeys;
        if (_considerHiddenKeys) {
            for (const auto& key : _hiddenKeys) {
                if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
                    keys.push_back(key);
                }
            }
        }
        return keys;
    }
    std::vector<std::string> AvailableKeys() const override { return Available; }
    // The scope plays no part here: whatever SetScope was given, the same Objects come back, or
    // the exception when ScopeFails is set.
    std::vector<model::elements::ElementIdentifier> IncludedObjects() const override {
        if (ScopeFails) {
            throw base::ArgumentOutOfRangeError("Scope");
        }
        return Objects;
    }
    model::AttributeSource AttributeSource() const override { return model::AttributeSource::Default; }
    // An element without an entry in Colors gets a placeholder text, so a test lists just the
    // colours it checks.
    std::string GetHexColor(const model::elements::ElementIdentifier& element) const override {
        const auto found = Colors.find(element);
        return found == Colors.end() ? "<does not exist>" : found->second;
    }
    const std::shared_ptr<ReportDefinition>& Definition() const override { return _definition; }
    void SetDefinition(std::shared_ptr<ReportDefinition> definition) override {
        _definition = std::move(definition);
    }
    ReportTarget::Type Scope() const override { return _scope; }
    void SetScope(ReportTarget::Type scope) override { _scope = scope; }
    bool IncludeSketchElements() const override { return _definition && _definition->IncludeSketchElements; }
    // Changes the scope only while it is Unknown, so one set earlier stays. The definition's scope
    // comes first; without a definition, or with Unknown in it, the scope becomes Visible.
    void InitialiseScope() override {
        if (_scope == ReportTarget::Type::Unknown) {
            _scope = _definition && _definition->InitialScope != ReportTarget::Type::Unknown
                         ? _definition->InitialScope
                         : ReportTarget::Type::Visible;
        }
    }

    std::vector<std::string> Available;
    std::vector<model::elements::ElementIdentifier> Objects;
    std::map<model::elements::ElementIdentifier, std::string> Colors;
    bool ScopeFails = false;

private:
    std::vector<std::string> _activeKeys;
    std::vector<std::string> _hiddenKeys;
    bool _considerHiddenKeys = false;
    std::shared_ptr<ReportDefinition> _definition;
    ReportTarget::Type _scope = ReportTarget::Type::Unknown;
};

// Values and search hits held in memory: a query finds the elements listed for it; an unlisted query is
// invalid.
class MemoryReportValueSource final : public IReportValueSource {
public:
    bool IsQueryValid(const std::string& query, model::AttributeSource) override {
        return Hits.contains(query);
    }
    core::Routine Search(std::string query, model::AttributeSource,
                         std::shared_ptr<std::vector<model::elements::ElementIdentifier>> found) override {
        // Throws std::out_of_range for a query that Hits does not list, so IsQueryValid has to be
        // asked first. A query listed with no elements is valid and adds nothing.
        const auto& hits = Hits.at(query);
        found->insert(found->end(), hits.begin(), hits.end());
        co_return;
    }
    core::Routine Load(std::vector<std::string> keys, model::AttributeSource, bool,
                       std::shared_ptr<std::optional<attributes::FilteredAttributes>> values) override {
        // Recorded before the failure check, so a test can see which keys were asked for even when
        // Fails is set.
        LoadedKeys = keys;
        if (Fails) {
            // Leaves `values` as it was, which is none for a fresh result; this differs from a
            // load that matches nothing, which delivers an empty map.
            co_return;
        }
        // Gives up control once before delivering, so a caller that reads `values` without running
        // the routine to its end finds nothing in it.
        co_yield nullptr;
        attributes::FilteredAttributes result;
        for (const auto& [element, attributes] : Values) {
            for (const auto& key : keys) {
                if (const auto found = attributes.find(key); found != attributes.end()) {
                    // The element's entry is created by its first matching key, so elements with
                    // none of the keys are absent from the result: for key A, an element that has
                    // only B does not appear.
                    result[element][key] = found->second;
                }
            }
        }
        *values = std::move(result);
    }
    std::vector<std::shared_ptr<attributes::ICustomAttribute>> CustomAttributes(
        model::AttributeSource) override {
        return Custom;
    }

    attributes::FilteredAttributes Values;
    std::map<std::string, std::vector<model::elements::ElementIdentifier>> Hits;
    std::vector<std::shared_ptr<attributes::ICustomAttribute>> Custom;
    std::vector<std::string> LoadedKeys;
    bool Fails = false;
};

// Runs a routine to its end, one step after the other.
inline void RunToEnd(core::Routine routine) {
    while (routine.Step()) {
    }
}

}  // namespace qzr::output::test
