#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/files/AttributeStores.h"
#include "model/ids/ElementIdentifier.h"
#include "shared/io/Stream.h"

namespace qzr::model {

// Takes the values of one large set from the reader's helper threads, batch after batch, instead of one
// HandleAttributeValue call each on the reader's thread. The set's values, in the file's order, are cut
// into consecutive batches: each batch gets its values in their order and then EndBatch, from one thread
// at a time, while other batches get theirs from other threads at once; a batch may get no values.
// Every value that MayRequestValue lets through is given (IsAttributeValueRequested is not asked), with
// the same texts and elements as HandleAttributeValue would get, valid only during the call.
class IValueBatchReceiver {
public:
    virtual ~IValueBatchReceiver() = default;
    // On the reader's thread, before any value of the set: the number of batches.
    virtual void BeginBatches(std::size_t count) = 0;
    // The value is null when absent.
    virtual void AddBatchValue(std::size_t batch, const std::string_view* value,
                               std::span<const elements::ElementIdentifier> elements) = 0;
    virtual void EndBatch(std::size_t batch) = 0;
};

// What a caller of the attribute set reader wants reported. Texts are null when absent; they and the
// element list are valid only during the call (the list is reused for the next value), so a handler
// copies what it keeps.
class IDeserializeHandler {
public:
    virtual ~IDeserializeHandler() = default;

    virtual bool IsAttributeNameRequested(const std::string* name) = 0;
    virtual bool IsAttributeValueRequested(const std::string* name, const std::string* value) = 0;
    virtual void HandleAttributeValue(const std::string* name, const std::string* value,
                                      const std::vector<elements::ElementIdentifier>& elementIdentifiers) = 0;
    virtual void HandleAttributeSetFinished(const std::string* name) = 0;
    virtual void HandleDeserializeFinished() = 0;
    // How many value entries the set just asked for holds, when the reader knows it before reading
    // them: a hint only, by which a receiver that keeps them may make room for them at once.
    virtual void HandleAttributeValueCount(const std::string* /*name*/, std::size_t /*count*/) {}
    // Whether the value (null when absent) of the set just asked for may be asked for: false only for a
    // value that IsAttributeValueRequested would refuse with nothing else to do for it. Called from the
    // reader's helper threads while they decode a large set, at once from several of them and beside the
    // other calls, so that the refused values reach neither the reader's thread nor the other calls; a
    // handler that cannot tell at once and safely answers true.
    virtual bool MayRequestValue(const std::string* /*name*/, const std::string_view* /*value*/) const {
        return true;
    }
    // Where the values of the set just asked for (after its count) go in batches, or null (mostly) for
    // HandleAttributeValue calls. The receiver lives until the set is finished.
    virtual IValueBatchReceiver* ValueBatches(const std::string* /*name*/) { return nullptr; }
};

// Reads one decompressed attribute set file in a single pass and reports the values the handler asks
// for; sets and values it does not ask for are skipped undecoded. Runs on worker threads, each call on
// its own state.
class AttributeSetRepresentationDeserializer {
public:
    // With the stores registered for the loaded model.
    static void Deserialize(shared::Stream& stream, AttributeSource attributeSource,
                            IDeserializeHandler& handler);
    // A string or object number outside its store and a malformed message fail; objects the storage does
    // not know add no elements.
    static void Deserialize(std::span<const std::uint8_t> bytes, AttributeSource attributeSource,
                            const AttributeStores& stores, IDeserializeHandler& handler);
    // The same, a large set of the model's elements decoded by up to `threads` helper threads while the
    // handler is called on this one, in the file's order (the helpers end before this returns).
    static void Deserialize(std::span<const std::uint8_t> bytes, AttributeSource attributeSource,
                            const AttributeStores& stores, IDeserializeHandler& handler, unsigned threads);
};

}  // namespace qzr::model
