/*
 * Models are built from configurations and states in memory, written to content text, read back
 * and compared, without touching the disk. The tests cover a sketch's round trip, the reading of
 * colour texts, the saving and merging of sheet styles, and the refusal of malformed content with
 * the cause in the message. Two small builders supply sheets and items, and GUIDs are new in each
 * run, so expectations compare against the objects and not against fixed texts.
 */
#include "pid/sketch/SketchPersistence.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::pid::sketch {
namespace {

using model::SerializationModel::DrawingElement;
using ordered_json = core::OrderedJson;

// Only the members the models read, folder and display name, and a file name made from the latter:
// "PID-1" gives "PID-1.svg".
std::shared_ptr<DrawingElement> Sheet(const char* folder, const char* name) {
    auto drawing = std::make_shared<DrawingElement>();
    drawing->FileName = std::string(name) + ".svg";
    drawing->DrawingFolder = folder;
    drawing->DisplayName = name;
    return drawing;
}

// The binding creates the class that belongs to the type, which the dynamic_cast to
// CommentDescriptor further down relies on. Each item gets an ObjectId of its own.
ItemDescriptor Item(SketchItemType type, const char* layer, const char* name = "") {
    ItemDescriptor d = SketchItemTypeToDescriptorBinding::Create(type);
    d->Type = type;
    d->Name = name;
    d->LayerName = layer;
    d->ObjectId = core::Guid::NewGuid();
    return d;
}

TEST(SketchPersistenceTest, ASketchSavesItsItemsOnItsLayerWithoutItsComments) {
    SorviPidSketchConfig config;
    config.Identifier = core::Guid::NewGuid();
    config.DrawingElement = Sheet("Area 1", "PID-100");
    config.SketchColor = math::types::Color(1, 0.5F, 0, 0.5F);
    // The layer stands second on purpose: the rectangle before it must take its name too. "old"
    // and "other" show that existing layer names are overwritten.
    config.Descriptors = {Item(SketchItemType::Rectangle, "old"),
                          Item(SketchItemType::SorviPidLayer, "", "Layer A"),
                          Item(SketchItemType::Rectangle, "other"), Item(SketchItemType::Comment, "x")};
    config.CustomPidObjectColors[core::Guid::NewGuid()] = "#FF0000FF";

    auto model = DrawingSerializationModel::FromConfig(config);
    model.VersionIdentifier = core::Guid::NewGuid();
    ASSERT_TRUE(model.Items);
    ASSERT_EQ(model.Items->size(), 3U);
    for (const auto& item : *model.Items) {
        EXPECT_EQ(item->LayerName, "Layer A");
        EXPECT_NE(item->Type, SketchItemType::Comment);
    }
    EXPECT_EQ(config.Descriptors[0]->LayerName, "Layer A") << "the configuration's descriptors change too";
    // Red 1 gives FF, green and alpha 0.5 give 127.5, rounded to 128 or hex 80, and blue 0 gives
    // 00.
    EXPECT_EQ(model.SketchColor, "#FF800080");

    const auto container = ToContainer(model, shared::FeatureTypes::SorvipidSketch);
    EXPECT_EQ(container->Info->Identifier, config.Identifier);
    EXPECT_EQ(container->Info->MajorVersion, 1);
    EXPECT_EQ(container->Info->MinorVersion, 0);
    const auto content = ordered_json::parse(*container->Content);
    ASSERT_EQ(content["Drawings"].size(), 1U);
    const auto& drawing = content["Drawings"][0];
    EXPECT_TRUE(drawing["LineWidthFactors"].is_null());
    EXPECT_EQ(drawing["Identifier"], config.Identifier.ToString());
    std::vector<std::string> keys;
    for (const auto& [key, value] : drawing.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Folder", "DrawingName", "SketchColor", "Items", "Colors",
                                              "LineWidthFactors", "Identifier", "VersionIdentifier"}));

    // Written, read and written again: the same text.
    const auto read = ReadContent(*container->Content);
    // Comparing the texts covers every written member at once, the order of keys included:
    // whatever the reader lost or changed would show in the second text.
    EXPECT_EQ(WriteContent(read), *container->Content);
    const auto loaded = read[0].ToSketchConfig([&](const std::string& folder, const std::string& name) {
        return folder == "Area 1" && name == "PID-100" ? config.DrawingElement : nullptr;
    });
    // They count as equal although `config` still has its comment and a custom colour and `loaded`
    // has neither, so this comparison doesn't cover descriptors or colours; the checks below do so
    // on their own.
    EXPECT_EQ(*loaded, config);
    EXPECT_EQ(loaded->DrawingElement, config.DrawingElement);
    EXPECT_EQ(loaded->Descriptors.size(), 3U);
    EXPECT_TRUE(loaded->CustomPidObjectColors.empty()) << "colours are the owner's to copy";
    ASSERT_TRUE(loaded->SketchColor);
    // Not exactly the 0.5 that was set: the text keeps 8 bits per channel, so alpha returns as
    // 128/255, about 0.502.
    EXPECT_NEAR(loaded->SketchColor->a, 128.0F / 255.0F, 1e-6);
}

TEST(SketchPersistenceTest, SketchColourTextsReadAsTheSketchColourOrNone) {
    // Each case is a colour text and the alpha expected from it, with nullopt for no colour at
    // all. Six digits mean full alpha, the last two of eight are the alpha (hex 40 is 64), and
    // five digits are refused without an exception.
    const std::vector<std::pair<std::optional<std::string>, std::optional<float>>> cases = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"#00FF00", 1.0F},
        {"#00FF0040", 64.0F / 255.0F},
        {"#00FF0", std::nullopt}};
    for (const auto& [text, alpha] : cases) {
        DrawingSerializationModel model;
        model.SketchColor = text;
        // The empty braces make an empty `match` function, which has to give a configuration
        // without a sheet and not a failed call.
        const auto config = model.ToSketchConfig({});
        ASSERT_EQ(config->SketchColor.has_value(), alpha.has_value()) << text.value_or("(none)");
        if (alpha) {
            EXPECT_NEAR(config->SketchColor->a, *alpha, 1e-6);
        }
        EXPECT_EQ(config->DrawingElement, nullptr);
    }
}

