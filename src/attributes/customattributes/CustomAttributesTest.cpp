// Custom values as the merge rule decides them, changesets as the mail body carries them, calculated
// values, linked code lists and the colouring by a custom attribute.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "attributes/custom/CodeList.h"
#include "attributes/customattributes/CalculatedCustomAttribute.h"
#include "attributes/customattributes/CustomAttributeColorController.h"
#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "attributes/customattributes/CustomAttributeTestSupport.h"
#include "attributes/customattributes/PendingMerges.h"
#include "attributes/keys_and_sets/CustomAttributeSet.h"
#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/json/OrderedJson.h"
#include "core/messages/Event.h"
#include "core/services/InstanceLocator.h"
#include "model/files/ZipUtils.h"
#include "platform/access/IFileDownloader.h"
#include "shared/crypto/Base64.h"

namespace qzr::attributes {
namespace {

using test::Element;

// Each call makes a new instance, so two values with the same text are still different objects.
// That matters where the merge state recognises an incoming change by identity. Without a
// timestamp argument TimestampUtc stays as constructed, which is how these tests build a default
// value.
ChangedCustomValueRef Value(std::optional<std::string> text, bool session = false,
                            std::optional<std::string> timestamp = std::nullopt) {
    auto value = std::make_shared<ChangedCustomValue>();
    value->CustomValue = std::move(text);
    value->IsSessionChange = session;
    if (timestamp) {
        value->TimestampUtc = core::DateTime::ParseExact(*timestamp, "yyyy-MM-dd HH:mm:ss");
    }
    return value;
}

TEST(CustomValueStateTest, TheMergeRuleDecidesInItsOrder) {
    const auto later = "2026-05-02 10:00:00";
    const auto earlier = "2026-05-01 10:00:00";
    // Equal values: recorded, Leave.
    CustomValueState same(Value("A", false, earlier));
    // The incoming value is a day newer, yet nothing is taken: equal text is decided before the
    // timestamps count. The label names A once, although the value in force and the incoming one
    // both hold it.
    same.ApplyMerge(Value("A", false, later));
    EXPECT_EQ(same.MergeType, MergeTypes::Leave);
    EXPECT_EQ(same.OverviewLabel(), "[A]");
    // A session change meets another value: Conflict, the local value listed first.
    CustomValueState local(Value("Mine", true, later));
    // The local edit is newer than the incoming value and still ends in a conflict. The session
    // flag outranks the timestamps, so a user's own edit is neither replaced nor silently
    // preferred.
    local.ApplyMerge(Value("Theirs", false, earlier));
    EXPECT_EQ(local.MergeType, MergeTypes::Conflict);
    EXPECT_EQ(local.OverviewLabel(), "[Mine;Theirs]");
    local.Commit();
    EXPECT_EQ(local.Current->CustomValue, "Mine") << "a conflict is never committed";
    // A loaded value: the first later value is taken, a second different one is a conflict.
    CustomValueState loaded(Value("Old", false, earlier));
    loaded.ApplyMerge(Value("B", false, later));
    EXPECT_EQ(loaded.MergeType, MergeTypes::Take);
    EXPECT_EQ(loaded.Current->CustomValue, "Old") << "a merge never changes the value in force";
    // B and C carry the same timestamp, so time cannot rank them. With two different candidates
    // the earlier Take no longer stands.
    loaded.ApplyMerge(Value("C", false, later));
    EXPECT_EQ(loaded.MergeType, MergeTypes::Conflict);
    // A default (no timestamp) takes any incoming value; an older one is left.
    CustomValueState fresh(Value("", false));
    EXPECT_EQ(fresh.OverviewLabel(), "-n.a.-");
    const auto incoming = Value("X", false, earlier);
    fresh.ApplyMerge(incoming);
    EXPECT_EQ(fresh.MergeType, MergeTypes::Take);
    // ApplyMerge has already recorded this instance, so adding it again must not lengthen the
    // list. Equal text in a separate instance does count again, as the changeset integration test
    // shows.
    fresh.AddIncomingChange(incoming);
    EXPECT_EQ(fresh.IncomingChanges().size(), 1u) << "the same instance is kept once";
    fresh.Commit();
    EXPECT_EQ(fresh.MergeType, MergeTypes::Approved);
    // The comparison is between references, not texts: Commit puts the incoming instance itself in
    // force, so its user and timestamp come along with the value.
    EXPECT_EQ(fresh.Current, incoming);
    CustomValueState newer(Value("N", false, later));
    newer.ApplyMerge(Value("O", false, earlier));
    EXPECT_EQ(newer.MergeType, MergeTypes::Leave);
    // A local edit during a pending merge leaves the incoming values.
    newer.ApplyLocalEdit(Value("Edited", true));
    EXPECT_EQ(newer.MergeType, MergeTypes::Leave);
    EXPECT_EQ(newer.IncomingChanges().size(), 1u);
    // Rollback closes the pending merge without taking anything, so it ends in Approved just as a
    // commit does.
    newer.Rollback();
    EXPECT_EQ(newer.MergeType, MergeTypes::Approved);
}

TEST(ChangeableCustomAttributeTest, AGroupEditChangesEveryElementOfItsSourceValueAndOnlyIncludedOnes) {
    test::StoreFixture fixture;
    // The arguments are the attribute's name, its id, the source attribute, the default value and
    // the elements of each source value. Changesets address the attribute by the id; Open is in
    // force until a source value gets a value of its own.
    const auto status = fixture.Add("Status", 7, "Type", "Open", {{"Pump", {1, 2}}, {"Valve", {3}}});
    // The flag belongs to no fixture, so it can still be set from what ran before. Clearing it
    // here makes the later check speak for this edit alone.
    CustomAttributeValuesDirty = false;
    int notified = 0;
    status->OnCustomValueChanged.Subscribe(
        [&notified](ChangeableCustomAttribute&, const void*, const auto&, const auto&) { ++notified; });
    EXPECT_EQ(status->GetCustomValue("Pump", Element(1)), "Open");
    // Element 1 belongs to Pump, but the lookup goes by source value, and without one there is no
    // answer, not even the default.
    EXPECT_EQ(status->GetCustomValue(std::nullopt, Element(1)), std::nullopt);
    // Only element 1 is named, yet element 2 changes as well, because the value is stored once for
    // the source value Pump and not per element. For the same reason there is one notification,
    // not two.
    status->SetCustomValue(nullptr, "Pump", "Done", {Element(1)}, true);
    EXPECT_EQ(status->GetCustomValue("Pump", Element(2)), "Done") << "the whole source value group";
    EXPECT_EQ(status->GetCustomValue("Valve", Element(3)), "Open");
    EXPECT_TRUE(CustomAttributeValuesDirty);
    EXPECT_EQ(notified, 1);
    // The reverse lookup lists the source values that now hold this text. Valve still has the
    // default and stays out.
    EXPECT_EQ(status->GetSourceValues("Done"), std::vector<std::string>{"Pump"});
    status->SetToDefault(std::nullopt);
    EXPECT_EQ(status->GetCustomValue("Pump", Element(2)), "Open");
}

TEST(PendingMergesTest, AnUndecidedMergeIsListedAndTakingOrKeepingDecidesIt) {
    test::StoreFixture fixture;
    const auto status = fixture.Add("Status", 7, "Type", "Open", {{"Pump", {1, 2}}, {"Valve", {3}}});
    auto& mapping = *status->Mappings().front();
    EXPECT_TRUE(PendingMerges::Find(*fixture.Store).empty());
    const auto stamp = [](int day) {
        return core::DateTime(2026, 5, day, 10, 0, 0, core::DateTimeKind::Utc);
    };
    // The pump was set here; the changeset disagrees: a conflict with the local and the incoming value.
    status->SetCustomValue(nullptr, "Pump", "Done", {Element(1)}, false);
    mapping.ImportChange("Pump", std::make_shared<const ChangedCustomValue>(
                                     ChangedCustomValue{"Hold", false, "bob", stamp(2)}));
    // The valve was never set; a newer value is proposed.
    mapping.ImportChange("Valve", std::make_shared<const ChangedCustomValue>(
                                      ChangedCustomValue{"Checked", false, "ann", stamp(3)}));
    auto pending = PendingMerges::Find(*fixture.Store);
    ASSERT_EQ(pending.size(), 2u);
    // The order in which Find lists the merges is not relied on, so both are picked by source
    // value. The size assertion before this keeps the two indexes valid.
    const auto& pump = pending[0].SourceValue == "Pump" ? pending[0] : pending[1];
    const auto& valve = pending[0].SourceValue == "Pump" ? pending[1] : pending[0];
    EXPECT_EQ(pump.MergeType, MergeTypes::Conflict);
    EXPECT_EQ(pump.Current, "Done");
    // The position in this list is what Take expects: 0 is the local value Done, 1 is Hold from
    // the changeset. A conflict proposes no position, so the caller has to choose one.
    EXPECT_EQ(pump.Incoming, (std::vector<std::optional<std::string>>{"Done", "Hold"}));
    EXPECT_EQ(pump.Proposed, std::nullopt);
    EXPECT_EQ(valve.MergeType, MergeTypes::Take);
    // For a plain Take the proposal is a position too, here the first incoming value, Checked.
    EXPECT_EQ(valve.Proposed, 0u);
    EXPECT_EQ(status->GetCustomValue("Valve", Element(3)), "Open") << "nothing is in force before a decision";

    CustomAttributeValuesDirty = false;
    // The entries are snapshots, but the decision acts on the live mapping: element 2 sees Hold at
    // once, because the whole Pump group follows.
    ASSERT_TRUE(PendingMerges::Take(pump, 1));
    EXPECT_EQ(status->GetCustomValue("Pump", Element(2)), "Hold");
    EXPECT_TRUE(CustomAttributeValuesDirty);
    // Keeping also counts as a decision. The proposal is dropped, Open stays in force and the
    // valve no longer appears in Find.
    ASSERT_TRUE(PendingMerges::Keep(valve));
    EXPECT_EQ(status->GetCustomValue("Valve", Element(3)), "Open");
    EXPECT_TRUE(PendingMerges::Find(*fixture.Store).empty());
    // The old snapshot still says Conflict, so Take has to look at the live state again. Without
    // that a second click on an outdated list would overwrite a decided value.
    EXPECT_FALSE(PendingMerges::Take(pump, 0)) << "a decided merge is no longer pending";
}

TEST(ChangesetEmailProviderTest, TheMailBodyCarriesTheChangesetAndRefusesWhatWasChanged) {
    // A fixed number is compared instead of a second call, so a change in the algorithm shows up
    // here. A hash that differed between two builds could not be used to check a text passed from
    // one to the other.
    EXPECT_EQ(ChangesetEmailProvider::StringHash("abc"), 1099313834);
    shared::ApiModel::ChangeSet set;
    for (int i = 0; i < 300; ++i) {
        // Change 5 carries the marker word "checksum:" inside its value. A parser that cut the
        // payload at the first occurrence would split the JSON in the middle of that change.
        set.Changes.push_back({i, "P-" + std::to_string(i), i == 5 ? "a checksum:12 inside" : "Done", "anna",
                               "2026-05-02 10:00:00", true});
    }
    const std::string json = core::OrderedJson(set).dump();
    const std::string body = ChangesetEmailProvider::BuildEmailBody(json);
    EXPECT_TRUE(
        body.starts_with("Hello,\nplease integrate following changeset.\n\nBest Regards\n\n"
                         "-------------copy after this line---------------\nChangeset:\""));
    // Pasted with other line breaks and the greeting kept, a value that holds "checksum:" included.
    std::string pasted = body;
    // The step of 2 passes over the inserted \r and the \n behind it. A step of 1 would find the
    // same \n again and never end.
    for (std::size_t at = 0; (at = pasted.find('\n', at)) != std::string::npos; at += 2) {
        pasted.replace(at, 1, "\r\n");
    }
    EXPECT_EQ(ChangesetEmailProvider::ParseEncodedJson("  " + pasted + "  "), json);
    // One changed character is refused, never integrated.
    const auto start = body.find("Changeset:\"") + 20;
    std::string changed = body;
    // The replacement always differs from what was there, and both letters belong to the Base64
    // alphabet. The refusal therefore comes from the altered content and not from an illegal
    // character.
    changed[start] = changed[start] == 'A' ? 'B' : 'A';
    EXPECT_THROW(ChangesetEmailProvider::ParseEncodedJson(changed), base::ArgumentError);
    EXPECT_THROW(ChangesetEmailProvider::ParseEncodedJson("no markers here"), base::ArgumentError);
    // A payload that claims a wrong checksum.
    const std::string forged = "{\"Changes\":[]}checksum:1";
    const auto compressed = model::ZipUtils::Zip(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(forged.data()), forged.size()));
    // The message is checked as well as the type, because other refusals throw the same
    // ArgumentError. FAIL returns from the test instead of throwing, so the handler below does not
    // swallow it.
    try {
        ChangesetEmailProvider::ParseEncodedJson("Changeset:\"" + shared::Base64::Encode(compressed) + "\"");
        FAIL() << "a wrong checksum was accepted";
    } catch (const base::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "Corrupted input. Checksum didn't match.");
    }
    // A mail body of exactly 4000 characters escapes as two full pieces and one empty one.
    EXPECT_EQ(ChangesetEmailProvider::EscapeDataString(std::string(4000, 'a')), std::string(4000, 'a'));
    // Escaping works on UTF-8 bytes: the one letter ä becomes the two escapes %C3%A4. The slash is
    // escaped too, so the result can stand as a single value within a URL.
    EXPECT_EQ(ChangesetEmailProvider::EscapeDataString("a b/\u00e4"), "a%20b%2F%C3%A4");
}

