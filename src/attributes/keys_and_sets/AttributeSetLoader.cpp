/*
 * Finds which elements hold each value of one attribute and hands this set to a deserialize
 * handler or a callback. AttributeSetLoader chooses the origin from the attribute's key info:
 * custom, then model, then changeable, and an empty set if it is none of them. Sets of the model
 * are read by AttributeSetRepositoryLoader, which downloads the file and parses it on a worker,
 * through a chain of handlers that filter by name and collect the values. Whole parsed sets are
 * kept in ParsedSets for later requests. Workers write into objects owned by suspended routines,
 * so those routines wait for them before their locals go.
 */
#include "attributes/keys_and_sets/AttributeSetLoader.h"

#include "attributes/changeable/AttributeSetDeserializeHandlerAppender.h"
#include "attributes/keys_and_sets/AttributeServices.h"
#include "base/Errors.h"
#include "core/jobs/AsyncJob.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/AttributeStores.h"
#include "model/files/ZipUtils.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::attributes {

namespace {

// Waits for a started worker when the routine holding it ends.
struct WaitForWorker {
    // A reference, so the guard can be declared while the pointer is still empty and sees a worker
    // assigned later. It must come after everything the worker uses, since locals are destroyed in
    // reverse order, also when a suspended routine is thrown away.
    const std::shared_ptr<core::VoidAsyncJob>& worker;
    ~WaitForWorker() {
        if (worker) {
            worker->WaitUntilDone();
        }
    }
};

// A routine that reads a set into handlers of its own gives the read up, and waits for its worker, before
// those handlers go.
struct StopReadUnlessDone {
    // The read runs as a job of its own and can still be under way when the routine waiting for it
    // is destroyed, while its handler lives in that routine's frame.
    const std::shared_ptr<AttributeSetRepositoryLoader>& loader;
    ~StopReadUnlessDone() {
        if (loader && !loader->IsFinished()) {
            loader->StopAndWait();
        }
    }
};

// Finds the model rows of the GUID table on a worker, once the model's stores are there (`asked` then
// turns true); null while they are not, or when nothing is left to find.
std::shared_ptr<core::VoidAsyncJob> StartFindingGuidTableRows(bool& asked) {
    auto* master = AttributeServices::Elements();
    // Returns with `asked` still false, so Execute tries again on its next step.
    if (!master || !master->GetThreeDElementStorage().IsInitialized()) {
        return nullptr;
    }
    // Set before the stores are fetched, so a missing service is not asked for again on each step.
    // The read fetches the stores once more itself, and there the error is not caught.
    asked = true;
    model::AttributeStores stores;
    try {
        stores = model::AttributeStores::FromServices();
    } catch (const base::InvalidOperationError&) {
        return nullptr;
    }
    // RowsOfGuidTable is called on the concrete ElementStorage, so any other storage is left
    // without this head start, as is an empty GUID table.
    auto* storage = dynamic_cast<const model::elements::ElementStorage*>(stores.ThreeDElementStorage);
    if (!storage || stores.GuidStore->Store.empty()) {
        return nullptr;
    }
    const auto* guids = stores.GuidStore;
    // Captures plain pointers, so whoever takes the job has to wait for it before the stores go.
    auto job =
        std::make_shared<core::VoidAsyncJob>([storage, guids] { storage->RowsOfGuidTable(guids->Store); });
    job->Start();
    return job;
}

}  // namespace

// Posts a job to the executor and yields until it is finished. Finished does not mean successful:
// nothing is returned, so callers look at what the job delivered. The job is held by value, which
// keeps it alive for as long as the wait lasts.
core::Routine RunJob(std::shared_ptr<core::IExecutable> job) {
    if (!core::ExecutionController::Post(job)) {
        throw base::InvalidOperationError("No job executor is running");
    }
    while (!job->IsFinished()) {
        co_yield nullptr;
    }
}