TEST(SketchPersistenceTest, SheetStatesAreSavedOnlyWithChangedColoursAndMergeBackIntoTheirSheet) {
    const auto first = Sheet("Area 1", "PID-1");
    const auto second = Sheet("Area 1", "PID-2");
    const core::Guid uid = core::Guid::NewGuid();
    SorviPidElementStorage elements;
    // One GUID is on both sheets, as element 0 on the first and element 1 on the second. Saved
    // styles are keyed by GUID, which is what lets them move between the sheets below.
    elements.InitializeStaticData({{uid, 0}, {uid, 1}}, {first, second});
    DrawingState coloured(first, &elements);
    DrawingState plain(second, &elements);
    coloured.SetStyle(ElementIdentifier(0, model::elements::ElementSource::SorviPid),
                      DisplayStyle(math::types::Color::blue, 2.5F), true);

    // Two states go in and one entry comes out: the sheet without a changed style is left out.
    auto content = ordered_json::parse(*GetState({&coloured, &plain})->Content);
    ASSERT_EQ(content["Drawings"].size(), 1U);
    EXPECT_EQ(content["Drawings"][0]["DrawingName"], "PID-1");
    EXPECT_EQ(content["Drawings"][0]["Colors"][uid.ToString()], "#0000FFFF");
    EXPECT_EQ(content["Drawings"][0]["LineWidthFactors"][uid.ToString()], 2.5);
    // A state has no identifier of its own, so the default Guid is written.
    EXPECT_EQ(content["Drawings"][0]["Identifier"], core::Guid().ToString());
    EXPECT_TRUE(ordered_json::parse(*GetState({&plain})->Content)["Drawings"].empty());

    // Loading the first sheet's model onto the second sheet's state (another sketch of the same GUIDs).
    SorviPidSketchController configs;
    auto config = std::make_shared<SorviPidSketchConfig>();
    config->Identifier = core::Guid::NewGuid();
    config->DrawingElement = second;
    config->Descriptors = {Item(SketchItemType::Rectangle, "")};
    configs.AddSketchConfig(config);
    auto model = ReadContent(*GetState({&coloured})->Content)[0];
    // The model of a state has neither a sketch's identifier nor items. Both are filled in by
    // hand, so that Include finds the configuration and has something to add to it.
    model.Identifier = config->Identifier;
    model.Items =
        std::vector<ItemDescriptor>{Item(SketchItemType::Circle, ""), Item(SketchItemType::Comment, "")};
    // With `true` the rectangle is removed first, which leaves the circle and the comment; with
    // `false` there would be three descriptors.
    Include(plain, &configs, model, true);
    ASSERT_EQ(config->Descriptors.size(), 2U) << "the former descriptors go";
    EXPECT_EQ(config->Descriptors[0]->Type, SketchItemType::Circle);
    const auto* comment = dynamic_cast<CommentDescriptor*>(config->Descriptors[1].get());
    ASSERT_NE(comment, nullptr);
    ASSERT_TRUE(comment->AssociatedElement);
    // The model came from PID-1, but the comment belongs to the sheet it was loaded onto: Include
    // takes the drawing from the state and not from the model.
    EXPECT_EQ(comment->AssociatedElement->DisplayName, "PID-2");
    // The style was set on element 0 of the first sheet and is found here on element 1 of the
    // second, through the GUID they share.
    const auto style = plain.GetStyle(ElementIdentifier(1, model::elements::ElementSource::SorviPid));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->LineWidthFactor, 2.5F);
}

TEST(SketchPersistenceTest, ContentThatIsNotASketchFileIsRefusedWithTheCause) {
    // Each case is a content text and a part of the message expected for it. In the last one 100
    // nested lists exceed the depth limit, and that is reported rather than the root being no
    // object, because the limit applies during parsing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{", "no valid JSON"},
        {"[]", "no object"},
        {R"({"Drawings": {}})", "Drawings is no list"},
        {R"({"Drawings": [{"Items": [{"Name": "x"}]}]})", "Type property missing in object"},
        {R"({"Drawings": [{"Items": [{"Type": 77}]}]})", "Error deserializing json"},
        {R"({"Drawings": [{"Colors": {"nope": "#FFFFFF"}}]})", "no GUID"},
        {R"({"Drawings": [{"Identifier": 5}]})", "Identifier is no text"},
        {std::string(100, '[') + std::string(100, ']'), "nests deeper than"},
    };
    for (const auto& [text, cause] : cases) {
        // Only FormatError is caught, so an exception of another type fails the test, as does a
        // text that is accepted.
        try {
            ReadContent(text);
            ADD_FAILURE() << text;
        } catch (const base::FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(cause), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(ReadContent(R"({"Drawings": []})").empty());
    // Null members read as unset, not as empty lists, maps or texts, and the drawing itself still
    // counts as an entry.
    const auto nulls = ReadContent(R"({"Drawings": [{"Items": null, "Colors": null, "SketchColor": null}]})");
    ASSERT_EQ(nulls.size(), 1U);
    EXPECT_FALSE(nulls[0].Items);
    EXPECT_FALSE(nulls[0].Colors);
    EXPECT_FALSE(nulls[0].SketchColor);
}

}  // namespace
}  // namespace qzr::pid::sketch