TEST(ChangesetEmailProviderTest, ABombIsRefusedBeforeItIsUnpackedWhole) {
    // A run of equal characters compresses to a small fraction of its size. The length of the
    // pasted text therefore says nothing about the unpacked size, and the limit has to apply to
    // the output.
    const std::string huge(ChangesetEmailProvider::MaxDecompressedSize + 4096, ' ');
    const auto compressed = model::ZipUtils::Zip(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(huge.data()), huge.size()));
    EXPECT_THROW(
        ChangesetEmailProvider::ParseEncodedJson("Changeset:\"" + shared::Base64::Encode(compressed) + "\""),
        base::ArgumentError);
}

TEST(ChangesetIntegrationTest, MergedLinesAreProposedForcedLinesBecomeCurrent) {
    test::StoreFixture fixture;
    const auto status = fixture.Add("Status", 7, "Type", "Open", {{"Pump", {1, 2}}, {"Valve", {3}}});
    shared::ApiModel::ChangeSet set;
    set.Changes.push_back({7, "Pump", "Done", "bob", "2026-05-02 10:00:00", true});
    // This source value does not exist in the fixture, and the next line names an attribute id
    // that does not exist. Neither may stop the valid first line from being integrated.
    set.Changes.push_back({7, "Unknown", "Done", "bob", "2026-05-02 10:00:00", true});
    set.Changes.push_back({99, "Pump", "Other", "bob", "2026-05-02 10:00:00", true});
    // The integration is a routine that has to be run to its end before its result can be checked.
    // With the third argument false the line is only proposed; with true, as further down, it
    // comes into force.
    core::RunToCompletion(CustomAttributePersistenceRepository::IntegrateChangeset(
        set, AttributeSource::Default, false, false));
    // This points at the live state inside the mapping, so the checks after the second integration
    // see its effect without asking again.
    auto* state = status->Mappings().front()->GetCustomValueState("Pump");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->MergeType, MergeTypes::Take);
    EXPECT_EQ(state->Current->CustomValue, "Open");
    // The same changeset again: the value is incoming already, the decision stays.
    core::RunToCompletion(CustomAttributePersistenceRepository::IntegrateChangeset(
        set, AttributeSource::Default, false, false));
    EXPECT_EQ(state->MergeType, MergeTypes::Take);
    // Each integration builds its own instances, so the same line is recorded twice. The texts are
    // equal, which is why the second one raises no conflict.
    EXPECT_EQ(state->IncomingChanges().size(), 2u);
    core::RunToCompletion(
        CustomAttributePersistenceRepository::IntegrateChangeset(set, AttributeSource::Default, true, false));
    EXPECT_EQ(status->GetCustomValue("Pump", Element(1)), "Done");
    EXPECT_TRUE(CustomAttributePersistenceRepository::IsDirty());
    // The exported changeset holds the session changes, the imported user and time as claimed.
    const auto exported =
        CustomAttributePersistenceRepository::ExportChanges(AttributeSource::Default, false);
    // Of the three lines only the one for Pump found its place, so only that one comes back out.
    ASSERT_EQ(exported.Changes.size(), 1u);
    EXPECT_EQ(exported.Changes[0].User, "bob");
    EXPECT_EQ(exported.Changes[0].Timestamp, "2026-05-02 10:00:00");
    EXPECT_FALSE(CustomAttributePersistenceRepository::IsDirty()) << "an export clears the flag";
    // A line whose timestamp has another form integrates nothing.
    shared::ApiModel::ChangeSet bad;
    // The T between date and time is the only thing wrong here. Even with forcing on, the line is
    // dropped without an error reaching the caller, and Valve keeps its default.
    bad.Changes.push_back({7, "Valve", "Done", "bob", "2026-05-02T10:00:00", true});
    core::RunToCompletion(
        CustomAttributePersistenceRepository::IntegrateChangeset(bad, AttributeSource::Default, true, false));
    EXPECT_EQ(status->GetCustomValue("Valve", Element(3)), "Open");
    // The fields are separated by tabs and each is led by an apostrophe: id, source value, custom
    // value, user, time, then the attribute with its source attribute. One line break ends the row
    // and a second ends the text, which is why a single one remains once everything is back at its
    // default.
    EXPECT_EQ(CustomAttributePersistenceRepository::GetChangesetText(AttributeSource::Default),
              "'7\t'Pump\t'Done\t'bob\t'2026-05-02 10:00:00\t'Status (Type)\n\n");
    CustomAttributePersistenceRepository::SetToDefault(AttributeSource::Default);
    EXPECT_EQ(CustomAttributePersistenceRepository::GetChangesetText(AttributeSource::Default), "\n");
}