// Builds a small hash table of 16-bit marks that turns down most texts outside the filter without
// a lookup in the filter itself. The size is a power of two and at least twice the number of
// values: 8 values get 16 slots, 9 values get 32, and an empty filter gets 16 empty ones.
AttributeValueFilterTable::AttributeValueFilterTable(const AttributeValueFilter& values) : _values(values) {
    std::size_t size = 16;
    while (size < values.size() * 2) {
        size *= 2;
    }
    // 0 stands for an empty slot, so the probing relies on Mark giving no value a mark of 0.
    _slots.assign(size, 0);
    const shared::IgnoreCaseHash hash;
    for (const auto& value : values) {
        const std::size_t full = hash(value);
        const std::uint16_t mark = Mark(full);
        std::size_t slot = full & (size - 1);
        // Goes on to the next slot when another mark is in the way, wrapping at the end: with 16
        // slots, 15 is followed by (15 + 1) & 15 = 0. A slot already holding the same mark is
        // shared.
        while (_slots[slot] != 0 && _slots[slot] != mark) {
            slot = (slot + 1) & (size - 1);
        }
        _slots[slot] = mark;
    }
}

bool AttributeValueFilterTable::Contains(std::string_view value) const {
    const std::size_t full = shared::IgnoreCaseHash()(value);
    const std::uint16_t mark = Mark(full);
    const std::size_t mask = _slots.size() - 1;
    // At least half of the slots are empty, so the probe is sure to end. Reaching an empty slot
    // proves the value absent, because the constructor would have put its mark there at the
    // latest.
    for (std::size_t slot = full & mask; _slots[slot] != 0; slot = (slot + 1) & mask) {
        if (_slots[slot] == mark) {
            // The filter itself decides: two texts may share a hash.
            return _values.contains(value);
        }
    }
    return false;
}

// The name is compared first, so the target is never asked about other attributes and a builder
// behind this filter does not start collecting them.
bool AttributeSetNameFilter::IsAttributeNameRequested(const std::string* name) {
    return name && core::Utf8::EqualsIgnoreCase(*name, _attributeName) &&
           _target.IsAttributeNameRequested(name);
}

AttributeSetBuilder::AttributeSetBuilder(model::IDeserializeHandler& target,
                                         bool caseInsensitiveAttributeValues)
    : _target(target), _caseInsensitiveAttributeValues(caseInsensitiveAttributeValues) {}

// Without an explicit choice the string format decides when the builder is made: values ignore
// case unless the old format is in use.
AttributeSetBuilder::AttributeSetBuilder(model::IDeserializeHandler& target)
    : AttributeSetBuilder(target, !model::CommonSerialization::IsOldStringFormat()) {}

// A name the target wants opens a new dictionary. A non-null _values is the sign that a set is
// being collected, which the other methods check; the finish call clears it again.
bool AttributeSetBuilder::IsAttributeNameRequested(const std::string* name) {
    if (!_target.IsAttributeNameRequested(name)) {
        return false;
    }
    _values = std::make_unique<AttributeValueDictionary>(true);
    return true;
}

void AttributeSetBuilder::HandleAttributeValue(const std::string* name, const std::string* value,
                                               const std::vector<ElementIdentifier>& elements) {
    if (_values) {
        // A null pointer becomes the null value, which is a different key from an empty text.
        AttributeValue key = value ? AttributeValue(*value) : std::nullopt;
        // Append puts the check for repeated values off until the set is finished, where a repeat
        // throws. The other branch looks the value up at once, so a value that comes twice, with
        // elements 1 and then 2, ends with the list 1, 2.
        if (_caseInsensitiveAttributeValues) {
            _values->Append(std::move(key), elements);
        } else {
            auto& list = (*_values)[key];
            list.insert(list.end(), elements.begin(), elements.end());
        }
    }
    // The target gets every call as well, whether or not the set is collected here.
    _target.HandleAttributeValue(name, value, elements);
}

// The count only reserves room ahead of the values; nothing checks that as many arrive.
void AttributeSetBuilder::HandleAttributeValueCount(const std::string* name, std::size_t count) {
    if (_values) {
        _values->Reserve(count);
        // Most sets of many values give each value an element or a few.
        _values->ReserveAppendedElements(count);
    }
    _target.HandleAttributeValueCount(name, count);
}

void AttributeSetBuilder::HandleAttributeSetFinished(const std::string* name) {
    if (_values) {
        // Indexes the values appended so far and returns one that occurs twice, if there is one.
        // This has to come before the dictionary is moved into the set.
        if (const auto twice = _values->IndexAppended()) {
            throw base::ArgumentError("An item with the same key has already been added. Key: " +
                                      twice->value_or("null"));
        }
        const std::string key = name ? *name : std::string();
        // A second set of the same name is an error and does not replace the first. A null name is
        // stored under the empty text.
        if (AttributeSets.contains(key)) {
            throw base::ArgumentError("An item with the same key has already been added. Key: " + key);
        }
        AttributeSets.insert_or_assign(key, std::make_shared<AttributeSet>(key, std::move(*_values)));
        // Ends the collecting, since the dictionary has been moved from and must take no more
        // values.
        _values.reset();
    }
    _target.HandleAttributeSetFinished(name);
}

