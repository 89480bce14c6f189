// The two match workers over a few elements: attribute by attribute through the reader's handler, element
// by element over lookup-group values with custom values joined.
#include "attributes/search/MatchWorkers.h"

#include <gtest/gtest.h>

#include <map>

#include "core/services/InstanceLocator.h"

namespace qzr::attributes {
namespace {

ElementIdentifier E(std::int32_t id) {
    return {id, model::elements::ElementSource::ThreeD};
}

// What a category holds: collection by collection, value to element ids.
using Collections = std::vector<std::map<std::string, std::vector<std::int32_t>>>;
Collections Contents(const SearchCategory& category) {
    Collections contents;
    for (const auto& collection : category.SearchValueCollections.GetCollectionEntries()) {
        auto& values = contents.emplace_back();
        for (const auto& [value, hits] : collection.Values()) {
            for (const auto& e : hits) {
                values[value].push_back(e.Id());
            }
        }
    }
    return contents;
}

class Kind final : public ICustomAttribute {
public:
    Kind() {
        _definition.Name = "Kind";
        _definition.SourceDefinitions = {{"Type"}};
    }
    const CustomAttributeDefinition& Definition() const override { return _definition; }
    std::optional<std::string> GetCustomValue(const std::optional<std::string>& source,
                                              const ElementIdentifier&) const override {
        return source && source->starts_with("Pump") ? std::optional<std::string>("Rotating") : std::nullopt;
    }

private:
    CustomAttributeDefinition _definition;
};

class MatchWorkersTest : public ::testing::Test {
protected:
    MatchWorkersTest() {
        auto custom = std::make_shared<CustomAttributeStore>(AttributeSource::Default);
        custom->SetCustomAttributes({std::make_shared<Kind>()});
        custom->SetIsAvailable(true);
        Keys[AttributeSource::Default].SetCustomAttributeStore(custom);
        core::InstanceLocator::RegisterInstance(&Keys, false);
    }
    ~MatchWorkersTest() override { core::InstanceLocator::UnregisterInstance(&Keys); }

    SearchConfiguration Parse(const std::string& text) {
        return *SearchRunParser::ParseCommands(text, AttributeSource::Default,
                                               {"Type", "Name", "Uid", "Kind"});
    }

