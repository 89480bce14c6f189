// Our attribute file writer against protoc's raw decoder, and our streaming readers against files that
// protobuf's Python runtime wrote from an independent schema.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "model/elements/ElementIdentifierEnumerator.h"
#include "model/files/AttributeLookupGroupDeserializer.h"
#include "model/files/AttributeSetRepresentationDeserializer.h"
#include "model/schema/AttributeMessages.h"
#include "model/schema/DrawingMappingMessages.h"
#include "model/schema/ExternalFrameworkMessages.h"
#include "model/schema/MeshSerializer.h"
#include "testing/core/PeerFolderTest.h"

namespace qzr::model {
namespace {

namespace fs = std::filesystem;
namespace SM = SerializationModel;
using elements::ElementIdentifier;
using elements::ElementSource;

const fs::path kFixtures = fs::path(QZR_SOURCE_DIR) / "testing" / "fixtures";

// Stands in for a model's storage with one made-up element per GUID, so that the lookup reader can
// be checked without a scene.
class OneElementPerObject final : public elements::IElementStorage {
public:
    elements::ElementIdentifierEnumerator::Handle GetElementStorageIdentifier(
        const core::Guid& uid) override {
        return elements::ElementIdentifierEnumerator::Create(*this, uid);
    }
    std::int32_t InternalGetElementCount(const core::Guid&) override { return 1; }
    ElementIdentifier InternalGetValueAt(const core::Guid& uid, std::int32_t) override {
        // The number is derived from the GUID's last byte: a GUID ending in 1 gives element 101.
        // The offset of 100 keeps element numbers apart from store positions, so mixing them up
        // would show.
        return ElementIdentifier(100 + uid.ToByteArray()[15], ElementSource::ThreeD);
    }
    // The storage has no state that could change, so there is nothing to lock.
    void InternalEnterReadLock() override {}
    void InternalExitReadLock() override {}
    // The lone co_return makes this a coroutine that yields nothing.
    base::Generator<ElementIdentifier> Ids() const override { co_return; }
    bool IsInitialized() const override { return true; }
};

class AttributeMessagesPeer : public testing::PeerFolderTest {
protected:
    AttributeMessagesPeer() : PeerFolderTest("qzr-attribute-peer-") {}

    static std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
        const auto text = ReadText(path);
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }
};

// Raw decoding uses no schema and prints bare field numbers, so the expected text pins the numbers
// and the nesting that the writer puts on the wire.
TEST_F(AttributeMessagesPeer, ProtocReadsOurLookupGroupFile) {
    SM::AttributeLookupGroupContainer container;
    // The empty string must be written too: strings are referred to by position, and leaving one
    // out would shift those after it.
    container.LocalStringStore.emplace().StringStore = {"Tag", ""};
    auto& group = container.LookupGroupCollection.emplace().LookupGroups.emplace_back();
    group.Id = 7;
    // The name sets only its first member, to 0, and the value only its other two. The output must
    // show "1: 0" for the name, since a zero that is set differs from a member that is absent.
    group.Metadata.insert({SM::StringIdentifier{0, std::nullopt, std::nullopt},
                           SM::StringIdentifier{std::nullopt, 2, std::string("P-1")}});
    const auto bytes = MeshSerializer::SerializeToBytes(container);
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // protoc reads them.
    std::ofstream(_dir / "0.bytes", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    Run("protoc --decode_raw < " + Quote(_dir / "0.bytes") + " > " + Quote(_dir / "0.txt"));
    EXPECT_EQ(ReadText(_dir / "0.txt"),
              "1 {\n"
              "  1: \"Tag\"\n"
              "  1: \"\"\n"
              "}\n"
              "2 {\n"
              "  1 {\n"
              "    1: 7\n"
              "    2 {\n"
              "      1 {\n"
              "        1: 0\n"
              "      }\n"
              "      2 {\n"
              "        2: 2\n"
              "        3: \"P-1\"\n"
              "      }\n"
              "    }\n"
              "  }\n"
              "}\n");
}

TEST_F(AttributeMessagesPeer, ProtocReadsOurHostBlocksAndDrawingMappings) {
    namespace EF = SM::ExternalFramework;
    EF::HttpRequestMessage request;
    request.Method = "Get";
    request.Uri = "https://h/p";
    request.ChunkSize = 65536;
    // One header lacks a name and the other a value. The expected text leaves out the empty half
    // of each pair, unlike the string store above, where an empty entry is written.
    request.AdditionalHeaders.insert({"", "v"});
    request.AdditionalHeaders.insert({"X-A", ""});

    SM::DrawingObjectMapping drawings;
    auto drawing = std::make_shared<SM::DrawingElement>();
    drawing->FileName = "a.pdf";
    drawing->OriginalFileName = "A-1.pdf";
    drawing->HideInTree = true;
    drawings.Drawings.push_back(drawing);
    // The GUID goes out as two 64-bit numbers in little-endian order. Its first half
    // 00112233-4455-6677 reads as 0x6677445500112233, and the second, 8899-aabbccddeeff, as
    // 0xffeeddccbbaa9988.
    drawings.Mapping.insert({core::Guid::Parse("00112233-4455-6677-8899-aabbccddeeff"), {0}});

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string expected;
    };
    // The two messages are serialized as their base type, so each is wrapped in the field number
    // of its concrete type, 36 or 30. The test message has no content, and its wrapper therefore
    // prints as an empty string.
    const std::vector<Case> cases = {
        {"availability test",
         MeshSerializer::SerializeToBytes<EF::MessageBase>(EF::AvailabilityTest::TestMessage{}),
         "36: \"\"\n"},
        {"request", MeshSerializer::SerializeToBytes<EF::MessageBase>(request),
         "30 {\n  1: \"Get\"\n  2: \"https://h/p\"\n  5: 65536\n  9 {\n    2: \"v\"\n  }\n  9 {\n    1: "
         "\"X-A\"\n  "
         "}\n}\n"},
        {"drawing mapping", MeshSerializer::SerializeToBytes(drawings),
         "1 {\n  1: \"a.pdf\"\n  4: 1\n  5: \"A-1.pdf\"\n}\n2 {\n  1 {\n    1: 0x6677445500112233\n    2: "
         "0xffeeddccbbaa9988\n  }\n  2: 0\n}\n"},
    };
    for (const auto& c : cases) {
        // Case names contain spaces, so the paths built from them must be quoted in the command.
        const auto file = _dir / (std::string(c.name) + ".bytes");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<std::streamsize>(c.bytes.size()));
        // The shell feeds the file to protoc and catches its text in a second file, which is then
        // compared.
        Run("protoc --decode_raw < " + Quote(file) + " > " + Quote(file.string() + ".txt"));
        EXPECT_EQ(ReadText(file.string() + ".txt"), c.expected) << c.name;
    }
}