// Plays a finished set into a handler with the calls a reading would make: the name is asked for,
// then each value, and the set is closed. The closing HandleDeserializeFinished comes even when
// the handler refuses the name.
void ReplayAttributeSet(const IAttributeSet& set, model::IDeserializeHandler& handler) {
    const std::string& key = set.Key();
    if (handler.IsAttributeNameRequested(&key)) {
        // The handler takes a list: each value's is copied into one kept for the walk.
        ElementList list;
        const auto visit = [&](const AttributeValue& value, ElementListView elements) {
            const std::string* text = value ? &*value : nullptr;
            if (handler.IsAttributeValueRequested(&key, text)) {
                // The same list is refilled for the next value, so a handler that wants to keep
                // the elements has to copy them.
                list.assign(elements.begin(), elements.end());
                handler.HandleAttributeValue(&key, text, list);
            }
        };
        // The values of a parsed set are walked in place, without a call through a function object each.
        if (const auto* values = dynamic_cast<const AttributeValueDictionary*>(&set.AttributeValueIds())) {
            // A handler that can walk the dictionary itself gets it whole; it is not asked here
            // about single values.
            if (auto* walker = dynamic_cast<IParsedSetWalker*>(&handler)) {
                walker->WalkParsedValues(key, *values);
            } else {
                values->Visit(visit);
            }
        } else {
            set.AttributeValueIds().ForEach(visit);
        }
        handler.HandleAttributeSetFinished(&key);
    }
    handler.HandleDeserializeFinished();
}

// Tells whether the model file alone makes up the set. Execute shares parsed sets only then,
// because changeable values would otherwise be frozen into the kept set.
bool HasChangeableValues(AttributeSource source, const std::string& name) {
    for (const auto& repository : AttributeServices::ChangeableAttributes()[source].Repositories()) {
        if (repository->AttributeKeys().contains(name)) {
            return true;
        }
    }
    return false;
}

namespace {

// Used for error texts; a source without a name here is shown as its number.
std::string SourceName(AttributeSource source) {
    return source == AttributeSource::SorviPid  ? "SorviPid"
           : source == AttributeSource::Default ? "Default"
                                                : std::to_string(static_cast<int>(source));
}
}  // namespace

AttributeSetRepositoryLoader::AttributeSetRepositoryLoader(model::IDeserializeHandler& handler,
                                                           const std::string& attributeName,
                                                           AttributeSource source,
                                                           bool supplementChangeableAttributes)
    : _handler(handler),
      _attributeSource(source),
      _supplementChangeableAttributes(supplementChangeableAttributes),
      _fileDownloaderFactory(AttributeServices::Downloaders()),
      _modelFilePathProvider(AttributeServices::Paths()) {
    try {
        // The path is looked up while the loader is being made, so an unknown attribute throws to
        // its creator before a job is posted. The error is thrown again with the attribute and the
        // source in its text.
        _requestPath = std::make_shared<platform::RequestPath>(
            _modelFilePathProvider->GetAttributeSetFilePath(source, attributeName));
    } catch (const base::KeyNotFoundError&) {
        throw base::KeyNotFoundError("Attribute [" + attributeName + "] not found in source " +
                                     SourceName(source));
    }
}

// Takes the number of the set file in place of a name; errors from the path provider pass through
// unchanged.
AttributeSetRepositoryLoader::AttributeSetRepositoryLoader(model::IDeserializeHandler& handler,
                                                           std::int32_t fileNumber, AttributeSource source,
                                                           bool supplementChangeableAttributes)
    : _handler(handler),
      _attributeSource(source),
      _supplementChangeableAttributes(supplementChangeableAttributes),
      _fileDownloaderFactory(AttributeServices::Downloaders()),
      _modelFilePathProvider(AttributeServices::Paths()),
      _requestPath(std::make_shared<platform::RequestPath>(
          _modelFilePathProvider->GetAttributeSetFilePath(source, fileNumber))) {}

