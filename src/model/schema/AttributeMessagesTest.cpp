/*
 * Pins down the wire bytes of the attribute messages and the behaviour of their lookups. Wire
 * cases compare a written message with hex text or read such text back; lookup cases work on small
 * stores built by hand. The hex is protobuf encoding, where a field's first byte is its number
 * times 8 plus its wire type: 08 is field 1 as a varint, 0a is field 1 with a length. Malformed
 * input is expected to give a FormatError, a failed lookup an ArgumentOutOfRangeError or
 * InvalidOperationError.
 */
#include "model/schema/AttributeMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "base/Errors.h"
#include "model/schema/DocumentTestBytes.h"
#include "model/schema/MeshSerializer.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;
using Bytes = std::vector<std::uint8_t>;
using testbytes::FromHex;
using testbytes::Hex;
using testbytes::Read;
using testbytes::Written;

core::Guid G(std::string_view text) {
    return core::Guid::Parse(text);
}

TEST(AttributeMessages, StringIdentifiersWriteEachFormThatHasAValue) {
    SM::StringIdentifier global;
    // Presence decides, not the value: a number 0 that is set is written, while an identifier with
    // nothing set takes no bytes.
    global.GlobalStringStoreId = 0;
    EXPECT_EQ(Written(global), "08 00");
    EXPECT_EQ(Written(SM::StringIdentifier{}), "");

    SM::AttributeSetRepresentation set;
    EXPECT_EQ(Written(set), "0a 00") << "the key is always written, empty when it holds nothing";

    // The values follow the declaration order: global, local, direct. They become 08 03 for field
    // 1, 10 04 for field 2, and 1a 01 78 for field 3, a text of one byte.
    SM::StringIdentifier all{3, 4, std::string("x")};
    EXPECT_EQ(Written(all), "08 03 10 04 1a 01 78");
    EXPECT_EQ(Read<SM::StringIdentifier>("08 03 10 04 1a 01 78"), all);
}

TEST(AttributeMessages, StringIdentifierEqualityAndHashFollowAllThreeForms) {
    const SM::StringIdentifier a{1, std::nullopt, std::nullopt};
    const SM::StringIdentifier b{std::nullopt, 1, std::nullopt};
    // The same number in different stores names different texts, so the two must not be equal.
    EXPECT_NE(a, b);
    EXPECT_EQ(a, (SM::StringIdentifier{1, std::nullopt, std::nullopt}));
    EXPECT_EQ(SM::StringIdentifier{}.GetHashCode(), 0);
    // ((local ^ global * 397) * 397) ^ text
    EXPECT_EQ(a.GetHashCode(), 397 * 397);
    // A local 1 is multiplied once, (1 ^ 0) * 397, and a global 1 twice, so the same number hashes
    // differently in the two forms.
    EXPECT_EQ(b.GetHashCode(), 397);
}

TEST(AttributeMessages, SetMappingIgnoresLetterCaseAndOmitsFileZero) {
    SM::AttributeSetMapping mapping;
    mapping.AttributeSetLookup.insert_or_assign("Tag", 0);
    // The entry's 5 bytes are the key alone: a file number 0 is left out, and reading must supply
    // it again.
    EXPECT_EQ(Written(mapping), "0a 05 0a 03 54 61 67");
    const auto zero = Read<SM::AttributeSetMapping>("0a 05 0a 03 54 61 67");
    EXPECT_EQ(zero.AttributeSetLookup.at("TAG"), 0);

    // "Tag" -> 3, then "TAG" -> 4
    const auto later = Read<SM::AttributeSetMapping>("0a 07 0a 03 54 61 67 10 03 0a 07 0a 03 54 41 47 10 04");
    // The second entry overwrites the first instead of being refused, unlike the pair maps further
    // down, where a repeated key is a FormatError.
    ASSERT_EQ(later.AttributeSetLookup.size(), 1U);
    EXPECT_EQ(later.AttributeSetLookup.at("tag"), 4);
}

TEST(AttributeMessages, EmptyStringKeepsItsPlaceInTheStore) {
    SM::AttributeStringStore store;
    store.StringStore = {"a", "", "b"};
    // The 0a 00 in the middle is the empty text. Without it "b" would move from number 3 to number
    // 2, and every reference to it would be wrong.
    EXPECT_EQ(Written(store), "0a 01 61 0a 00 0a 01 62");
    const auto read = Read<SM::AttributeStringStore>("0a 01 61 0a 00 0a 01 62");
    EXPECT_EQ(read.StringStore, store.StringStore);
}

