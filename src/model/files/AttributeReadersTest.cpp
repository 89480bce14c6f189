/*
 * Checks that attribute data, serialized from model structures or written out byte by byte, turns
 * into the expected lookup tables and handler calls. A test builds its input with the small
 * helpers, reads it against a fixture of strings, object GUIDs and element storages, and compares
 * either the resulting tables or a transcript of the calls made. Lookup groups come back as one
 * result queried by element, whereas attribute sets are pushed to a recording handler, so the
 * order of events is part of what is tested. The last test reads one large input on one, two, four
 * and eight threads and expects the same transcript, with the values also taken in batches.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "model/elements/ElementIdentifierEnumerator.h"
#include "model/elements/ElementStorage.h"
#include "model/files/AttributeLookupGroupDeserializer.h"
#include "model/files/AttributeSetRepresentationDeserializer.h"
#include "model/schema/MeshSerializer.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;
using elements::ElementIdentifier;
using elements::ElementSource;

// Elements by GUID, as a storage of the model would hold them.
class FakeElementStorage final : public elements::IElementStorage {
public:
    // One GUID may map to several identifiers, and their order in the vector is the order in which
    // index lookups return them.
    std::map<core::Guid, std::vector<ElementIdentifier>> Elements;

    elements::ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(
        const core::Guid& uid) override {
        return elements::ElementIdentifierEnumerator::Create(*this, uid);
    }
    // A GUID that is not in the map counts as zero elements and is no error. That is how an object
    // known to the GUID table but absent from the model is played here.
    std::int32_t InternalGetElementCount(const core::Guid& uid) override {
        const auto it = Elements.find(uid);
        return it == Elements.end() ? 0 : static_cast<std::int32_t>(it->second.size());
    }
    ElementIdentifier InternalGetValueAt(const core::Guid& uid, std::int32_t index) override {
        // Both lookups are checked, so an unknown GUID or an index past the end throws
        // std::out_of_range. A negative index becomes a huge size_t in the cast and throws as
        // well.
        return Elements.at(uid).at(static_cast<std::size_t>(index));
    }
    // The locks do nothing, so this storage gives no protection if a test changes Elements while
    // another thread reads it.
    void InternalEnterReadLock() override {}
    void InternalExitReadLock() override {}
    // A coroutine that iterates over Elements itself, not over a copy: the map must stay unchanged
    // until the generator has been used up. Identifiers come out in GUID order, then in vector
    // order.
    base::Generator<ElementIdentifier> Ids() const override {
        for (const auto& [uid, ids] : Elements) {
            for (const auto& id : ids) {
                co_yield id;
            }
        }
    }
    bool IsInitialized() const override { return true; }
};

// Only the first byte varies, so the GUIDs are distinct for n from 0 to 255; 256 would give the
// same GUID as 0. The large test builds its own GUIDs for that reason.
core::Guid ObjectGuid(int n) {
    core::Guid::Bytes bytes{};
    bytes[0] = static_cast<std::uint8_t>(n);
    return core::Guid(bytes);
}

ElementIdentifier ThreeD(int id) {
    return ElementIdentifier(id, ElementSource::ThreeD);
}

// A small package: global strings 1 "Tag", 2 "P-100", 3 "Line", 4 "L-1"; objects 0..3, where object 0
// has two elements, objects 1 and 2 one each, object 3 none.
struct Fixture {
    // A text's number is its position plus one, so 5 is the first number beyond this store.
    // Objects in Guids count from zero instead, which makes 4 the first bad object number.
    SM::AttributeStringStore Strings{{"Tag", "P-100", "Line", "L-1"}};
    SM::ObjectGuidStore Guids{{ObjectGuid(0), ObjectGuid(1), ObjectGuid(2), ObjectGuid(3)}};
    FakeElementStorage ThreeDStorage;
    // Knows object 1 alone, under another identifier than ThreeDStorage does (5 instead of 20), so
    // a result shows which of the two storages was consulted.
    FakeElementStorage PidStorage;

    Fixture() {
        ThreeDStorage.Elements[ObjectGuid(0)] = {ThreeD(10), ThreeD(11)};
        ThreeDStorage.Elements[ObjectGuid(1)] = {ThreeD(20)};
        ThreeDStorage.Elements[ObjectGuid(2)] = {ThreeD(30)};
        PidStorage.Elements[ObjectGuid(1)] = {ElementIdentifier(5, ElementSource::SorviPid)};
    }

    // The returned struct points into this fixture, so the fixture has to outlive every use of it.
    // Changes made to the stores later are seen through the same pointers.
    AttributeStores Stores(bool oldFormat = false) {
        return AttributeStores{&Guids, &Strings, &ThreeDStorage, &PidStorage, oldFormat};
    }
};

// Global, Local and Direct each fill exactly one of the three optionals and leave the other two
// unset. The initialization goes by position, so reordering the fields of StringIdentifier would
// silently change what Global and Local mean.
SM::StringIdentifier Global(std::int32_t n) {
    return {n, std::nullopt, std::nullopt};
}
SM::StringIdentifier Local(std::int32_t n) {
    return {std::nullopt, n, std::nullopt};
}
SM::StringIdentifier Direct(std::string text) {
    return {std::nullopt, std::nullopt, std::move(text)};
}

// Takes ints so that literals such as 0xff need no cast at the call; each value is cut to its low
// eight bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (const int v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    return bytes;
}

// ---- lookup groups ----

SM::AttributeLookupGroup Group(std::int32_t id,
                               std::vector<std::pair<SM::StringIdentifier, SM::StringIdentifier>> pairs) {
    SM::AttributeLookupGroup group;
    group.Id = id;
    // pairs is a by-value copy, and name and value are copied again into the map, so callers may
    // reuse their own data.
    for (auto& [name, value] : pairs) {
        group.Metadata.insert({name, value});
    }
    return group;
}

// The local store is created even when no local texts are given, so the default argument yields a
// container whose local store is empty.
std::vector<std::uint8_t> LookupFile(std::vector<SM::AttributeLookupGroup> groups,
                                     std::vector<std::string> local = {}) {
    SM::AttributeLookupGroupContainer container;
    container.LocalStringStore.emplace().StringStore = std::move(local);
    container.LookupGroupCollection.emplace().LookupGroups = std::move(groups);
    return MeshSerializer::SerializeToBytes(container);
}

// Object 0 names its attributes once through a global and once through a local number, and takes
// one value from the store and one inline. Object 1 has no group at all, which is why looking up
// its element gives null at the end.
TEST(AttributeLookupGroupDeserializer, ResolvesEveryStringFormAndSharesTablesPerObject) {
    Fixture f;
    const auto file =
        LookupFile({Group(0, {{Global(1), Global(2)}, {Local(1), Direct("L-7")}}),
                    Group(2, {{Direct("Empty"), Global(0)}}), Group(3, {{Global(1), Global(4)}})},
                   {"Line"});
    const auto result =
        AttributeLookupGroupDeserializer::Deserialize(file, AttributeSource::Default, f.Stores());

    // Group 0 contributes elements 10 and 11 and group 2 contributes element 30, which makes
    // three. Group 3 is well formed but has nobody to attach to.
    ASSERT_EQ(result.Elements().size(), 3U) << "object 3 has no element and is dropped";
    const auto* table = result.Find(ThreeD(10));
    ASSERT_NE(table, nullptr);
    // The names were stored as "Tag" and "Line"; asking with other capitals must still find them.
    EXPECT_EQ(table->at("TAG"), "P-100");
    EXPECT_EQ(table->at("line"), "L-7");
    EXPECT_EQ(result.Elements().at(ThreeD(10)), result.Elements().at(ThreeD(11)));
    const auto* empty = result.Find(ThreeD(30));
    // The attribute is present without a value, which differs from an attribute that is missing:
    // the table exists and at() finds the name, but the optional is empty.
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->at("Empty").has_value()) << "number 0 is no text";
    EXPECT_EQ(result.Find(ThreeD(20)), nullptr);
}

TEST(AttributeLookupGroupDeserializer, LocalStoresGivenTwiceNumberTheirTextsOnFromTheFirst) {
    Fixture f;
    // Two containers one after the other read as one: the first holds only a local store, the second
    // another store and the groups, whose local numbers run through both stores.
    SM::AttributeLookupGroupContainer first;
    // These two texts take local numbers 1 and 2, so the three of the second container become 3, 4
    // and 5. Local(3) is therefore "Tag" and Local(5) is "L-9".
    first.LocalStringStore.emplace().StringStore = {"Line", ""};
    auto file = MeshSerializer::SerializeToBytes(first);
    const auto second = LookupFile(
        {Group(0, {{Local(3), Local(1)}, {Local(4), Local(2)}}), Group(1, {{Local(1), Local(5)}})},
        {"Tag", "Note", "L-9"});
    // Plain concatenation is enough because, in the protobuf wire format, a message's fields may
    // simply continue in the appended bytes.
    file.insert(file.end(), second.begin(), second.end());

    const auto result =
        AttributeLookupGroupDeserializer::Deserialize(file, AttributeSource::Default, f.Stores());
    const auto* zero = result.Find(ThreeD(10));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->at("Tag"), "Line");
    EXPECT_EQ(zero->at("Note"), "");
    const auto* one = result.Find(ThreeD(20));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->at("Line"), "L-9");

    // Two texts plus three make five, so 6 is the first number past the joined stores. Had the
    // count been taken wrongly, for example by adding the first store twice, this would read
    // without an error.
    const auto beyond = LookupFile({Group(1, {{Local(1), Local(6)}})}, {"Tag", "Note", "L-9"});
    auto both = MeshSerializer::SerializeToBytes(first);
    both.insert(both.end(), beyond.begin(), beyond.end());
    EXPECT_THROW(AttributeLookupGroupDeserializer::Deserialize(both, AttributeSource::Default, f.Stores()),
                 base::Error);
}

TEST(AttributeLookupGroupDeserializer, OldPackagesUsePlainGlobalNumbers) {
    Fixture f;
    // Collection at top level: group { 1: object 1, 2: { 1: 3, 2: 4 } }
    const auto file = Bytes({0x0a, 0x06, 0x08, 0x01, 0x12, 0x02, 0x08, 0x03});
    const auto incomplete =
        AttributeLookupGroupDeserializer::Deserialize(file, AttributeSource::Default, f.Stores(true));
    // The entry names string 3 but carries no value number. It is kept under "Line" with an empty
    // optional, neither dropped nor refused.
    EXPECT_FALSE(incomplete.Find(ThreeD(20))->at("Line").has_value());

    // The same group with its value number 4 added; the enclosing lengths grow by two to match. A
    // length left unchanged would cut the entry short.
    const auto full = Bytes({0x0a, 0x08, 0x08, 0x01, 0x12, 0x04, 0x08, 0x03, 0x10, 0x04});
    const auto result =
        AttributeLookupGroupDeserializer::Deserialize(full, AttributeSource::Default, f.Stores(true));
    EXPECT_EQ(result.Find(ThreeD(20))->at("Line"), "L-1");

    // The same bytes read for the other source resolve object 1 through PidStorage, so element 5
    // carries the table in place of element 20.
    const auto pid =
        AttributeLookupGroupDeserializer::Deserialize(full, AttributeSource::SorviPid, f.Stores(true));
    ASSERT_EQ(pid.Elements().size(), 1U);
    EXPECT_EQ(pid.Find(ElementIdentifier(5, ElementSource::SorviPid))->at("line"), "L-1");
}

// Each case holds one defect, and the numeric ones sit right at the edge of the fixture: string 5
// of four, object 4 of 0..3. Object 3, which exists but has no element, is not an error and so
// does not appear here.
TEST(AttributeLookupGroupDeserializer, RefusesBadNumbersRepeatsAndDamage) {
    Fixture f;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    const std::vector<Case> cases = {
        {"names differing only in case",
         LookupFile({Group(1, {{Direct("Tag"), Global(2)}, {Direct("TAG"), Global(2)}})})},
        {"global string beyond the store", LookupFile({Group(1, {{Global(5), Global(2)}})})},
        {"negative string number", LookupFile({Group(1, {{Global(-1), Global(2)}})})},
        {"local string without a local store", LookupFile({Group(1, {{Local(1), Global(2)}})})},
        {"object beyond the GUID store", LookupFile({Group(4, {})})},
        {"negative object number", LookupFile({Group(-1, {})})},
        {"one object twice", LookupFile({Group(1, {}), Group(1, {})})},
        {"truncated", Bytes({0x12, 0x05, 0x0a, 0x03, 0x08})},
        {"wrong wire type for a group", Bytes({0x12, 0x02, 0x08, 0x01})},
        {"string reference with a fixed64 number",
         Bytes({0x12, 0x0e, 0x0a, 0x0c, 0x12, 0x0a, 0x0a, 0x08, 0x09, 0, 0, 0, 0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        // Any error derived from base::Error passes, so this pins down that reading fails but not
        // with which message. The case name is streamed so that a failure tells which input was
        // accepted.
        EXPECT_THROW(
            AttributeLookupGroupDeserializer::Deserialize(c.file, AttributeSource::Default, f.Stores()),
            base::Error)
            << c.name;
    }
}

TEST(AttributeLookupGroupDeserializer, UnknownSourceFailsBeforeReading) {
    Fixture f;
    try {
        // Neither the source nor the bytes are usable. Getting the argument error, and not one
        // about the data, shows that the source is checked first; any other exception type escapes
        // the catch and fails the test.
        AttributeLookupGroupDeserializer::Deserialize(Bytes({0xff}), static_cast<AttributeSource>(2),
                                                      f.Stores());
        FAIL();
    } catch (const base::ArgumentOutOfRangeError& error) {
        EXPECT_NE(std::string(error.what()).find("attributeSource"), std::string::npos);
    }
}

// ---- attribute sets ----

struct Recorder final : IDeserializeHandler {
    // Both refusals compare the whole text. A null name or value is never refused, since there is
    // nothing to compare.
    std::optional<std::string> RefusedName;
    std::optional<std::string> RefusedValue;
    // Values ending so are refused, and said to be refused before they are asked for.
    std::optional<std::string> RefusedAhead;
    // One line per call, in call order. Tests compare the whole list, so a missing, repeated or
    // misplaced call fails them as much as a wrong value does.
    std::vector<std::string> Events;

    static std::string Text(const std::string* s) { return s ? *s : "<none>"; }
    bool IsRefusedAhead(std::string_view value) const {
        return RefusedAhead && value.ends_with(*RefusedAhead);
    }
    // Answers without recording anything, so being asked leaves no trace in Events. With batches
    // on, the exact refusal in RefusedValue must be given here too, because
    // IsAttributeValueRequested is then not called for those values and "L-2" would otherwise be
    // delivered.
    bool MayRequestValue(const std::string*, const std::string_view* value) const override {
        return value == nullptr ||
               (!IsRefusedAhead(*value) && !(Batches.Taking && RefusedValue && *value == *RefusedValue));
    }

    bool IsAttributeNameRequested(const std::string* name) override {
        Events.push_back("name? " + Text(name));
        return !(RefusedName && name && *name == *RefusedName);
    }
    bool IsAttributeValueRequested(const std::string* name, const std::string* value) override {
        Events.push_back("value? " + Text(name) + "=" + Text(value));
        // Repeats the refusal given ahead, so a reader that asks value by value ends up reporting
        // the same values as one that asked MayRequestValue first.
        return !(RefusedValue && value && *value == *RefusedValue) && !(value && IsRefusedAhead(*value));
    }
    // Writes lines like "value Tag=P-100: 10 11 20". An empty element list leaves the line ending
    // in the colon, and the source of an identifier is not recorded.
    void HandleAttributeValue(const std::string* name, const std::string* value,
                              const std::vector<ElementIdentifier>& elementIdentifiers) override {
        std::string line = "value " + Text(name) + "=" + Text(value) + ":";
        for (const auto& id : elementIdentifiers) {
            line += " " + std::to_string(id.Id());
        }
        Events.push_back(line);
    }
    void HandleAttributeSetFinished(const std::string* name) override {
        // Batches may be filled in any order in time; copying them over by index restores the
        // order of the file before the "done" line. Doing this earlier could miss batches that are
        // still being filled.
        if (Batches.Taking) {
            EXPECT_TRUE(Batches.AllEnded()) << Text(name);
            for (const auto& batch : Batches.Values) {
                Events.insert(Events.end(), batch.begin(), batch.end());
            }
            // BeginBatches expects an empty list, so without this a second large set read by the
            // same recorder would fail there.
            Batches.Values.clear();
        }
        Events.push_back("done " + Text(name));
    }
    void HandleDeserializeFinished() override { Events.push_back("finished"); }

    // With `Taking`, the values of the large set asked for come in batches, recorded as HandleAttributeValue
    // records them (ValueRefused also said ahead: the receiver is not asked).
    struct BatchRecorder final : IValueBatchReceiver {
        bool Taking = false;
        std::string Name;
        // One list per batch. The outer vector gets its size in BeginBatches and is not resized
        // while batches are filled, so threads working on different batches touch different lists
        // and need no lock.
        std::vector<std::vector<std::string>> Values;
        // A plain array, because atomics cannot be copied or moved as a resizable vector would
        // need. make_unique starts every counter at zero.
        std::unique_ptr<std::atomic<int>[]> Ended;
        void BeginBatches(std::size_t count) override {
            EXPECT_TRUE(Values.empty());
            Values.assign(count, {});
            Ended = std::make_unique<std::atomic<int>[]>(count);
        }
        // May run on a helper thread, so it writes to its own batch and leaves Events alone. The
        // text is copied into the line, so the view need not outlive the call.
        void AddBatchValue(std::size_t batch, const std::string_view* value,
                           std::span<const ElementIdentifier> elements) override {
            ASSERT_LT(batch, Values.size());
            EXPECT_EQ(Ended[batch].load(), 0) << batch;
            std::string line = "value " + Name + "=" + (value ? std::string(*value) : "<none>") + ":";
            for (const auto& id : elements) {
                line += " " + std::to_string(id.Id());
            }
            Values[batch].push_back(line);
        }
        void EndBatch(std::size_t batch) override {
            ASSERT_LT(batch, Values.size());
            // Counting, and not just setting a flag, makes a batch that is ended twice fail here.
            EXPECT_EQ(++Ended[batch], 1) << batch;
        }
        // A batch that received no values must still have been ended. With no batches at all the
        // answer is true.
        bool AllEnded() const {
            for (std::size_t b = 0; b < Values.size(); ++b) {
                if (Ended[b].load() != 1) {
                    return false;
                }
            }
            return true;
        }
    } Batches;
    // Returning null keeps the reader on the calls for single values. The set's name is stored
    // here because AddBatchValue is not given it, and each recorded line needs it.
    IValueBatchReceiver* ValueBatches(const std::string* name) override {
        if (!Batches.Taking) {
            return nullptr;
        }
        Batches.Name = Text(name);
        return &Batches;
    }
};

// Values keep the order given here as they are inserted, and the expected transcripts are written
// in that order.
SM::AttributeSetRepresentation Set(
    SM::StringIdentifier key,
    std::vector<std::pair<SM::StringIdentifier, std::vector<std::int32_t>>> values) {
    SM::AttributeSetRepresentation set;
    set.Key = std::move(key);
    for (auto& [value, ids] : values) {
        set.AttributeValueIds.insert({value, ids});
    }
    return set;
}

// Like LookupFile, this creates the local store even when it has no texts.
std::vector<std::uint8_t> SetFile(std::vector<SM::AttributeSetRepresentation> sets,
                                  std::vector<std::string> local = {}) {
    SM::AttributeSetContainer container;
    container.LocalStringStore.emplace().StringStore = std::move(local);
    container.AttributeSetCollection.emplace().AttributeSets = std::move(sets);
    return MeshSerializer::SerializeToBytes(container);
}

TEST(AttributeSetRepresentationDeserializer, ReportsRequestedValuesWithTheirElements) {
    Fixture f;
    const auto file = SetFile(
        {Set(Global(1), {{Global(2), {0, 1, 3}}, {Local(1), {2}}, {Direct("none"), {3}}}),
         Set(Global(3), {{Global(4), {1}}}), Set(Direct("Skipped"), {{Global(4), {2}}}), Set(Global(1), {})},
        {"P-200"});
    // "Line" is refused as a name, so neither its values nor a "done" follow. "none" is refused as
    // a value, so it is asked about but not reported. The fourth set has no values and leaves no
    // event, not even the question for its name.
    Recorder recorder;
    recorder.RefusedName = "Line";
    recorder.RefusedValue = "none";
    AttributeSetRepresentationDeserializer::Deserialize(file, AttributeSource::Default, f.Stores(), recorder);
    EXPECT_EQ(recorder.Events, (std::vector<std::string>{
                                   "name? Tag",
                                   "value? Tag=P-100",
                                   "value Tag=P-100: 10 11 20",
                                   "value? Tag=P-200",
                                   "value Tag=P-200: 30",
                                   "value? Tag=none",
                                   "done Tag",
                                   "name? Line",
                                   "name? Skipped",
                                   "value? Skipped=L-1",
                                   "value Skipped=L-1: 30",
                                   "done Skipped",
                                   "finished",
                               }));
}

// In both encodings string 1 names the set, string 2 is its value and objects 0 and 2 carry it,
// which gives elements 10, 11 and 30.
TEST(AttributeSetRepresentationDeserializer, OldFormatAndPackedNumbersReadTheSame) {
    Fixture f;
    // set { 1: 1, 2: { 1: 2, 2: 0, 2: 2 } } and the same with a packed run of numbers
    const auto unpacked = Bytes({0x0a, 0x0a, 0x08, 0x01, 0x12, 0x06, 0x08, 0x02, 0x10, 0x00, 0x10, 0x02});
    const auto packed = Bytes({0x0a, 0x0a, 0x08, 0x01, 0x12, 0x06, 0x08, 0x02, 0x12, 0x02, 0x00, 0x02});
    for (const auto& file : {unpacked, packed}) {
        Recorder recorder;
        AttributeSetRepresentationDeserializer::Deserialize(file, AttributeSource::Default, f.Stores(true),
                                                            recorder);
        EXPECT_EQ(recorder.Events,
                  (std::vector<std::string>{"name? Tag", "value? Tag=P-100", "value Tag=P-100: 10 11 30",
                                            "done Tag", "finished"}));
    }
}

TEST(AttributeSetRepresentationDeserializer, UnknownObjectsGiveAnEmptyListAndBadNumbersFail) {
    Fixture f;
    Recorder recorder;
    AttributeSetRepresentationDeserializer::Deserialize(SetFile({Set(Global(1), {{Global(2), {3}}})}),
                                                        AttributeSource::SorviPid, f.Stores(), recorder);
    // Object 3 is a valid number without an element in PidStorage, so the value is still reported,
    // with an empty list. It is event 2, after the two questions.
    EXPECT_EQ(recorder.Events[2], "value Tag=P-100:");

    // Object 4 is past the four GUIDs, string 9 past the four global texts, and local string 1 has
    // no text behind it; the last input is malformed as bytes.
    for (const auto& file :
         {SetFile({Set(Global(1), {{Global(2), {4}}})}), SetFile({Set(Global(9), {{Global(2), {0}}})}),
          SetFile({Set(Global(1), {{Local(1), {0}}})}), Bytes({0x12, 0x03, 0x0a, 0x05, 0x00})}) {
        Recorder failing;
        EXPECT_THROW(AttributeSetRepresentationDeserializer::Deserialize(file, AttributeSource::Default,
                                                                         f.Stores(), failing),
                     base::Error);
    }

    // A refused name is skipped undecoded, bad numbers in it included.
    Recorder refusing;
    refusing.RefusedName = "Tag";
    AttributeSetRepresentationDeserializer::Deserialize(SetFile({Set(Global(1), {{Global(2), {99}}})}),
                                                        AttributeSource::Default, f.Stores(), refusing);
    EXPECT_EQ(refusing.Events, (std::vector<std::string>{"name? Tag", "finished"}));
}

TEST(AttributeSetRepresentationDeserializer, TheModelsElementsAreFoundByTheirRowsSetAfterSet) {
    Fixture f;
    // Rows 0..2 carry objects 2, 0 and 2 again (the later row is the one named); object 1 is not in it.
    std::vector<elements::ElementData> rows;
    // An element's identifier is its row, so object 0 is element 1, and object 2 is element 2
    // because row 2 wins over row 0. Objects 1 and 3 have no row, so the four numbers in the set
    // yield "1 2".
    for (const int object : {2, 0, 2}) {
        rows.emplace_back(ObjectGuid(object), 0, 0, u'/');
    }
    elements::ElementStorage model(std::move(rows), nullptr, nullptr, std::nullopt, std::nullopt);
    AttributeStores stores{&f.Guids, &f.Strings, &model, &f.PidStorage, false};
    const auto file = SetFile({Set(Global(1), {{Global(2), {0, 1, 2, 3}}})});
    // The second pass uses the same stores and model, so anything kept from the first must give
    // the same answer.
    for (int pass = 0; pass < 2; ++pass) {
        Recorder recorder;
        AttributeSetRepresentationDeserializer::Deserialize(file, AttributeSource::Default, stores, recorder);
        EXPECT_EQ(recorder.Events[2], "value Tag=P-100: 1 2") << pass;
    }
    // Another table at the same place: its objects are looked up again.
    f.Guids.Store[3] = ObjectGuid(0);
    Recorder recorder;
    AttributeSetRepresentationDeserializer::Deserialize(file, AttributeSource::Default, stores, recorder);
    EXPECT_EQ(recorder.Events[2], "value Tag=P-100: 1 2 1");
    Recorder failing;
    EXPECT_THROW(
        AttributeSetRepresentationDeserializer::Deserialize(SetFile({Set(Global(1), {{Global(2), {4}}})}),
                                                            AttributeSource::Default, stores, failing),
        base::Error);
}

// A set of many values read by helper threads makes the same calls in the same order as when it is read on
// one thread: values of every string form, refused values, several elements or none, objects the model
// lacks, an entry of unusual shape, values of very many elements, whose numbers are read in pieces; and a
// damaged entry in the middle, or a number outside the table in a large entry, fails with the same error
// after the same calls. Values the handler refuses ahead are not asked for on the reader's thread then, and
// make no other difference.
TEST(AttributeSetRepresentationDeserializer, ALargeSetReadOnSeveralThreadsMakesTheSameCalls) {
    Fixture f;
    constexpr int Objects = 30'000;
    // The four objects of the fixture go, so numbers in this test refer to the 30,000 GUIDs added
    // below; the global strings stay in use.
    f.Guids.Store.clear();
    std::vector<elements::ElementData> rows;
    for (int n = 0; n < Objects; ++n) {
        core::Guid::Bytes bytes{};
        // The number is spread over three bytes to keep all GUIDs distinct: 300 becomes 44 and 1,
        // where a single byte would make it equal to 44.
        bytes[0] = static_cast<std::uint8_t>(n);
        bytes[1] = static_cast<std::uint8_t>(n >> 8);
        bytes[2] = static_cast<std::uint8_t>(n >> 16);
        bytes[3] = 1;
        f.Guids.Store.push_back(core::Guid(bytes));
        // Every seventh object is not in the model.
        if (n % 7 != 3) {
            // Objects 3, 10, 17 and so on get no row. From object 4 on, an element's identifier is
            // therefore smaller than its object's number.
            rows.emplace_back(core::Guid(bytes), 0, 0, u'/');
        }
    }
    elements::ElementStorage model(std::move(rows), nullptr, nullptr, std::nullopt, std::nullopt);
    AttributeStores stores{&f.Guids, &f.Strings, &model, &f.PidStorage, false};
    std::vector<std::pair<SM::StringIdentifier, std::vector<std::int32_t>>> values;
    for (int i = 0; i < 60'000; ++i) {
        // Each entry of a set has its own value: the first few name global and local texts and none.
        const SM::StringIdentifier value = i < 4    ? Global(1 + i)
                                           : i < 7  ? Local(i - 3)
                                           : i == 7 ? Local(0)
                                                    : Direct("Value number " + std::to_string(i));
        std::vector<std::int32_t> ids;
        // Gives zero, one or two objects in turn: entry 5 gets (5 * 13) = 65 and 65 + 7919 = 7984.
        // The remainder keeps every number inside the table.
        for (int k = 0; k < i % 3; ++k) {
            ids.push_back((i * 13 + k * 7919) % Objects);
        }
        values.emplace_back(value, std::move(ids));
    }
    // Two values of very many elements, one of them refused ahead.
    for (const int large : {30'000, 50'007}) {
        auto& ids = values[large].second;
        for (int k = 0; k < 200'000; ++k) {
            // Steps of seven share no factor with 30,000, so the run passes through every object,
            // more than six times in all, before it ends.
            ids.push_back((k * 7 + large) % Objects);
        }
    }
    const std::vector<std::string> local = {"L-1", "L-2", "L-3"};
    // A large set of a refused name before the one asked for.
    const auto file =
        SetFile({Set(Global(3), values), Set(Global(1), values), Set(Global(3), {{Global(4), {1}}})}, local);
    // The same set with one value's string number outside the local store, two thirds of the way in.
    auto damagedValues = values;
    damagedValues[41'111].first = Local(9);
    const auto damaged = SetFile({Set(Global(1), damagedValues)}, local);
    // And with an object number past the table in the middle of a large value: one always asked for,
    // and one refused ahead in one of the modes, which then steps over its numbers undecoded.
    std::vector<std::vector<std::uint8_t>> damagedLarge;
    // The order matters further down: index 0 is the damaged value that is always requested, index
    // 1 the one that may be refused ahead.
    for (const int large : {30'000, 50'007}) {
        auto pastTheTable = values;
        pastTheTable[large].second[100'000] = Objects + 5;
        damagedLarge.push_back(SetFile({Set(Global(1), pastTheTable)}, local));
    }

    // Returns the transcript together with the error text, which is empty on success. Events
    // recorded before a failure are kept, so two failing reads can be compared call by call.
    const auto read = [&](const std::vector<std::uint8_t>& bytes, unsigned threads, bool refuseAhead,
                          bool batches = false) {
        Recorder recorder;
        recorder.Batches.Taking = batches;
        recorder.RefusedValue = "L-2";
        recorder.RefusedName = "Line";
        if (refuseAhead) {
            recorder.RefusedAhead = "7";
        }
        std::string error;
        try {
            AttributeSetRepresentationDeserializer::Deserialize(bytes, AttributeSource::Default, stores,
                                                                recorder, threads);
        } catch (const base::Error& e) {
            error = e.what();
        }
        return std::make_pair(recorder.Events, error);
    };
    for (const bool refuseAhead : {false, true}) {
        SCOPED_TRACE(refuseAhead ? "refused ahead" : "asked one by one");
        // Read on one thread, less the questions of the values refused ahead, which helpers do not ask
        // again; the refused values themselves were never reported.
        const auto expected = [&](std::pair<std::vector<std::string>, std::string> alone) {
            // Drops the questions for direct values such as "Value number 17". Lines that report
            // values start with "value " without the question mark and are untouched, so a refused
            // value that was wrongly reported would still show up. Without refusal ahead nothing
            // is removed.
            std::erase_if(alone.first, [&](const std::string& event) {
                return refuseAhead && event.starts_with("value? Tag=Value number") && event.ends_with("7");
            });
            return alone;
        };
        const auto alone = expected(read(file, 1, refuseAhead));
        EXPECT_EQ(alone.second, "");
        // The questions alone number at most 60,000, so passing 70,000 proves that reported values
        // are in the transcript as well, and that two empty transcripts are not being compared.
        EXPECT_GT(alone.first.size(), 70'000u);
        EXPECT_EQ(alone.first.back(), "finished");
        const auto damagedAlone = expected(read(damaged, 1, refuseAhead));
        EXPECT_NE(damagedAlone.second, "");
        std::vector<std::pair<std::vector<std::string>, std::string>> damagedLargeAlone;
        for (const auto& file : damagedLarge) {
            damagedLargeAlone.push_back(expected(read(file, 1, refuseAhead)));
        }
        EXPECT_NE(damagedLargeAlone[0].second, "");
        // The bad object number sits in a value ending in 7. Refused ahead, its numbers are
        // stepped over and the read succeeds; otherwise it must fail.
        EXPECT_EQ(damagedLargeAlone[1].second == "", refuseAhead);
        // The result must not depend on how the work is split, so each thread count is compared
        // with the same single-thread transcript.
        for (const unsigned threads : {2u, 4u, 8u}) {
            SCOPED_TRACE(threads);
            const auto together = read(file, threads, refuseAhead);
            EXPECT_EQ(together.second, "");
            EXPECT_TRUE(together.first == alone.first);
            const auto damagedTogether = read(damaged, threads, refuseAhead);
            EXPECT_EQ(damagedTogether.second, damagedAlone.second);
            EXPECT_TRUE(damagedTogether.first == damagedAlone.first);
            for (std::size_t k = 0; k < damagedLarge.size(); ++k) {
                const auto damagedLargeTogether = read(damagedLarge[k], threads, refuseAhead);
                EXPECT_EQ(damagedLargeTogether.second, damagedLargeAlone[k].second) << k;
                EXPECT_TRUE(damagedLargeTogether.first == damagedLargeAlone[k].first) << k;
            }
            // Handed in batches from the helpers: the same values, in the same order, without the
            // questions; a damaged set fails as it does read alone.
            auto unasked = alone.first;
            std::erase_if(unasked, [](const std::string& event) { return event.starts_with("value? Tag"); });
            const auto batched = read(file, threads, refuseAhead, true);
            EXPECT_EQ(batched.second, "");
            EXPECT_TRUE(batched.first == unasked);
            // Just the error is compared. Batched values reach Events when the set finishes, so a
            // set that fails midway leaves them out and its transcript differs from the one read
            // alone.
            EXPECT_EQ(read(damaged, threads, refuseAhead, true).second, damagedAlone.second);
            for (std::size_t k = 0; k < damagedLarge.size(); ++k) {
                EXPECT_EQ(read(damagedLarge[k], threads, refuseAhead, true).second,
                          damagedLargeAlone[k].second)
                    << k;
            }
        }
    }
}

}  // namespace
}  // namespace qzr::model