// Downloads the file, waits for the element storage, copies the changeable values and then parses
// on a worker, yielding through every wait.
core::Routine AttributeSetRepositoryLoader::Execute() {
    Running running(*this);
    auto downloader = _fileDownloaderFactory->Create();
    downloader->Init(_requestPath);
    // The first set read of a model needs the model rows of the GUID table, which take a while to find:
    // they are worked out while the file downloads, and kept by the storage for the reader.
    std::shared_ptr<core::VoidAsyncJob> rows;
    const WaitForWorker waitForRows{rows};
    // The GUID rows matter to the Default source only; for the others this starts as true and the
    // search is never begun.
    bool rowsAsked = _attributeSource != AttributeSource::Default;
    while (!downloader->IsDone()) {
        if (!rowsAsked) {
            rows = StartFindingGuidTableRows(rowsAsked);
        }
        co_yield nullptr;
    }
    // Must come before the loop below, which takes every source other than Default for SorviPid.
    if (_attributeSource != AttributeSource::Default && _attributeSource != AttributeSource::SorviPid) {
        throw base::ArgumentOutOfRangeError("attributeSource");
    }
    // The storage is looked up afresh at every step, since the master can be null before the
    // octree is loaded and the sheet storage may be null too.
    while (true) {
        auto* master = AttributeServices::Elements();
        const model::elements::IElementStorage* storage = nullptr;
        if (master) {
            storage =
                _attributeSource == AttributeSource::Default
                    ? static_cast<const model::elements::IElementStorage*>(&master->GetThreeDElementStorage())
                    : master->GetSorviPidElementStorage();
        }
        if (storage && storage->IsInitialized()) {
            break;
        }
        co_yield nullptr;
    }
    // Error and buffer are both taken out before the downloader is released.
    const auto error = downloader->ErrorMessage();
    auto buffer = downloader->Buffer();
    // The worker holds the downloaded bytes alone, and lets them go once they are decoded.
    downloader.reset();
    // A blank error text counts as no error, while a missing buffer is a failure even without a
    // text. The handler is not called in that case, so whoever waits sees that no set arrived.
    if ((error && !core::Utf8::Trim(*error).empty()) || !buffer) {
        core::Logger().LogError("Could not download attribute set file " + _requestPath->Url +
                                (error ? ": " + *error : std::string()));
        co_return;
    }
    // The changeable values are copied here, on the main thread, before the worker starts.
    std::shared_ptr<model::IDeserializeHandler> appender;
    model::IDeserializeHandler* handler = &_handler;
    if (_supplementChangeableAttributes) {
        appender = std::make_shared<AttributeSetDeserializeHandlerAppender>(
            AttributeServices::ChangeableAttributes()[_attributeSource], _handler);
        handler = appender.get();
    }
    // Fetched before the worker starts, so a missing service throws in this routine and not on the
    // worker.
    const auto stores = model::AttributeStores::FromServices();
    const auto source = _attributeSource;
    // The appender is captured along with the raw handler pointer that may point to it, which
    // keeps it alive until the parsing is over. The buffer is moved in, and `mutable` allows it to
    // be released early.
    _worker = std::make_shared<core::VoidAsyncJob>([buffer = std::move(buffer), stores, source, handler,
                                                    appender]() mutable {
        const auto bytes = model::ZipUtils::UnzipAll(buffer);
        // Drops the packed bytes once they are unpacked, so the two are not both held during the
        // parsing.
        buffer.reset();
        model::AttributeSetRepresentationDeserializer::Deserialize(bytes.Span(), source, stores, *handler);
    });
    // However this routine ends, the worker writing into the handler has ended before it.
    _worker->Start();
    const WaitForWorker waitForWorker{_worker};
    while (!_worker->IsDone()) {
        co_yield nullptr;
    }
}

// The worker does not look at the abort flag, so this blocks until a parsing already begun has run
// to its end. After that the worker no longer writes into the handler.
void AttributeSetRepositoryLoader::StopAndWait() {
    SetAbort(true);
    if (_worker) {
        _worker->WaitUntilDone();
    }
}

// The key info is taken when the job is made, possibly before the custom attributes are known;
// Execute asks for it again after waiting for them.
AttributeSetLoader::AttributeSetLoader(std::string attributeName, AttributeSource source,
                                       bool supplementChangeableAttributes)
    : _attributeName(std::move(attributeName)),
      _attributeSource(source),
      _supplementChangeableAttributes(supplementChangeableAttributes),
      _attributeKeyInfo(AttributeServices::Keys()[source].GetAttributeKeyInfo(_attributeName)) {}