TEST(CalculatedCustomAttributeTest, EachSourceGivesItsParameterToItsElements) {
    CustomAttributeDefinition definition;
    definition.Name = "Label";
    definition.Mode = CustomAttributeDataType::Calculation;
    // Parameter1 selects the calculation, while the DefaultValue of each source below is the
    // argument it receives. A static text hands that argument back unchanged.
    definition.Parameter1 = "StaticText";
    CustomAttributeSourceDefinition first;
    first.Id = 1;
    first.DefaultValue = "vessel";
    CustomAttributeSourceDefinition second;
    second.Id = 2;
    second.DefaultValue = "other";
    using Set = std::unordered_set<ElementIdentifier>;
    // Element 2 is put into both sources on purpose to show which one wins. The empty services
    // suffice because a static text looks nothing up.
    const CalculatedCustomAttribute label(
        definition,
        {{first, std::make_shared<const Set>(Set{Element(1), Element(2)})},
         {second, std::make_shared<const Set>(Set{Element(2), Element(3)})}},
        CalculationServices{});
    EXPECT_EQ(label.GetCustomValue(std::nullopt, Element(2)), "vessel") << "the first source holding it";
    EXPECT_EQ(label.GetCustomValue(std::nullopt, Element(3)), "other");
    EXPECT_EQ(label.GetCustomValue(std::nullopt, Element(4)), std::nullopt);
    const auto values = *label.GetAttributeValues();
    // The listing does not apply the rule that the first source wins: element 2 counts under both
    // texts, so {1, 2} and {2, 3} each give two elements. A single lookup for element 2 still
    // answers vessel.
    EXPECT_EQ(values.at("vessel").size(), 2u);
    EXPECT_EQ(values.at("other").size(), 2u);
    EXPECT_TRUE(label.IsReadOnly());
    EXPECT_THROW(CalculatedCustomAttributeFunctions::GetFunction(CalculationType::Unknown, {}),
                 base::ArgumentOutOfRangeError);
}

