// libFuzzer target for the attribute set reader and the lookup group reader: any input must end in a
// report or an error of ours, never a crash, a sanitizer report or an unbounded allocation. The first
// input byte picks the old or the new string format. With QZR_FUZZ_SEEDS=<folder> the target first
// writes its seed files there, made by our own writer.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/services/ObjectPool.h"
#include "model/elements/ElementIdentifierEnumerator.h"
#include "model/files/AttributeLookupGroupDeserializer.h"
#include "model/files/AttributeSetRepresentationDeserializer.h"
#include "model/schema/MeshSerializer.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

namespace SM = qzr::model::SerializationModel;
using qzr::model::elements::ElementIdentifier;
using qzr::model::elements::ElementSource;

// Objects with an even last byte have two elements, the others none.
class Storage final : public qzr::model::elements::IElementStorage {
public:
    qzr::model::elements::ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(
        const qzr::core::Guid& uid) override {
        return qzr::model::elements::ElementIdentifierEnumerator::Create(*this, uid);
    }
    std::int32_t InternalGetElementCount(const qzr::core::Guid& uid) override {
        // The last byte alone decides, so the eight GUIDs of World alternate between two elements
        // (0, 2, 4, 6) and none (1, 3, 5, 7).
        return uid.ToByteArray()[15] % 2 == 0 ? 2 : 0;
    }
    ElementIdentifier InternalGetValueAt(const qzr::core::Guid& uid, std::int32_t index) override {
        // Doubling the byte keeps the ids of different objects apart: last byte 4 gives ids 8 and
        // 9, last byte 6 gives 12 and 13.
        return ElementIdentifier(uid.ToByteArray()[15] * 2 + index, ElementSource::ThreeD);
    }
    // The locks can be empty because elements are computed from the GUID and there is no stored
    // state to guard.
    void InternalEnterReadLock() override {}
    void InternalExitReadLock() override {}
    // The co_return makes this a coroutine, so callers get a generator that yields nothing.
    qzr::base::Generator<ElementIdentifier> Ids() const override { co_return; }
    bool IsInitialized() const override { return true; }
};

struct Handler final : qzr::model::IDeserializeHandler {
    std::size_t Seen = 0;
    bool IsAttributeNameRequested(const std::string* name) override {
        // ReadSet asks this once per set, at its first value entry. A refusal makes it skip the
        // entries and the finished call. A set without a name is accepted.
        return name == nullptr || name->size() % 3 != 1;
    }
    bool IsAttributeValueRequested(const std::string*, const std::string* value) override {
        // Asked at an entry's first object numbers; a refusal has them skipped instead of looked
        // up.
        return value == nullptr || value->size() % 2 == 0;
    }
    void HandleAttributeValue(const std::string* name, const std::string* value,
                              const std::vector<ElementIdentifier>& elementIdentifiers) override {
        // A set or entry may carry no string, so null pointers must be expected here and count as
        // zero.
        Seen += (name ? name->size() : 0) + (value ? value->size() : 0) + elementIdentifiers.size();
    }
    void HandleAttributeSetFinished(const std::string* name) override { Seen += name ? name->size() : 0; }
    void HandleDeserializeFinished() override {}
};

struct World {
    // The lengths give Handler both answers: as a name only "Line" (4) is refused, as a value
    // "Tag" (3) and "P-100" (5) are.
    SM::AttributeStringStore Strings{{"Tag", "P-100", "", "Line"}};
    SM::ObjectGuidStore Guids;
    // This is not an ElementStorage, so the set reader gets no row table: it reads every set on
    // the calling thread and looks objects up by GUID.
    Storage Elements;
    World() {
        for (std::uint8_t n = 0; n < 8; ++n) {
            qzr::core::Guid::Bytes bytes{};
            bytes[15] = n;
            // Position n holds the GUID ending in n, since object numbers in a file index this
            // table.
            Guids.Store.push_back(qzr::core::Guid(bytes));
        }
    }
};

World& TheWorld() {
    // Built on first use and shared by all inputs. It must stay unchanged between them, or a
    // failing input may not fail again when run alone.
    static World world;
    return world;
}

void Write(const std::filesystem::path& path, std::uint8_t format, const std::vector<std::uint8_t>& bytes) {
    // Binary mode keeps 0x0a bytes from being expanded on platforms that translate line ends.
    std::ofstream out(path, std::ios::binary);
    // The format byte goes first because LLVMFuzzerTestOneInput takes it off before reading the
    // rest as the file.
    out.put(static_cast<char>(format));
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteSeeds(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    SM::AttributeSetContainer sets;
    sets.LocalStringStore.emplace().StringStore = {"local"};
    auto& set = sets.AttributeSetCollection.emplace().AttributeSets.emplace_back();
    set.Key.GlobalStringStoreId = 1;
    // The three entries name their value in the three ways a StringIdentifier can: global id,
    // local id and inline text. Their object numbers 0 to 4 lie within World's eight GUIDs.
    set.AttributeValueIds.insert({SM::StringIdentifier{2, std::nullopt, std::nullopt}, {0, 1, 2}});
    set.AttributeValueIds.insert({SM::StringIdentifier{std::nullopt, 1, std::nullopt}, {3}});
    set.AttributeValueIds.insert({SM::StringIdentifier{std::nullopt, std::nullopt, std::string("x")}, {4}});
    Write(folder / "set", 0, qzr::model::MeshSerializer::SerializeToBytes(sets));

    SM::AttributeLookupGroupContainer groups;
    groups.LocalStringStore.emplace().StringStore = {"Material"};
    auto& group = groups.LookupGroupCollection.emplace().LookupGroups.emplace_back();
    group.Id = 2;
    group.Metadata.insert({SM::StringIdentifier{std::nullopt, 1, std::nullopt},
                           SM::StringIdentifier{4, std::nullopt, std::nullopt}});
    // Format 2 sets only bit 1: lookup group reader, new strings.
    Write(folder / "lookup", 2, qzr::model::MeshSerializer::SerializeToBytes(groups));

    // Old format: a set { 1: 1, 2: { 1: 2, 2: 0 } } and a group { 1: 2, 2: { 1: 1, 2: 4 } }.
    Write(folder / "old-set", 1, {0x0a, 0x08, 0x08, 0x01, 0x12, 0x04, 0x08, 0x02, 0x10, 0x00});
    Write(folder / "old-lookup", 3, {0x0a, 0x08, 0x08, 0x02, 0x12, 0x04, 0x08, 0x01, 0x10, 0x04});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        WriteSeeds(*folder);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without this check data[0] would be read out of bounds and size - 1 would wrap around.
    if (size == 0) {
        return 0;
    }
    auto& world = TheWorld();
    // Bit 0 selects the old string format and bit 1, below, the reader; higher bits are ignored,
    // so 0x05 reads a set in the old format.
    const qzr::model::AttributeStores stores{&world.Guids, &world.Strings, &world.Elements, &world.Elements,
                                             (data[0] & 1) != 0};
    // A view of the fuzzer's own buffer without a copy; a one-byte input gives an empty file.
    const std::span<const std::uint8_t> file(data + 1, size - 1);
    // Only base::Error counts as a proper rejection. Any other exception, such as std::bad_alloc,
    // leaves the function and is reported as a crash.
    try {
        if ((data[0] & 2) == 0) {
            Handler handler;
            qzr::model::AttributeSetRepresentationDeserializer::Deserialize(
                file, qzr::model::AttributeSource::Default, stores, handler);
        } else {
            qzr::model::AttributeLookupGroupDeserializer::Deserialize(
                file, qzr::model::AttributeSource::SorviPid, stores);
        }
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