AttributeSetLoader::AttributeSetLoader(model::IDeserializeHandler& handler, std::string attributeName,
                                       AttributeSource source, bool supplementChangeableAttributes)
    : AttributeSetLoader(std::move(attributeName), source, supplementChangeableAttributes) {
    // Only a pointer is kept, so the handler has to outlive the job.
    _deserializeHandler = &handler;
}

AttributeSetLoader::AttributeSetLoader(SetCallback resultAction, std::string attributeName,
                                       AttributeSource source, bool supplementChangeableAttributes,
                                       bool isCustomAttributeInitialization)
    : AttributeSetLoader(std::move(attributeName), source, supplementChangeableAttributes) {
    _resultAction = std::move(resultAction);
    // When true, Execute does not wait for the custom attribute store, which may not be available
    // yet during that initialization.
    _isCustomAttributeInitialization = isCustomAttributeInitialization;
}

// Used for the sets put together in memory; the branch for model attributes serves its handler or
// callback itself.
void AttributeSetLoader::Deliver(const std::shared_ptr<IAttributeSet>& set) {
    if (_deserializeHandler) {
        ReplayAttributeSet(*set, *_deserializeHandler);
    }
    if (_resultAction) {
        _resultAction(set);
    }
}

// The kinds are tried in a fixed order and the first that applies ends the job, so an attribute
// that is both custom and of the model is treated as custom.
core::Routine AttributeSetLoader::Execute() {
    Running running(*this);
    auto& keys = AttributeServices::Keys()[_attributeSource];
    auto store = AttributeServices::CustomAttributes()[_attributeSource];
    // An attribute of the model is known without the custom store, so only the others wait. Once
    // the store is there the name may turn out to be a custom attribute, hence the new key info.
    if (!_isCustomAttributeInitialization && !_attributeKeyInfo.IsModelAttribute && !store->IsAvailable()) {
        while (!store->IsAvailable()) {
            co_yield nullptr;
        }
        _attributeKeyInfo = keys.GetAttributeKeyInfo(_attributeName);
    }

    if (_attributeKeyInfo.IsCustomAttribute) {
        std::shared_ptr<ICustomAttribute> attribute;
        for (const auto& candidate : store->GetCustomAttributes()) {
            if (core::Utf8::EqualsIgnoreCase(candidate->Definition().Name, _attributeName)) {
                attribute = candidate;
                break;
            }
        }
        // A custom attribute has either mappings from source attributes or values it calculates
        // itself. One that is not found, or that has neither, ends in the error below.
        if (attribute && attribute->AttributeSourceMappings()) {
            // Declared before the routine that fills it by reference, so it is destroyed after it.
            MappingsWithTempData data;
            // Stepped within this job, which may only yield plain steps.
            auto gather = GetTemporaryDataForCustomAttribute(
                *attribute, _attributeSource,
                [&data](MappingsWithTempData result) { data = std::move(result); },
                _supplementChangeableAttributes);
            while (gather.Step()) {
                co_yield nullptr;
            }
            Deliver(std::make_shared<CustomAttributeSet>(_attributeName, std::move(data)));
        } else if (attribute && attribute->GetAttributeValues()) {
            Deliver(std::make_shared<CalculatedCustomAttributeSet>(_attributeName, *attribute));
        } else {
            throw base::NotSupportedError("The custom attribute [" + _attributeName +
                                          "] has no attribute set");
        }
        co_return;
    }

    if (_attributeKeyInfo.IsModelAttribute) {
        // Accepts everything in place of a handler, because the filter and the builder need a
        // target even when only a callback is set.
        DummyHandler acceptAll(true);
        model::IDeserializeHandler* receiver = _deserializeHandler ? _deserializeHandler : &acceptAll;
        std::unique_ptr<AttributeSetBuilder> builder;
        // Only a callback needs the set collected; a handler alone receives the values directly as
        // they are parsed.
        if (_resultAction) {
            builder = std::make_unique<AttributeSetBuilder>(*receiver);
            receiver = builder.get();
        }
        while (!AttributeServices::ModelFinishedLoading()) {
            co_yield nullptr;
        }
        // A whole set asked for again comes from the sets parsed before, when the file is all it holds.
        const bool reusable =
            _resultAction && !_deserializeHandler &&
            (!_supplementChangeableAttributes || !HasChangeableValues(_attributeSource, _attributeName));
        if (reusable) {
            // A set found here is handed over without any download.
            if (auto parsed = AttributeServices::Keys().ParsedSets().Find(_attributeSource, _attributeName)) {
                _resultAction(parsed);
                co_return;
            }
        }
        // A handler that would get the file's whole, unfiltered set can share it too: the set is
        // read into a builder first, kept, and then replayed to the handler.
        const bool keepWhole =
            _keepWholeSet && _deserializeHandler && !_resultAction && !_valueFilter &&
            (!_supplementChangeableAttributes || !HasChangeableValues(_attributeSource, _attributeName));
        if (keepWhole) {
            auto parsed = AttributeServices::Keys().ParsedSets().Find(_attributeSource, _attributeName);
            if (!parsed) {
                DummyHandler acceptAll(true);
                AttributeSetBuilder whole(acceptAll);
                // The reading goes through the name filter into the builder, and from there to a
                // target that accepts everything; the caller's own handler is not involved yet.
                AttributeSetNameFilter only(_attributeName, whole);
                std::shared_ptr<AttributeSetRepositoryLoader> read;
                try {
                    read = std::make_shared<AttributeSetRepositoryLoader>(
                        only, _attributeName, _attributeSource, _supplementChangeableAttributes);
                } catch (const base::KeyNotFoundError& error) {
                    // No file for the attribute: the error is logged and the job ends without a
                    // call to the handler.
                    core::Logger().LogError(error.what());
                    co_return;
                }
                // Declared after the handlers above, so it stops the read before they are
                // destroyed.
                const StopReadUnlessDone stopRead{read};
                auto wait = RunJob(read);
                while (wait.Step()) {
                    co_yield nullptr;
                }
                // RunJob does not report a failed read. After a failed download the builder holds
                // 0 sets, which becomes an error here.
                if (whole.AttributeSets.size() != 1) {
                    throw base::InvalidOperationError("The attribute set [" + _attributeName +
                                                      "] could not be read");
                }
                parsed = whole.AttributeSets.begin()->second;
                AttributeServices::Keys().ParsedSets().Keep(_attributeSource, _attributeName, parsed);
            }
            // Replayed on a worker, as the file would have been read there; this routine waits for it.
            auto replay = std::make_shared<core::VoidAsyncJob>(
                [parsed, handler = _deserializeHandler] { ReplayAttributeSet(*parsed, *handler); });
            replay->Start();
            const WaitForWorker waitForReplay{replay};
            while (!replay->IsDone()) {
                co_yield nullptr;
            }
            co_return;
        }
        // The direct way, with the filter in front of the handler or the builder; the value filter
        // may be null, which leaves the values unrestricted.
        AttributeSetNameFilter filter(_attributeName, *receiver, _valueFilter.get());
        std::shared_ptr<AttributeSetRepositoryLoader> loader;
        try {
            loader = std::make_shared<AttributeSetRepositoryLoader>(filter, _attributeName, _attributeSource,
                                                                    _supplementChangeableAttributes);
        } catch (const base::KeyNotFoundError& error) {
            core::Logger().LogError(error.what());
            co_return;
        }
        const StopReadUnlessDone stopRead{loader};
        auto wait = RunJob(loader);
        while (wait.Step()) {
            co_yield nullptr;
        }
        if (_resultAction) {
            // Anything but exactly one set means the read did not deliver, and the callback is not
            // run with nothing in hand.
            if (builder->AttributeSets.size() != 1) {
                throw base::InvalidOperationError("The attribute set [" + _attributeName +
                                                  "] could not be read");
            }
            const auto& parsed = builder->AttributeSets.begin()->second;
            // A set cut down by a value filter must not be kept, since a later request would take
            // it for the whole one.
            if (reusable && !_valueFilter) {
                AttributeServices::Keys().ParsedSets().Keep(_attributeSource, _attributeName, parsed);
            }
            _resultAction(parsed);
        }
        co_return;
    }

    if (_attributeKeyInfo.IsChangeableAttribute) {
        std::vector<std::shared_ptr<const IAttributeSet>> sets;
        // Several repositories of one source may hold values of the same attribute, so the sets of
        // all of them are gathered.
        for (const auto& repository :
             AttributeServices::ChangeableAttributes()[_attributeSource].Repositories()) {
            if (auto set = repository->GetAttributeSet(_attributeName)) {
                sets.push_back(std::move(set));
            }
        }
        // Nothing is delivered in this case, so neither the handler nor the callback hears of the
        // request.
        if (sets.empty()) {
            core::Logger().LogError(
                "AttributeSet was requested with no changeable attribute sources found: [" + _attributeName +
                "]");
            co_return;
        }
        if (sets.size() == 1) {
            // Deliver takes a non-const set, so the const is cast away for a single one; two or
            // more are put behind a merged set.
            Deliver(std::const_pointer_cast<IAttributeSet>(sets.front()));
        } else {
            Deliver(std::make_shared<MergedAttributeSet>(_attributeName, std::move(sets)));
        }
        co_return;
    }

    core::Logger().LogWarning("Attribute [" + _attributeName +
                              "] not found - Giving back empty attribute set");
    // Unlike the failures above, an unknown attribute is still answered, with a set that has no
    // values.
    Deliver(std::make_shared<AttributeSet>(_attributeName, AttributeValueDictionary(true)));
}