    ChangeableAttributeMasterRepositoryManager Changeable;
    AttributeKeyManager Keys{Changeable};
    std::vector<std::shared_ptr<SearchCategory>> Reported;
    SearchCategoryCallback Report = [this](std::shared_ptr<SearchCategory> c) {
        Reported.push_back(std::move(c));
    };
};

TEST_F(MatchWorkersTest, AttributeByAttributeEachRunKeepsTheValuesOneOfItsClausesAccepts) {
    auto worker = std::make_shared<AttributeSetRepositoryMatchWorker>(
        Parse("pump*|valve*"), std::vector<std::string>{"Type", "Name", "Uid"}, Report,
        AttributeSource::Default);
    auto handler = worker->CreateDeserializationHandler();
    const auto feed = [&](const std::string& name,
                          std::vector<std::pair<std::string, std::vector<std::int32_t>>> values) {
        if (handler->IsAttributeNameRequested(&name)) {
            for (const auto& [value, ids] : values) {
                if (handler->IsAttributeValueRequested(&name, &value)) {
                    std::vector<ElementIdentifier> elements;
                    for (auto id : ids) {
                        elements.push_back(E(id));
                    }
                    handler->HandleAttributeValue(&name, &value, elements);
                }
            }
        }
        handler->HandleAttributeSetFinished(&name);
    };
    const std::string other = "Other";
    EXPECT_FALSE(handler->IsAttributeNameRequested(&other));
    EXPECT_FALSE(handler->IsAttributeValueRequested(&other, nullptr));
    feed("Type", {{"Pump A", {1}}, {"Valve B", {2}}, {"Other", {3}}, {"pump-a", {4}}, {"XValve", {5}}});
    feed("Uid", {{"Pump 9", {6}}});
    feed("Name", {{"nothing", {7}}});
    RunToCompletion(worker->ProcessDownloadResult(nullptr));

    // Name found nothing and is not reported; Uid is left out of the loose run, which adds an empty
    // collection in front.
    ASSERT_EQ(Reported.size(), 2u);
    EXPECT_EQ(Reported[0]->Name, "Type");
    EXPECT_EQ(Reported[0]->SortOrder, 0);
    EXPECT_EQ(Contents(*Reported[0]),
              (Collections{{{"Pump A", {1}}, {"pump-a", {4}}, {"Valve B", {2}}},
                           {{"Pump A", {1}}, {"pump-a", {4}}, {"Valve B", {2}}, {"XValve", {5}}}}));
    EXPECT_EQ(Reported[0]->SearchValueCollections.GetCollectionEntries()[1].UsedSearchMode(),
              SearchMode::Loose);
    EXPECT_FALSE(Reported[0]->HasMultipleInnerCollections);
    EXPECT_EQ(Reported[1]->Name, "Uid");
    EXPECT_EQ(Reported[1]->SortOrder, 2);
    EXPECT_EQ(Contents(*Reported[1]), (Collections{{}, {{"Pump 9", {6}}}}));
    EXPECT_EQ(Reported[1]->SearchValueCollections.GetCollectionEntries()[0].UsedSearchMode(),
              SearchMode::Loose);
    EXPECT_EQ(worker->RemainingDataProvidersToProcess, -1);

    // Aborted, the handler takes nothing more.
    worker->Abort = true;
    const std::string type = "Type";
    EXPECT_FALSE(handler->IsAttributeNameRequested(&type));
}

TEST_F(MatchWorkersTest, ElementByElementEveryClauseNeedsOneOfTheElementsValues) {
    auto worker = std::make_shared<CombinedSearchMatchWorker>(
        Parse("*pump*&*valve*"), std::vector<std::string>{"Type", "Name", "Kind"}, Report,
        AttributeSource::Default);
    LookupResult values;
    const auto add = [&](std::int32_t id, std::vector<std::pair<std::string, std::string>> pairs) {
        auto& table = values[E(id)];
        for (const auto& [name, value] : pairs) {
            table.insert({name, value});
        }
    };
    add(1, {{"Type", "Pump A"}, {"name", "Valve 1"}});
    add(2, {{"Type", "Pump B"}, {"Name", "Pipe"}});
    add(3, {{"Type", "Valve"}, {"Other", "pump"}});  // "Other" is not searched
    add(4, {{"Type", "Pump-Valve"}});
    worker->RemainingDataProvidersToProcess = 1;
    RunToCompletion(
        worker->ProcessDownloadResult(std::make_shared<ChangeableAttributeLookupGroupProvider>(values)));
    EXPECT_TRUE(worker->IsReady());
    worker->OnFinish();
    std::map<std::string, Collections> byName;
    for (const auto& category : Reported) {
        byName[category->Name] = Contents(*category);
    }
    EXPECT_EQ(byName.size(), 2u);
    EXPECT_EQ(byName["Type"],
              (Collections{{{"Pump A", {1}}, {"Pump-Valve", {4}}}, {{"Pump A", {1}}, {"Pump-Valve", {4}}}}));
    EXPECT_EQ(byName["Name"], (Collections{{{"Valve 1", {1}}}, {{"Valve 1", {1}}}}));

    // The custom values join the element's values: "Rotating" is held by no lookup group.
    Reported.clear();
    auto custom = std::make_shared<CombinedSearchMatchWorker>(
        Parse("rotating&pump a"), std::vector<std::string>{"Type", "Kind"}, Report, AttributeSource::Default);
    RunToCompletion(
        custom->ProcessDownloadResult(std::make_shared<ChangeableAttributeLookupGroupProvider>(values)));
    custom->OnFinish();
    ASSERT_EQ(Reported.size(), 2u);
    EXPECT_EQ(Reported[0]->Name, "Type");
    EXPECT_EQ(Contents(*Reported[1]), (Collections{{{"Rotating", {1}}}, {{"Rotating", {1}}}}));
    EXPECT_THROW(custom->CreateDeserializationHandler(), base::NotSupportedError);
}

}  // namespace
}  // namespace qzr::attributes