TEST_F(AttributeMessagesPeer, OurReadersReadFilesWrittenByPython) {
    // Has to run before the script, which is given the folder of the generated Python module as
    // its first argument.
    Run("protoc --python_out=" + Quote(_dir) + " -I " + Quote(kFixtures) + " " +
        Quote(kFixtures / "qzr_attributes.proto"));
    Run("/usr/bin/python3 " + Quote(kFixtures / "write_attributes.py") + " " + Quote(_dir) + " " +
        Quote(_dir / "out"));

    // Names and values expected below that are missing here, such as "Note" or "P-200", have to
    // come from the files themselves.
    SM::AttributeStringStore strings{{"Tag", "P-100", "Line"}};
    SM::ObjectGuidStore guids;
    // The last byte equals the position, so the object at position 1 becomes element 101 in the
    // storage above.
    for (std::uint8_t n = 0; n < 3; ++n) {
        core::Guid::Bytes raw{};
        raw[15] = n;
        guids.Store.push_back(core::Guid(raw));
    }
    OneElementPerObject storage;
    const AttributeStores stores{&guids, &strings, &storage, nullptr, false};

    const auto lookup = AttributeLookupGroupDeserializer::Deserialize(ReadBytes(_dir / "out" / "0.bytes"),
                                                                      AttributeSource::Default, stores);
    const auto* one = lookup.Find(ElementIdentifier(101, ElementSource::ThreeD));
    // Stops the test on null, as the lines after it dereference the pointer.
    ASSERT_NE(one, nullptr);
    // The store spells it "Tag"; finding it as "tag" shows that the table ignores case.
    EXPECT_EQ(one->at("tag"), "P-100");
    // The two escaped bytes are one non-ASCII letter in UTF-8, which must come through unchanged.
    EXPECT_EQ(one->at("MATERIAL"), "CS \xc3\xa4");
    // An absent value would not equal an empty string, so this also proves that the value is
    // present.
    EXPECT_EQ(one->at("Note"), "");
    const auto* zero = lookup.Find(ElementIdentifier(100, ElementSource::ThreeD));
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->at("Line"), "L-1");

    // Asks for every name and value, so nothing is filtered out, and gathers the element numbers
    // under "name=value".
    struct Collect final : IDeserializeHandler {
        std::map<std::string, std::vector<std::int32_t>> Values;
        bool Finished = false;
        bool IsAttributeNameRequested(const std::string*) override { return true; }
        bool IsAttributeValueRequested(const std::string*, const std::string*) override { return true; }
        void HandleAttributeValue(const std::string* name, const std::string* value,
                                  const std::vector<ElementIdentifier>& elements) override {
            for (const auto& element : elements) {
                // Both pointers are dereferenced, so this handler suits only files whose values
                // all have a name and a text.
                Values[*name + "=" + *value].push_back(element.Id());
            }
        }
        void HandleAttributeSetFinished(const std::string*) override {}
        void HandleDeserializeFinished() override { Finished = true; }
    } collect;
    AttributeSetRepresentationDeserializer::Deserialize(ReadBytes(_dir / "out" / "set0.bytes"),
                                                        AttributeSource::Default, stores, collect);
    EXPECT_TRUE(collect.Finished);
    // Objects 0 and 2 share one value and object 1 has another. The numbers are compared as lists,
    // so their order counts too. Element 101 has P-100 in the lookup file and P-200 here; the two
    // files are read independently and need not agree.
    EXPECT_EQ(collect.Values, (std::map<std::string, std::vector<std::int32_t>>{{"Tag=P-100", {100, 102}},
                                                                                {"Tag=P-200", {101}}}));
}

}  // namespace
}  // namespace qzr::model