// Gives one entry for each mapping, in the order of the mappings. `attribute` is a reference held
// across suspensions, so the caller must keep it alive until the routine ends, and must have
// checked that it has mappings.
core::Routine AttributeSetLoader::GetTemporaryDataForCustomAttribute(
    const ICustomAttribute& attribute, AttributeSource source,
    std::function<void(MappingsWithTempData)> resultAction, bool supplementChangeableAttributes) {
    MappingsWithTempData data;
    // Mappings of the same source attribute (an attribute's static and dynamic mappings) share one reading
    // of its set.
    std::unordered_map<std::string, std::shared_ptr<const IAttributeSet>> read;
    for (const auto& mapping : *attribute.AttributeSourceMappings()) {
        const std::string& sourceAttribute = mapping->SourceDefinition().SourceAttribute;
        // Two mappings from "Pressure", for example, cause one reading: the second gets a helper
        // of its own over the set already read.
        if (const auto known = read.find(sourceAttribute); known != read.end()) {
            data.emplace_back(mapping,
                              std::make_shared<TempCustomAttributeSetHelper>(mapping, known->second));
            continue;
        }
        std::shared_ptr<const TempCustomAttributeSetHelper> helper;
        // The nested routine writes into `helper` in this frame, and it is run to its end before
        // the next line goes on.
        co_yield GetTempCustomAttributeSetHelper(source, mapping, supplementChangeableAttributes,
                                                 [&helper](auto result) { helper = std::move(result); });
        if (helper) {
            read.emplace(sourceAttribute, helper->SourceAttributeSet());
        }
        // The entry is added even when the helper is null, so no mapping drops out of the result.
        data.emplace_back(mapping, std::move(helper));
    }
    if (resultAction) {
        resultAction(std::move(data));
    }
}

