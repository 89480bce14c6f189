#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/keys_and_sets/AttributeJob.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/CustomAttributeSet.h"
#include "core/jobs/AsyncJob.h"
#include "model/files/AttributeSetRepresentationDeserializer.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IFileDownloader.h"
#include "shared/collections/StringComparer.h"

namespace qzr::attributes {

using SetCallback = std::function<void(std::shared_ptr<IAttributeSet>)>;
// Values asked for (any letter case); a missing value is the text "NULL".
using AttributeValueFilter = std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual>;

// A value filter's texts as 16 bits of their hash in an open table small enough to stay in a core's
// cache: a value outside the filter is mostly turned away by one look into it, without reaching the
// filter's own nodes, which decide for the rest.
class AttributeValueFilterTable {
public:
    explicit AttributeValueFilterTable(const AttributeValueFilter& values);
    bool Contains(std::string_view value) const;

private:
    // The slot from the hash's low bits, the kept mark from its high ones (never 0, which marks a
    // free slot).
    static std::uint16_t Mark(std::size_t hash) {
        const auto mark = static_cast<std::uint16_t>(hash >> 48);
        return mark == 0 ? 1 : mark;
    }

    const AttributeValueFilter& _values;
    std::vector<std::uint16_t> _slots;
};

// Passes on only the calls for one attribute name (any letter case).
class AttributeSetNameFilter final : public model::IDeserializeHandler {
public:
    // With `values` only those values pass (the filter must outlive this one).
    AttributeSetNameFilter(std::string attributeName, model::IDeserializeHandler& target,
                           const AttributeValueFilter* values = nullptr)
        : _target(target), _attributeName(std::move(attributeName)) {
        if (values != nullptr) {
            _values.emplace(*values);
        }
    }
    bool IsAttributeNameRequested(const std::string* name) override;
    bool IsAttributeValueRequested(const std::string* name, const std::string* value) override {
        if (_values && !_values->Contains(value != nullptr ? std::string_view(*value) : "NULL")) {
            return false;
        }
        return _target.IsAttributeValueRequested(name, value);
    }
    void HandleAttributeValue(const std::string* name, const std::string* value,
                              const std::vector<ElementIdentifier>& elements) override {
        _target.HandleAttributeValue(name, value, elements);
    }
    void HandleAttributeSetFinished(const std::string* name) override {
        _target.HandleAttributeSetFinished(name);
    }
    void HandleDeserializeFinished() override { _target.HandleDeserializeFinished(); }
    // With a value filter few of the entries pass: the count says nothing of what arrives.
    void HandleAttributeValueCount(const std::string* name, std::size_t count) override {
        if (!_values) {
            _target.HandleAttributeValueCount(name, count);
        }
    }
    bool MayRequestValue(const std::string* name, const std::string_view* value) const override {
        if (_values && !_values->Contains(value != nullptr ? *value : std::string_view("NULL"))) {
            return false;
        }
        return _target.MayRequestValue(name, value);
    }
    // With a value filter the values are asked for one by one.
    model::IValueBatchReceiver* ValueBatches(const std::string* name) override {
        return _values ? nullptr : _target.ValueBatches(name);
    }

private:
    model::IDeserializeHandler& _target;
    std::string _attributeName;
    std::optional<AttributeValueFilterTable> _values;
};

// Collects whole attribute sets from the stream and passes every call on.
class AttributeSetBuilder final : public model::IDeserializeHandler {
public:
    // Values compared ignoring case (each stored once in the file) unless the package is of data model 5
    // or older, whose values that differ in case only are merged here.
    AttributeSetBuilder(model::IDeserializeHandler& target, bool caseInsensitiveAttributeValues);
    explicit AttributeSetBuilder(model::IDeserializeHandler& target);

    bool IsAttributeNameRequested(const std::string* name) override;
    bool IsAttributeValueRequested(const std::string* name, const std::string* value) override {
        return _target.IsAttributeValueRequested(name, value);
    }
    void HandleAttributeValue(const std::string* name, const std::string* value,
                              const std::vector<ElementIdentifier>& elements) override;
    void HandleAttributeSetFinished(const std::string* name) override;
    void HandleDeserializeFinished() override { _target.HandleDeserializeFinished(); }
    void HandleAttributeValueCount(const std::string* name, std::size_t count) override;
    bool MayRequestValue(const std::string* name, const std::string_view* value) const override {
        return _target.MayRequestValue(name, value);
    }