TEST(CalculatedCustomAttributeTest, HasLinkAsksTheLinksOfItsKindAndAnswersNothingWithoutThem) {
    using model::elements::ElementSource;
    // A lookup with three answers: nothing for Pdf, otherwise true for id 1 and false for other
    // ids. It also notes each kind it is asked for, so the test can tell "not asked" from "asked
    // without an answer".
    class Links final : public IElementLinkLookup {
    public:
        std::optional<bool> HasLink(const ElementIdentifier& element, Kind kind) const override {
            Asked.push_back(kind);
            if (kind == Kind::Pdf) {
                return std::nullopt;
            }
            return element.Id() == 1;
        }
        // HasLink is const in the interface, so the record has to be mutable to be written there.
        mutable std::vector<Kind> Asked;
    };
    Links links;
    const IElementLinkLookup* shown = nullptr;
    CalculationServices services;
    // The services hold a callback and not the lookup itself. The function is built while the
    // pointer is still null and works once it is set, so the lookup must be fetched on each call.
    services.Links = [&shown] { return shown; };
    const auto hasLink = CalculatedCustomAttributeFunctions::GetFunction(CalculationType::HasLink, services);
    const ElementIdentifier linked(1, ElementSource::ThreeD);
    const ElementIdentifier unlinked(2, ElementSource::ThreeD);
    // It has the same id as the linked 3D element but comes from a sheet; the source decides which
    // kinds of link may be asked for.
    const ElementIdentifier sheetElement(1, ElementSource::SorviPid);
    EXPECT_EQ(hasLink(linked, "Drawing"), std::nullopt) << "no links there";
    shown = &links;
    struct Case {
        ElementIdentifier Element;
        const char* Parameter;
        std::optional<std::string> Expected;
    };
    // Three of the eight cases answer nothing because they are never asked: an unknown kind, a 3D
    // element asked for ThreeD, and a sheet element asked for Drawing. The Pdf case is asked and
    // gets no answer.
    for (const Case& c :
         {Case{linked, "Drawing", "true"}, Case{unlinked, "Drawing", "false"},
          Case{linked, "SorviPid", "true"}, Case{linked, "Pdf", std::nullopt},
          Case{linked, "Unknown", std::nullopt}, Case{linked, "ThreeD", std::nullopt},
          Case{sheetElement, "ThreeD", "true"}, Case{sheetElement, "Drawing", std::nullopt}}) {
        EXPECT_EQ(hasLink(c.Element, c.Parameter), c.Expected) << c.Parameter;
    }
    // Five questions for eight cases, in the order of the table. The call made before the links
    // were shown left no trace either.
    EXPECT_EQ(links.Asked, (std::vector<IElementLinkLookup::Kind>{
                               IElementLinkLookup::Kind::Drawing, IElementLinkLookup::Kind::Drawing,
                               IElementLinkLookup::Kind::SorviPid, IElementLinkLookup::Kind::Pdf,
                               IElementLinkLookup::Kind::ThreeD}));
    // An element source that the calculation does not handle is an error, unlike an unknown
    // parameter, which merely gives no value.
    EXPECT_THROW(hasLink(ElementIdentifier(1, ElementSource::Sketch), "Drawing"),
                 base::ArgumentOutOfRangeError);
}

