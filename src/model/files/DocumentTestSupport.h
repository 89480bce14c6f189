/*
 * Lets a test build element storage from bare GUIDs and decide what each condition selects. A test
 * creates the plant, asks it for identifiers with Element and puts them into Selected under a
 * condition's text. The plant registers itself for its lifetime, while the search has to be
 * registered by the test.
 */
#pragma once

// A small registered plant and a scripted condition search for the tests of the document links.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/DocumentLinkCache.h"

namespace qzr::model::test {

using elements::ElementIdentifier;

// A plant whose objects are the given GUIDs, registered as the 3D element storage.
class RegisteredPlant {
public:
    explicit RegisteredPlant(const std::vector<core::Guid>& objects) {
        using namespace elements;
        // As many default-made parts as objects; each row below carries its own position, so two
        // GUIDs give rows with 0 and 1.
        auto parts = std::make_shared<std::vector<streaming::PartInfoData>>(objects.size());
        std::vector<ElementData> rows;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            rows.emplace_back(objects[i], static_cast<std::int32_t>(i), 1, u'/');
        }
        Master = std::make_shared<MasterElementStorage>(
            std::make_shared<ElementStorage>(std::move(rows), parts,
                                             std::make_shared<std::vector<streaming::PartLodInfo>>(),
                                             std::nullopt, std::nullopt),
            nullptr);
        core::InstanceLocator::RegisterInstance(Master, false);
    }
    // Master still holds the storage here, since members are destroyed only after this body has
    // run.
    ~RegisteredPlant() { core::InstanceLocator::UnregisterInstance(Master.get()); }

    // A failed lookup marks the test as failed but does not stop it.
    ElementIdentifier Element(const core::Guid& guid) const {
        ElementIdentifier element;
        EXPECT_TRUE(Master->GetThreeDElementStorage().TryGetElementStorageIdentifier(guid, element));
        return element;
    }

    std::shared_ptr<elements::MasterElementStorage> Master;
};

// The fixed last byte keeps even MakeGuid(0) from being the all-zero GUID; different n give
// different GUIDs.
inline core::Guid MakeGuid(std::uint8_t n) {
    core::Guid::Bytes bytes{};
    bytes[0] = n;
    bytes[15] = 0x42;
    return core::Guid(bytes);
}

// Conditions "Type=<kind>" select the elements listed for the kind; anything with "?" is invalid.
class FakeConditionSearch final : public ILinkConditionSearch {
public:
    std::optional<std::string> ValidateQuery(const std::string& query, AttributeSource) override {
        if (query.find('?') != std::string::npos) {
            // "Kind?=X" is reported as 'Kind?'; without a "=" the whole query is named.
            return "Unknown Attribute '" + query.substr(0, query.find('=')) + "'";
        }
        return std::nullopt;
    }
    core::Routine Search(std::vector<std::string> conditions, AttributeSource,
                         ResultCallback onResult) override {
        // Noted before the yield, so a batch counts even if the routine is stopped before it
        // reports.
        Batches.push_back(conditions);
        co_yield nullptr;
        for (std::size_t i = 0; i < conditions.size(); ++i) {
            // A condition without an entry in Selected gets an empty one here and so reports no
            // elements; the source plays no part.
            onResult(i, Selected[conditions[i]]);
        }
    }
    std::map<std::string, std::vector<ElementIdentifier>> Selected;
    std::vector<std::vector<std::string>> Batches;
};

}  // namespace qzr::model::test