TEST(AttributeMessages, StringStoreNumbersStartAtOne) {
    SM::AttributeStringStore store;
    store.StringStore = {"first", "second"};
    EXPECT_EQ(store[0], nullptr);
    ASSERT_NE(store[1], nullptr);
    EXPECT_EQ(*store[1], "first");
    EXPECT_EQ(*store[2], "second");
    EXPECT_EQ(store[1], store[1]) << "one text instance per entry";
    EXPECT_THROW(store[3], base::ArgumentOutOfRangeError);
    EXPECT_THROW(store[-1], base::ArgumentOutOfRangeError);
}

TEST(AttributeMessages, GuidOrderComparesTheByteFormNotTheText) {
    const SM::GuidSortComparer order;
    // The byte form stores the first group lowest byte first: 00000001 begins 01 00 00 00 and
    // 01000000 begins 00 00 00 01, so the greater text sorts lower. The final group keeps its text
    // order, which makes its 1 the last byte and puts that GUID below both others.
    const auto firstByteOne = G("00000001-0000-0000-0000-000000000000");
    const auto lastByteOne = G("00000000-0000-0000-0000-000000000001");
    const auto highByteOne = G("01000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(order(lastByteOne, firstByteOne));
    EXPECT_EQ(SM::GuidSortComparer::Compare(firstByteOne, lastByteOne), 1);
    EXPECT_TRUE(order(highByteOne, firstByteOne));
    EXPECT_EQ(SM::GuidSortComparer::Compare(highByteOne, highByteOne), 0);
    EXPECT_EQ(SM::GuidSortComparer::Compare(highByteOne, firstByteOne), -1);
}

TEST(AttributeMessages, GuidStoreFindsPositionsAndNamesTheMissingGuid) {
    SM::ObjectGuidStore store;
    store.Store = {G("01000000-0000-0000-0000-000000000000"), G("00000001-0000-0000-0000-000000000000"),
                   G("00000000-0000-0000-0000-0000000000ff")};
    // IndexOf searches by halving, so the store has to be in this order first; the GUID listed
    // last moves to the front.
    std::sort(store.Store.begin(), store.Store.end(), SM::GuidSortComparer());
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(store.IndexOf(store.Store[i]), i);
        EXPECT_EQ(store[i], store.Store[i]);
    }
    EXPECT_THROW(store[3], base::ArgumentOutOfRangeError);
    EXPECT_THROW(store[-1], base::ArgumentOutOfRangeError);
    try {
        // The GUID is given in upper case and the message is expected in lower case, so the error
        // prints the parsed GUID and not the text passed in.
        store.IndexOf(G("AABBCCDD-0000-0000-0000-000000000000"));
        FAIL();
    } catch (const base::InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "Guid not found in store: aabbccdd-0000-0000-0000-000000000000");
    }
}

TEST(AttributeMessages, GuidStoreReadAtItsSizeGivesWhatTheSerializerReadsAndFailsAsItDoes) {
    SM::ObjectGuidStore written;
    written.Store = {G("01000000-0000-0000-0000-000000000000"), G("00000000-0000-0000-0000-000000000000"),
                     G("00000000-0000-0000-0000-0000000000ff"), G("aabbccdd-0011-2233-4455-66778899aabb")};
    Bytes bytes = MeshSerializer::SerializeToBytes(written);
    // A field the store does not know sits between the entries.
    const Bytes unknown = {0x18, 0x05};
    // bytes[0] is the first entry's tag and bytes[1] its length, so 2 + bytes[1] is the offset
    // just behind that entry. The inserted 18 05 is field 3 with the value 5.
    bytes.insert(bytes.begin() + 2 + bytes[1], unknown.begin(), unknown.end());
    const auto read = SM::ObjectGuidStore::Read(bytes);
    EXPECT_EQ(read.Store, MeshSerializer::Deserialize<SM::ObjectGuidStore>(bytes).Store);
    EXPECT_EQ(read.Store, written.Store);
    // Counting the unknown field as an entry would have reserved room for five GUIDs instead of
    // four.
    EXPECT_EQ(read.Store.capacity(), read.Store.size());
    EXPECT_TRUE(SM::ObjectGuidStore::Read({}).Store.empty());

    // Cut inside the last entry, and an entry of the wrong wire type.
    const Bytes cut(bytes.begin(), bytes.end() - 3);
    // Field 1 as a varint, where an entry needs a length and its bytes.
    const Bytes wrongType = {0x08, 0x01};
    for (const Bytes& bad : {cut, wrongType}) {
        std::string expected;
        try {
            MeshSerializer::Deserialize<SM::ObjectGuidStore>(bad);
        } catch (const base::FormatError& error) {
            expected = error.what();
        }
        // Makes sure the serializer did fail and left a message, as there would be nothing to
        // compare with otherwise.
        ASSERT_FALSE(expected.empty());
        try {
            SM::ObjectGuidStore::Read(bad);
            ADD_FAILURE() << "read " << expected;
        } catch (const base::FormatError& error) {
            // expected is a std::string, so this compares the texts and not two pointers.
            EXPECT_EQ(error.what(), expected);
        }
    }
}