TEST(LinkedCodeListTest, APredecessorsValueNarrowsTheEntries) {
    auto tree = std::make_shared<LinkedCodeListTree>("LinkedCodeList1");
    auto area = std::make_shared<CodeList>("Area");
    auto unit = std::make_shared<CodeList>("Unit");
    using Node = LinkedCodeListTree::Node;
    // The entry goes into the flat code list and into the tree in one step. Returning the node
    // lets the caller hang the next level below it, as the nested call for South and U3 does.
    const auto add = [](const std::shared_ptr<Node>& parent, CodeList& list, const std::string& value) {
        auto node = std::make_shared<Node>(list.Add(value));
        parent->AddChild(node);
        return node;
    };
    const auto north = add(tree->Root, *area, "North");
    add(north, *unit, "U1");
    add(north, *unit, "U2");
    add(add(tree->Root, *area, "South"), *unit, "U3");
    const auto values = [](const std::vector<std::shared_ptr<CodeListEntry>>& entries) {
        std::vector<std::string> texts;
        for (const auto& entry : entries) {
            texts.push_back(entry->Value);
        }
        return texts;
    };
    EXPECT_EQ(values(tree->GetFilteredEntries({{"North"}})), (std::vector<std::string>{"U1", "U2"}));
    // South stands beside North and not below it, so the two together match nothing. An unset
    // predecessor matches nothing either, whereas giving no predecessor at all is an error and not
    // an empty answer.
    EXPECT_TRUE(tree->GetFilteredEntries({{"North"}, {"South"}}).empty());
    EXPECT_TRUE(tree->GetFilteredEntries({{std::nullopt}}).empty());
    EXPECT_THROW(tree->GetFilteredEntries({}), base::ArgumentError);
    CodeListEntry plain;
    plain.Value = "Open";
    // Without a colour two spaces take the place of the coloured block and the space after it, so
    // the texts of both kinds of entry start at the same character position.
    EXPECT_EQ(plain.GetLabelWithColor(), "  Open");
    // The short form doubles each digit: f00 becomes FF0000, which the label below writes out in
    // full.
    plain.Color = ParseHtmlColor("#f00");
    EXPECT_EQ(plain.GetLabelWithColor(), "<color=#FF0000>\u2589</color> Open");
    EXPECT_FALSE(ParseHtmlColor("#GG0000"));
    EXPECT_TRUE(ParseHtmlColor(" blue "));
}

