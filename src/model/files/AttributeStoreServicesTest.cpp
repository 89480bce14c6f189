#include <gtest/gtest.h>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/AttributeLookupGroupDeserializer.h"
#include "model/files/AttributeSetRepresentationDeserializer.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/files/ZipUtils.h"
#include "model/schema/MeshSerializer.h"
#include "model/schema/ProjectInfo.h"

namespace qzr::model {
namespace {

namespace SM = SerializationModel;
using core::InstanceLocator;
using elements::ElementIdentifier;
using elements::ElementSource;

core::Guid ObjectGuid() {
    core::Guid::Bytes bytes{};
    bytes[0] = 7;
    return core::Guid(bytes);
}

// The services the start-up registers for a loaded model with one 3D element and no P&ID sheets.
class AttributeStoreServices : public ::testing::Test {
protected:
    void Register(std::int32_t dataModelMajorVersion) {
        _guids = std::make_shared<SM::ObjectGuidStore>(SM::ObjectGuidStore{{ObjectGuid()}});
        _strings = std::make_shared<SM::AttributeStringStore>(SM::AttributeStringStore{{"Tag", "P-1"}});
        auto parts = std::make_shared<std::vector<streaming::PartInfoData>>(1);
        auto lods = std::make_shared<std::vector<streaming::PartLodInfo>>();
        std::vector<elements::ElementData> rows;
        rows.emplace_back(ObjectGuid(), 0, 1, u'/');
        _master = std::make_shared<elements::MasterElementStorage>(
            std::make_shared<elements::ElementStorage>(std::move(rows), parts, lods, std::nullopt,
                                                       std::nullopt),
            nullptr);
        SM::ProjectInfo info;
        info.DataModelMajorVersion = dataModelMajorVersion;
        _project = std::make_shared<ProjectInfoRepository>();
        _project->Init(
            std::make_shared<shared::MemoryStream>(ZipUtils::Zip(MeshSerializer::SerializeToBytes(info))));

        InstanceLocator::RegisterInstance(_guids, false);
        InstanceLocator::RegisterInstance(_strings, false);
        InstanceLocator::RegisterInstance(_master, false);
        InstanceLocator::RegisterInstance(_project, false);
    }

    void TearDown() override {
        InstanceLocator::UnregisterInstance<SM::ObjectGuidStore>(_guids.get());
        InstanceLocator::UnregisterInstance<SM::AttributeStringStore>(_strings.get());
        InstanceLocator::UnregisterInstance<elements::MasterElementStorage>(_master.get());
        InstanceLocator::UnregisterInstance<ProjectInfoRepository>(_project.get());
    }

    std::shared_ptr<SM::ObjectGuidStore> _guids;
    std::shared_ptr<SM::AttributeStringStore> _strings;
    std::shared_ptr<elements::MasterElementStorage> _master;
    std::shared_ptr<ProjectInfoRepository> _project;
};

TEST_F(AttributeStoreServices, ReadersUseTheRegisteredStoresAndTheProjectsStringFormat) {
    Register(5);
    EXPECT_TRUE(CommonSerialization::IsOldStringFormat());
    // Old format: group { 1: object 0, 2: { 1: 1, 2: 2 } }
    shared::MemoryStream file(std::vector<std::uint8_t>{0x0a, 0x06, 0x12, 0x04, 0x08, 0x01, 0x10, 0x02});
    const auto result = AttributeLookupGroupDeserializer::Deserialize(file, AttributeSource::Default);
    ASSERT_NE(result.Find(ElementIdentifier(0, ElementSource::ThreeD)), nullptr);
    EXPECT_EQ(result.Find(ElementIdentifier(0, ElementSource::ThreeD))->at("tag"), "P-1");

    struct Count final : IDeserializeHandler {
        int Finished = 0;
        bool IsAttributeNameRequested(const std::string*) override { return true; }
        bool IsAttributeValueRequested(const std::string*, const std::string*) override { return true; }
        void HandleAttributeValue(const std::string*, const std::string*,
                                  const std::vector<ElementIdentifier>&) override {}
        void HandleAttributeSetFinished(const std::string*) override {}
        void HandleDeserializeFinished() override { ++Finished; }
    } count;
    shared::MemoryStream empty;
    EXPECT_THROW(AttributeSetRepresentationDeserializer::Deserialize(empty, AttributeSource::SorviPid, count),
                 base::InvalidOperationError)
        << "the model has no P&ID element storage";
    EXPECT_EQ(count.Finished, 0);
}

TEST_F(AttributeStoreServices, CurrentPackagesUseStringIdentifiers) {
    Register(6);
    EXPECT_FALSE(CommonSerialization::IsOldStringFormat());
    const auto stores = AttributeStores::FromServices();
    EXPECT_FALSE(stores.OldStringFormat);
    EXPECT_EQ(stores.GuidStore, _guids.get());
    EXPECT_EQ(stores.SorviPidElementStorage, nullptr);
}

TEST_F(AttributeStoreServices, MissingStoresAndUnknownSourcesFail) {
    shared::MemoryStream file;
    EXPECT_THROW(AttributeLookupGroupDeserializer::Deserialize(file, AttributeSource::Default),
                 base::InvalidOperationError);
    EXPECT_THROW(AttributeLookupGroupDeserializer::Deserialize(file, static_cast<AttributeSource>(0)),
                 base::ArgumentOutOfRangeError);
    EXPECT_FALSE(CommonSerialization::IsOldStringFormat());
}

}  // namespace
}  // namespace qzr::model
