// What every report configuration keeps and offers, whatever its source: the hidden keys after the active
// ones, and a source's keys once whatever their case, with the changeable ones only while the definition
// takes sketch elements in and the configuration's own keys (the 3D model's "Color" and "Count", the
// sheets' "Count") among them.
#include "output/reports/ReportAttributeSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "output/reports/ReportDefinition.h"
#include "output/reports/ReportGenerator.h"

namespace qzr::output {
namespace {

using Keys = std::vector<std::string>;

// The settings alone, with the keys a repository offers it.
class Settings final : public ReportAttributeSettings {
public:
    // Opens the protected OfferedKeys to the tests, which have no source-specific configuration to
    // go through.
    Keys Offered(attributes::IAttributeKeyRepository& repository, const Keys& extra) const {
        return OfferedKeys(repository, extra);
    }
    // The base class leaves these overrides open, so they are here only to make the class
    // concrete; neither test calls them.
    Keys AvailableKeys() const override { return {}; }
    std::vector<model::elements::ElementIdentifier> IncludedObjects() const override { return {}; }
    model::AttributeSource AttributeSource() const override { return model::AttributeSource::Default; }
    std::string GetHexColor(const model::elements::ElementIdentifier&) const override { return {}; }
    void InitialiseScope() override {}
};

TEST(ReportAttributeSettingsTest, TheHiddenKeysFollowTheActiveOnesOnlyWhileTheyAreConsidered) {
    Settings settings;
    settings.SetActiveKeys({"Tag", "Area", "Tag"});
    // "Area" repeats an active key exactly, while "tag" differs from the active "Tag" in case
    // alone, so the two show which comparison is used.
    settings.SetHiddenSourceKeys({"Area", "Weight", "tag"});
    // While hidden keys are not considered the active list comes back as it was set, even with its
    // second "Tag".
    EXPECT_EQ(settings.AllKeysToSelect(), (Keys{"Tag", "Area", "Tag"}));
    settings.SetConsiderHiddenKeys(true);
    // Joined, the lists read Tag, Area, Tag, Area, Weight, tag. The exact repeats drop out and the
    // first of each stays, but "tag" survives because this comparison minds case, unlike the one
    // behind OfferedKeys.
    EXPECT_EQ(settings.AllKeysToSelect(), (Keys{"Tag", "Area", "Weight", "tag"}));
    EXPECT_FALSE(settings.IncludeSketchElements()) << "no definition takes no sketch elements";
}

TEST(ReportAttributeSettingsTest, ASourceOffersItsKeysOnceWithTheChangeableOnesOnlyForSketchElements) {
    attributes::ChangeableAttributeMasterRepositoryManager changeable;
    auto& master = changeable[model::AttributeSource::Default];
    auto custom = std::make_shared<attributes::CustomAttributeStore>(model::AttributeSource::Default);
    auto items = std::make_shared<attributes::ChangeableAttributeRepository>(custom);
    master.Register(items);
    attributes::ElementAttributeStore item(
        *items, model::elements::ElementIdentifier(7, model::elements::ElementSource::Sketch));
    // "Status" is known only to the sketch element, so it shows whether the changeable keys were
    // taken in. "tag" collides with the repository's own "Tag" below except for case, so it must
    // not appear as a second key.
    item.CreateAttribute("Status").SetValue("Open");
    item.CreateAttribute("tag").SetValue("P-1");
    item.RegisterToRepository();
    attributes::AttributeKeyRepository repository(model::AttributeSource::Default, master);
    repository.SetAvailableAttributes({"Tag", "Area"});

    struct Case {
        bool sketchElements;
        Keys extra;
        Keys expected;
    };
    // The first two cases differ only in the extra keys, and "Status" stays out of both. The third
    // lets the changeable keys in: Status is added, and tag merges into Tag. In the last, the
    // extra "area" merges into "Area", so the repository's spelling is the one that stays. Every
    // expected list is sorted, because the comparison below also checks order.
    for (const Case& c : {
             Case{false,
                  {ReportGenerator::ColorKey, ReportGenerator::CountKey},
                  {"Area", "Color", "Count", "Tag"}},
             Case{false, {ReportGenerator::CountKey}, {"Area", "Count", "Tag"}},
             Case{true, {ReportGenerator::CountKey}, {"Area", "Count", "Status", "Tag"}},
             Case{true, {"area"}, {"Area", "Status", "Tag"}},
         }) {
        // Fresh settings and a fresh definition for each case, so no flag carries over from the
        // one before.
        Settings settings;
        auto definition = std::make_shared<ReportDefinition>();
        definition->IncludeSketchElements = c.sketchElements;
        settings.SetDefinition(definition);
        EXPECT_EQ(settings.IncludeSketchElements(), c.sketchElements);
        EXPECT_EQ(settings.Offered(repository, c.extra), c.expected)
            << (c.sketchElements ? "with" : "without") << " sketch elements, " << c.extra.size() << " extra";
    }
}

}  // namespace
}  // namespace qzr::output