TEST(AttributeMessages, LookupFilePositionIsTheBoundAtOrAboveTheGuid) {
    SM::AttributeLookupGroupMapping mapping;
    // The first byte decides among all GUIDs here: the bounds are 10 and 20 in hex, and the probes
    // 01, 11 and 21 fall below, between and above them.
    const auto b0 = G("00000010-0000-0000-0000-000000000000");
    const auto b1 = G("00000020-0000-0000-0000-000000000000");
    mapping.AttributeFileBounds = {b0, b1};
    EXPECT_EQ(mapping.GetElementPositon(G("00000001-0000-0000-0000-000000000000")), 0);
    EXPECT_EQ(mapping.GetElementPositon(b0), 0);
    EXPECT_EQ(mapping.GetElementPositon(G("00000011-0000-0000-0000-000000000000")), 1);
    EXPECT_EQ(mapping.GetElementPositon(b1), 1);
    // Above the last bound the result is the bound count, 2, which is no position in the list. The
    // empty mapping below gives its count as well, 0.
    EXPECT_EQ(mapping.GetElementPositon(G("00000021-0000-0000-0000-000000000000")), 2);
    EXPECT_EQ(SM::AttributeLookupGroupMapping{}.GetElementPositon(b0), 0);
}

TEST(AttributeMessages, ContainersRoundTripAndRefuseRepeatedKeys) {
    SM::AttributeLookupGroupContainer container;
    container.LocalStringStore.emplace().StringStore = {"Tag"};
    auto& group = container.LookupGroupCollection.emplace().LookupGroups.emplace_back();
    group.Id = 7;
    // The key is number 1 of the local store, "Tag", and the value is given as direct text, so two
    // forms pass through one entry.
    group.Metadata.insert({SM::StringIdentifier{std::nullopt, 1, std::nullopt},
                           SM::StringIdentifier{std::nullopt, std::nullopt, std::string("P-1")}});
    const auto bytes = MeshSerializer::SerializeToBytes(container);
    const auto read = MeshSerializer::Deserialize<SM::AttributeLookupGroupContainer>(bytes);
    ASSERT_TRUE(read.LookupGroupCollection);
    ASSERT_EQ(read.LookupGroupCollection->LookupGroups.size(), 1U);
    EXPECT_EQ(read.LookupGroupCollection->LookupGroups[0].Id, 7);
    EXPECT_EQ(read.LookupGroupCollection->LookupGroups[0].Metadata.begin()->second.DirectValue, "P-1");

    // One group whose metadata names global string 1 twice.
    EXPECT_THROW(
        Read<SM::AttributeLookupGroup>("12 08 0a 02 08 01 12 02 08 02 12 08 0a 02 08 01 12 02 08 03"),
        base::FormatError);

    SM::AttributeSetRepresentation set;
    set.AttributeValueIds.insert({SM::StringIdentifier{2, std::nullopt, std::nullopt}, {0, 5}});
    // After the empty key 0a 00 comes one entry of 8 bytes: 0a 02 08 02 is the value's identifier,
    // global string 2, and 10 00 10 05 are positions 0 and 5. Position 0 is written too, since
    // dropping it would lose an object.
    EXPECT_EQ(Written(set), "0a 00 12 08 0a 02 08 02 10 00 10 05");
    // Packed object numbers read the same.
    const auto packed = Read<SM::AttributeSetRepresentation>("0a 00 12 08 0a 02 08 02 12 02 00 05");
    EXPECT_EQ(packed.AttributeValueIds.begin()->second, (std::vector<std::int32_t>{0, 5}));
    // Both entries name global string 2 and neither lists a position; the repeated key alone is
    // enough to be refused.
    EXPECT_THROW(Read<SM::AttributeSetRepresentation>("12 04 0a 02 08 02 12 04 0a 02 08 02"),
                 base::FormatError);
}

TEST(AttributeMessages, AttributeKeysAreOneFieldPerName) {
    SM::AttributeKeyList keys;
    keys.Keys = {"Name", "Tag"};
    // Each name has its own tag and length, 04 for "Name" and 03 for "Tag", and they keep the
    // order of the list.
    EXPECT_EQ(Written(keys), "0a 04 4e 61 6d 65 0a 03 54 61 67");
    EXPECT_EQ(Read<SM::AttributeKeyList>("0a 04 4e 61 6d 65 0a 03 54 61 67").Keys, keys.Keys);
}

}  // namespace
}  // namespace qzr::model