// `mapping` is taken by value, so it stays alive while this routine is suspended.
core::Routine AttributeSetLoader::GetTempCustomAttributeSetHelper(
    AttributeSource source, std::shared_ptr<const IGroupValueToCustomValueMapping> mapping,
    bool supplementChangeableAttributes,
    std::function<void(std::shared_ptr<const TempCustomAttributeSetHelper>)> resultAction) {
    const std::string sourceAttribute = mapping->SourceDefinition().SourceAttribute;
    // Delivered whole, the set comes from the sets parsed before when the package's file is all it holds
    // (the start-up read it to make the mappings), and is kept there when it is read now.
    auto delivered = std::make_shared<std::shared_ptr<IAttributeSet>>();
    // The callback shares ownership of the place it writes to, because the posted job can outlive
    // this routine's frame. A reference to a local could then be left dangling.
    auto loader = std::make_shared<AttributeSetLoader>(
        [delivered](std::shared_ptr<IAttributeSet> set) { *delivered = std::move(set); }, sourceAttribute,
        source, supplementChangeableAttributes);
    co_yield RunJob(loader);
    // Null when the loader ended without delivering, for example because the attribute has no set
    // file; the helper is made from it all the same.
    const std::shared_ptr<const IAttributeSet> set = *delivered;
    if (resultAction) {
        resultAction(std::make_shared<TempCustomAttributeSetHelper>(mapping, set));
    }
}

}  // namespace qzr::attributes