// A concrete controller that draws nothing: the hook that would repaint a view merely counts its
// calls, so the choice of colours can be tested alone.
class RecordingColors final : public AbstractColorController {
public:
    explicit RecordingColors(std::shared_ptr<CustomAttributeStore> store)
        : AbstractColorController(AttributeSource::Default, std::move(store)) {
        // The options are built from the store, so this has to wait until the base class has taken
        // it over.
        BuildOptions();
    }
    int Updates = 0;

protected:
    void UpdateColors(bool) override { ++Updates; }
};

TEST(ColorControllerTest, ElementsTakeTheColourOfTheirValueAndOnlyColouredAttributesAreOffered) {
    test::StoreFixture fixture;
    auto list = std::make_shared<CodeList>("Status");
    list->Add("Open", ParseHtmlColor("#FF0000"));
    // Hold is listed but has no colour. It differs from a value missing in the list, yet both must
    // leave their elements uncoloured.
    list->Add("Hold");
    const auto status = fixture.Add("Status", 7, "Type", "Open", {{"Pump", {1, 2}}, {"Valve", {3}}}, list);
    fixture.Add("Note", 8, "Tag", "", {{"P-1", {1}}});
    RecordingColors colors(fixture.Store);
    fixture.Store->DefinitionChanged();
    // Note has no code list and is not offered. Of the two options index 1 is Status, and index 0
    // is the one the selection returns to on Reset. The assertion protects the access by index
    // that follows.
    ASSERT_EQ(colors.ColorOptions().size(), 2u);
    EXPECT_EQ(colors.ColorOptions()[1].Text, "Status");
    colors.SetCurrentAttribute(status);
    EXPECT_EQ(colors.SelectedColorIndex(), 1);
    AttributeValueDictionary byValue(false);
    byValue.Add(std::string("Open"), {Element(1), Element(2)});
    byValue.Add(std::string("Hold"), {Element(3)});
    byValue.Add(std::string("Unlisted"), {Element(4)});
    // From here on a colour is found through the element's value in this set and the code list
    // entry with that text. Element 1 has Open and so gets red.
    colors.ApplyAttributeSet(AttributeSet("Status", std::move(byValue)));
    EXPECT_TRUE(colors.IsEnabled());
    // This has to be an assertion and not an expectation, because the next line dereferences the
    // optional.
    ASSERT_TRUE(colors.GetColor(Element(1)));
    EXPECT_FLOAT_EQ(colors.GetColor(Element(1))->r, 1.0F);
    EXPECT_FALSE(colors.GetColor(Element(3))) << "a value without colour";
    EXPECT_FALSE(colors.GetColor(Element(4))) << "a value outside the code list";
    colors.Reset();
    EXPECT_FALSE(colors.IsEnabled());
    EXPECT_EQ(colors.SelectedColorIndex(), 0);
}

// The custom values of a changeable attribute listed in one pass over each source set give each value
// the elements that the value-by-value lookups give, in the same order of values: for mappings over the
// whole set and over a filter, a set whose values differ in letter case from the mapping's or lacks some,
// and a mapping that covers no element.
TEST(CustomAttributeSetTest, OnePassOverTheSourceSetsListsWhatTheLookupsOfEveryValueList) {
    using Values = std::vector<std::pair<std::string, std::vector<std::int32_t>>>;
    const auto setOf = [](const Values& values) {
        AttributeValueDictionary dictionary(true);
        for (const auto& [value, indices] : values) {
            ElementList elements;
            for (const auto index : indices) {
                elements.push_back(Element(index));
            }
            dictionary.Add(value, elements);
        }
        return std::make_shared<AttributeSet>("Tag", std::move(dictionary));
    };
    // E-1 has no elements, so a source value that contributes nothing is part of the comparison
    // too.
    const Values plant{{"P-1", {1, 2}}, {"P-2", {3}}, {"V-1", {4, 5}}, {"V-2", {6}}, {"E-1", {}}};
    const auto valueOf = [](const std::optional<std::string>& text) {
        auto value = std::make_shared<ChangedCustomValue>();
        value->CustomValue = text;
        return ChangedCustomValueRef(value);
    };
    struct Case {
        const char* Name;
        std::optional<std::unordered_set<ElementIdentifier>> Filter;
        Values Read;  // the set the helper reads, beside the one the mapping was made from
    };
    // The filter leaves element 1 of P-1, 4 of V-1 and 6 of V-2, while element 3, the only one of
    // P-2, falls outside. The last two sets differ from the plant: one lacks element 5 and E-1,
    // the other brings in element 7, which the mapping was not made from.
    const std::vector<Case> cases{
        {"whole set", std::nullopt, plant},
        {"filtered", std::unordered_set<ElementIdentifier>{Element(1), Element(4), Element(6)}, plant},
        {"other letters", std::nullopt, {{"p-1", {1, 2}}, {"P-2", {3}}, {"v-1", {4}}, {"V-2", {6}}}},
        {"fewer values", std::nullopt, {{"P-1", {1, 2}}, {"V-2", {6, 7}}}},
    };
    for (const Case& c : cases) {
        CustomAttributeSourceDefinition source;
        source.Id = 1;
        source.SourceAttribute = "Tag";
        source.DefaultValue = "Open";
        // The mapping receives this set as a raw pointer, so the named variable keeps the set
        // alive beside it for the whole round.
        const auto made = setOf(plant);
        auto mapping = std::make_shared<StaticGroupValueToCustomValueMapping>(source, c.Filter, made.get());
        // This gives three kinds of source value: P-2 with its own text, V-1 with no text at all,
        // and the others still on the default Open.
        mapping->SetCustomValue("P-2", valueOf("Hold"));
        mapping->SetCustomValue("V-1", valueOf(std::nullopt));
        // It is made without any set and knows P-1 only through the registration. It has a value
        // to offer but no elements, and both ways of listing have to treat that alike.
        auto uncovering = std::make_shared<DynamicGroupValueToCustomValueMapping>(source, nullptr, nullptr);
        uncovering->RegisterSourceValue("P-1");
        const auto read = setOf(c.Read);
        MappingsWithTempData data{
            {mapping, std::make_shared<TempCustomAttributeSetHelper>(mapping, read)},
            {uncovering, std::make_shared<TempCustomAttributeSetHelper>(uncovering, read)}};
        const DerivedAttributeValueToObjectDictionary values(data);
        using Listed = std::vector<std::pair<std::string, std::set<std::int32_t>>>;
        // Entries are kept in a vector, so the order of the values is compared, while the ids go
        // into a set because the order of elements within a value does not matter. The returned
        // callback refers to the list it fills, which must outlive it.
        const auto listed = [](Listed& into) {
            return [&into](const std::string& value, ElementListView elements) {
                std::set<std::int32_t> ids;
                for (const auto& element : elements) {
                    ids.insert(element.Id());
                }
                into.emplace_back(value, std::move(ids));
            };
        };
        Listed byValue;
        const auto byValueVisit = listed(byValue);
        values.ForEach([&](const AttributeValue& value, ElementListView elements) {
            // This listing can hand over a missing value, which the plain string of the other
            // visitor cannot express. Writing it as text makes such an entry show up as a
            // difference instead of disappearing.
            byValueVisit(value.value_or("<none>"), elements);
        });
        Listed onePass;
        values.ForEachInOnePass(listed(onePass));
        EXPECT_EQ(onePass, byValue) << c.Name;
        // Two empty lists would be equal as well, so this keeps the comparison above from passing
        // without content.
        EXPECT_FALSE(byValue.empty()) << c.Name;
    }
}