    core::OrderedMap<std::string, std::shared_ptr<AttributeSet>, shared::IgnoreCaseHash,
                     shared::IgnoreCaseEqual>
        AttributeSets;

private:
    // The set being read: its values are appended as they come and indexed together once it has all.
    std::unique_ptr<AttributeValueDictionary> _values;
    model::IDeserializeHandler& _target;
    bool _caseInsensitiveAttributeValues;
};

class DummyHandler final : public model::IDeserializeHandler {
public:
    explicit DummyHandler(bool acceptAllValues) : _acceptAllValues(acceptAllValues) {}
    bool IsAttributeNameRequested(const std::string*) override { return _acceptAllValues; }
    bool IsAttributeValueRequested(const std::string*, const std::string*) override {
        return _acceptAllValues;
    }
    bool MayRequestValue(const std::string*, const std::string_view*) const override {
        return _acceptAllValues;
    }
    void HandleAttributeValue(const std::string*, const std::string*,
                              const std::vector<ElementIdentifier>&) override {}
    void HandleAttributeSetFinished(const std::string*) override {}
    void HandleDeserializeFinished() override {}

private:
    bool _acceptAllValues;
};

// A streaming handler that walks the values of a parsed set itself, between the call that requests the
// set's name and the one that finishes it: the calls it makes for each value are its own, not virtual.
class IParsedSetWalker {
public:
    virtual ~IParsedSetWalker() = default;
    // What the value calls of a replay would do for every value of `values`, in their order.
    virtual void WalkParsedValues(const std::string& key, const AttributeValueDictionary& values) = 0;
};

// Whether the changeable values of the source add to the attribute: its file set alone is then not all.
bool HasChangeableValues(AttributeSource source, const std::string& name);

// Replays a set into a streaming handler with the five calls of a file.
void ReplayAttributeSet(const IAttributeSet& set, model::IDeserializeHandler& handler);

// Reads one attribute set file of the package into a handler, on a worker thread.
class AttributeSetRepositoryLoader final : public AttributeJob {
public:
    // The file the package's set mapping gives the name; a name without one is a base::KeyNotFoundError
    // "Attribute [{0}] not found in source {1}".
    AttributeSetRepositoryLoader(model::IDeserializeHandler& handler, const std::string& attributeName,
                                 AttributeSource source, bool supplementChangeableAttributes);
    AttributeSetRepositoryLoader(model::IDeserializeHandler& handler, std::int32_t fileNumber,
                                 AttributeSource source, bool supplementChangeableAttributes);

    core::Routine Execute() override;
    // Gives the read up: the job takes no further step, and a worker already reading into the handler
    // ends before this returns, so the handler may go once it has.
    void StopAndWait();

private:
    model::IDeserializeHandler& _handler;
    std::shared_ptr<core::VoidAsyncJob> _worker;
    AttributeSource _attributeSource;
    bool _supplementChangeableAttributes;
    std::shared_ptr<platform::IFileDownloaderFactory> _fileDownloaderFactory;
    std::shared_ptr<const model::ModelFilePathProvider> _modelFilePathProvider;
    std::shared_ptr<platform::RequestPath> _requestPath;
};

// The attribute set of one name and source, from wherever its kind lives: a model attribute from the
// package files, a changeable attribute from the changeable repositories, a custom attribute from the
// custom attribute store. Delivered whole to a callback or streamed into a handler.
class AttributeSetLoader final : public AttributeJob {
public:
    AttributeSetLoader(model::IDeserializeHandler& handler, std::string attributeName, AttributeSource source,
                       bool supplementChangeableAttributes);
    AttributeSetLoader(SetCallback resultAction, std::string attributeName, AttributeSource source,
                       bool supplementChangeableAttributes, bool isCustomAttributeInitialization = false);
    AttributeSetLoader(std::string attributeName, AttributeSource source,
                       bool supplementChangeableAttributes);

    core::Routine Execute() override;

    // A set of the package's files then holds only these values (a whole set read before is still
    // delivered whole); a filtered set is not kept for later requests.
    void SetValueFilter(std::shared_ptr<const AttributeValueFilter> values) {
        _valueFilter = std::move(values);
    }

    // A model attribute streamed into the handler is then taken from the sets parsed before, or parsed
    // whole, kept among them and replayed into the handler, unless changeable values add to it.
    void KeepWholeSet() { _keepWholeSet = true; }

    // Loads the source sets of a changeable custom attribute, one mapping at a time.
    static core::Routine GetTemporaryDataForCustomAttribute(
        const ICustomAttribute& attribute, AttributeSource source,
        std::function<void(MappingsWithTempData)> resultAction, bool supplementChangeableAttributes);
    static core::Routine GetTempCustomAttributeSetHelper(
        AttributeSource source, std::shared_ptr<const IGroupValueToCustomValueMapping> mapping,
        bool supplementChangeableAttributes,
        std::function<void(std::shared_ptr<const TempCustomAttributeSetHelper>)> resultAction);

private:
    void Deliver(const std::shared_ptr<IAttributeSet>& set);

    model::IDeserializeHandler* _deserializeHandler = nullptr;
    SetCallback _resultAction;
    bool _isCustomAttributeInitialization = false;
    std::string _attributeName;
    AttributeSource _attributeSource;
    bool _supplementChangeableAttributes;
    AttributeKeyInfo _attributeKeyInfo;
    std::shared_ptr<const AttributeValueFilter> _valueFilter;
    bool _keepWholeSet = false;
};

// Runs a job on the job executor and waits for it, frame by frame.
core::Routine RunJob(std::shared_ptr<core::IExecutable> job);

}  // namespace qzr::attributes