TEST(CustomAttributeLogTest, TheMergedTextListsErrorsThenInfoAndKeepsItsLastTenThousandCharacters) {
    CustomAttributeLog log;
    EXPECT_EQ(log.MergedText(), "No data was loaded");
    log.ErrorLines = {"x"};
    // Changing the lines does not touch the merged text; it stays as it was until it is refreshed.
    log.RefreshMergedText();
    EXPECT_EQ(log.MergedText(), "\nError loading custom attributes: (1)\n\nx\n\nInfo:\n\n");
    log.ErrorLines.clear();
    log.InfoLines = {std::string(12000, 'i')};
    log.RefreshMergedText();
    EXPECT_TRUE(log.MergedText().starts_with("Previous log removed...\n"));
    // The 12000 characters alone exceed the limit, so the beginning is cut off. The notice is put
    // in front afterwards and is not counted within the 10000.
    EXPECT_EQ(log.MergedText().size(), std::string("Previous log removed...\n").size() + 10000);
}

TEST(CustomAttributeStoreTest, AFreshStoreHasTheMailDefaultsAndFindsSourceAttributesInAnyCase) {
    test::StoreFixture fixture;
    EXPECT_EQ(fixture.Store->MetaConfiguration.at("email_subject"), "New Changeset");
    EXPECT_EQ(fixture.Store->MetaConfiguration.size(), 5u);
    fixture.Add("Status", 7, "TAG", "Open", {{"P-1", {1}}});
    EXPECT_TRUE(fixture.Store->IsSourceAttribute("tag"));
    EXPECT_EQ(fixture.Store->GetUsedIds(), (std::unordered_set<std::int32_t>{7}));
    fixture.Store->SetIsLoading(true);
    EXPECT_FALSE(fixture.Store->IsAvailable());
}

// A downloader whose request ends only when the test says so, with a failure.
class HeldDownloads final : public platform::IFileDownloaderFactory {
public:
    // The downloaders refer to this flag instead of copying it, so setting it once ends them all.
    // The factory must therefore outlive every downloader it made.
    bool Done = false;
    std::shared_ptr<platform::IFileDownloader> Create() override { return std::make_shared<Held>(Done); }

private:
    class Held final : public platform::IFileDownloader {
    public:
        explicit Held(const bool& done) : _done(done) {}
        void Init(const std::string&) override {}
        void Init(std::shared_ptr<platform::RequestPath>) override {}
        shared::ChunkedData Buffer() const override { return {}; }
        bool IsDone() const override { return _done; }
        std::string Text() const override { return {}; }
        // The failure and the 404 are reported from the start, so they mean something only once
        // IsDone is true. A reader that did not wait would see the error too early.
        std::optional<std::string> ErrorMessage() const override { return std::string("not found"); }
        std::string Url() const override { return {}; }
        std::shared_ptr<platform::RequestPath> Path() const override { return nullptr; }
        std::int64_t ResponseCode() const override { return 404; }

    private:
        const bool& _done;
    };
};

// A state load announces its end and shows its failure once it ends; one dropped before its end (the
// program closing while the file downloads) announces nothing and leaves the repository alone, also one
// that went first.
TEST(AttributeStateLoadTest, OnlyALoadThatEndsAnnouncesItsEnd) {
    auto ui = std::make_shared<CustomAttributeUserInterface>();
    std::vector<std::string> errors;
    // The callback writes into a local vector while the interface is registered globally. That is
    // why the test unregisters it at the end: a later test could otherwise reach a vector that is
    // gone.
    ui->ShowError = [&](const std::string& text, const std::string&) { errors.push_back(text); };
    core::InstanceLocator::RegisterInstance<CustomAttributeUserInterface>(ui, false);
    enum class End { Ends, DroppedFirst, RepositoryGoesFirst };
    for (const End end : {End::Ends, End::DroppedFirst, End::RepositoryGoesFirst}) {
        SCOPED_TRACE(static_cast<int>(end));
        errors.clear();
        const auto downloads = std::make_shared<HeldDownloads>();
        // The repository and the load are held by pointers so that the test can destroy them one
        // at a time and in either order.
        auto repository = std::make_unique<CustomAttributePersistenceRepository>(downloads);
        int finished = 0;
        // The event goes with the repository: nothing to unsubscribe.
        (void)repository->CustomAttributesFinishedLoading.Subscribe([&](AttributeSource) { ++finished; });
        auto load = std::make_unique<core::Routine>(
            repository->LoadAttributeState("state.xlsx", AttributeSource::Default, true));
        // Step returns true while the routine has work left. Several steps make sure it is really
        // waiting on the download and not merely short of its first pause.
        for (int step = 0; step < 3; ++step) {
            ASSERT_TRUE(load->Step()) << "the download is held";
        }
        if (end == End::Ends) {
            downloads->Done = true;
            // With the flag set the routine can run out; Step returns false after its last part,
            // and by then the end must have been announced.
            while (load->Step()) {
            }
            EXPECT_EQ(finished, 1);
            EXPECT_EQ(errors.size(), 1U) << "the failed download is shown";
            continue;
        }
        if (end == End::RepositoryGoesFirst) {
            // What the routine's end would touch is gone.
            repository.reset();
        }
        // Destroying the suspended routine also destroys what it holds locally. Any clean-up that
        // runs then must neither announce an end nor reach for the repository, which in the last
        // round no longer exists.
        load.reset();
        EXPECT_EQ(finished, 0);
        // The message part is evaluated only when the check fails, so front is never called on an
        // empty vector.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    core::InstanceLocator::UnregisterInstance(ui.get());
}

// The definition workbook is asked for through the user interface the repository was handed (none: nothing
// is asked); the user's answer loads into that repository while it lives, and into nothing once it went
// with its model while the dialog was open.
TEST(CustomAttributeWorkbookTest, TheWorkbookIsAskedThroughTheHandedInterfaceAndALateAnswerLoadsNothing) {
    CustomAttributeUserInterface ui;
    std::vector<std::string> asked;
    std::function<void(const std::string&)> answer;
    // The callback is stored instead of being called, which leaves the dialog open, so to speak.
    // The test can then answer later, even after the repository has gone.
    ui.ChooseFile = [&](bool save, const std::string& extensions, const std::string&,
                        std::function<void(const std::string&)> chosen) {
        asked.push_back((save ? "save " : "open ") + extensions);
        answer = std::move(chosen);
    };
    const CustomAttributeUserInterface* shown = nullptr;
    const auto downloads = std::make_shared<HeldDownloads>();
    const auto stores = std::make_shared<CustomAttributeRepositoryManager>();
    for (const bool goesFirst : {false, true}) {
        SCOPED_TRACE(goesFirst ? "the repository goes first" : "the repository stays");
        asked.clear();
        answer = nullptr;
        shown = nullptr;
        // The interface is handed over as a function that reads the variable on each call. The
        // same repository therefore asks nothing while it is null and asks once it is set.
        auto repository =
            std::make_unique<CustomAttributeExcelRepository>(downloads, stores, [&] { return shown; });
        core::ExecutionController executor;
        repository->OpenLoadDialog(AttributeSource::Default);
        EXPECT_TRUE(asked.empty()) << "no interface, nothing asked";
        shown = &ui;
        repository->OpenLoadDialog(AttributeSource::Default);
        // A single entry shows that the earlier call without an interface was not saved up and
        // repeated.
        ASSERT_EQ(asked, std::vector<std::string>{"open xls|xlsx"});
        // Calling an empty std::function throws, so the test stops here if no callback was handed
        // over.
        ASSERT_TRUE(answer);
        if (goesFirst) {
            repository.reset();
            // The callback outlives the repository it was made for, so it must notice that the
            // repository is gone before it starts a load.
            answer("late.xlsx");
            continue;
        }
        answer("chosen.xlsx");
        // The flag of the held downloads is never set here, so the load cannot finish before this
        // check and the result does not depend on timing.
        EXPECT_TRUE(repository->IsLoading(AttributeSource::Default)) << "the download is held";
    }
}

}  // namespace
}  // namespace qzr::attributes
