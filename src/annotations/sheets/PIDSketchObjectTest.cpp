/*
 * Exercises the upgrade of older sketches and the making of sketch objects from them. The
 * descriptors are built from JSON by two helpers and then go either through V5ToV6Converter, which
 * splits a model by layer and scales its sizes in place, or through PIDSketchObject::FromModel,
 * which turns a model and its container into a tree object. FromModel gets a null third argument
 * throughout, so what is checked is the behaviour without an open sheet. The last test measures
 * the heap instead of values.
 */
#include "annotations/sheets/PIDSketchObject.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"

namespace qzr::annotations {
namespace {

using ordered_json = core::OrderedJson;
using pid::sketch::DrawingSerializationModel;
using pid::sketch::ItemDescriptor;

// Type 9 is what the tests below recognise as SorviPidLayer. Name and LayerName carry the same
// text because items refer to their layer by LayerName.
ItemDescriptor Layer(const char* name) {
    return pid::sketch::DescriptorFromJson(
        {{"Name", name}, {"LayerName", name}, {"Type", 9}, {"ObjectId", core::Guid::NewGuid().ToString()}});
}
// An item names its layer only by text, so it can name a layer that has no descriptor in the
// model; two tests below rely on that.
ItemDescriptor On(const char* layer, int type = 5) {
    return pid::sketch::DescriptorFromJson(
        {{"LayerName", layer}, {"Type", type}, {"ObjectId", core::Guid::NewGuid().ToString()}});
}

// SplitLayers edits the model in place: the first layer and what belongs to it stay, and the
// return value holds one further model per remaining layer, in layer order.
TEST(PIDSketchObjectTest, EveryLayerOfAnOlderSketchButTheFirstBecomesASketchOfItsOwn) {
    DrawingSerializationModel model;
    model.Folder = "Area 1";
    model.DrawingName = "P-101";
    model.SketchColor = "#FF0000FF";
    model.Identifier = core::Guid::NewGuid();
    // One item on B and one on C come before their layer's descriptor and another B item comes
    // long after, so the grouping may not depend on order. The results still start with the layer:
    // B, layer B, B comes out as layer B, B, B. The item with an empty layer name belongs to no
    // layer and stays with the first.
    model.Items = std::vector<ItemDescriptor>{Layer("A"), On("A"),    On("B"), Layer("B"),
                                              On("C"),    Layer("C"), On(""),  On("B", 6)};
    const auto split = V5ToV6Converter::SplitLayers(model);
    ASSERT_EQ(split.size(), 2U);
    const auto names = [](const std::vector<ItemDescriptor>& items) {
        std::vector<std::string> out;
        for (const auto& d : items) {
            // The prefix tells a layer's descriptor from an item on that layer, as both carry the
            // same LayerName.
            out.push_back((d->Type == pid::sketch::SketchItemType::SorviPidLayer ? "layer " : "") +
                          d->LayerName.value_or(""));
        }
        return out;
    };
    EXPECT_EQ(names(*model.Items), (std::vector<std::string>{"layer A", "A", ""}));
    EXPECT_EQ(names(*split[0].Items), (std::vector<std::string>{"layer B", "B", "B"}));
    EXPECT_EQ(names(*split[1].Items), (std::vector<std::string>{"layer C", "C"}));
    // Colour and drawing name are copied to the split sketches, but the identifier is left at its
    // default, since the source keeps its own and two sketches must not share one.
    EXPECT_EQ(split[0].Identifier, core::Guid()) << "a sketch of its own";
    EXPECT_EQ(split[1].SketchColor, "#FF0000FF");
    EXPECT_EQ(split[1].DrawingName, "P-101");

    // With a single layer descriptor there is nothing to split off, even though the second item
    // names a layer B that has no descriptor: both items stay.
    DrawingSerializationModel single;
    single.Items = std::vector<ItemDescriptor>{Layer("A"), On("B")};
    EXPECT_TRUE(V5ToV6Converter::SplitLayers(single).empty());
    EXPECT_EQ(single.Items->size(), 2U);
}

TEST(PIDSketchObjectTest, ManyLayersAreSplitInTimeLinearInTheItems) {
    // 40 000 layers with an item each: comparing every item with every layer would take 3.2 · 10⁹ steps.
    constexpr int Layers = 40'000;
    DrawingSerializationModel model;
    model.Items = std::vector<ItemDescriptor>{};
    std::vector<std::string> names;
    for (int i = 0; i < Layers; ++i) {
        names.push_back("L" + std::to_string(i));
    }
    for (int i = 0; i < Layers; ++i) {
        model.Items->push_back(Layer(names[i].c_str()));
    }
    // The items run against the order of the layers, so the distances differ widely: the layer L0
    // is at index 0 and its item at 79 999, while the layer L39999 and its item are neighbours at
    // 39 999 and 40 000.
    for (int i = Layers - 1; i >= 0; --i) {
        model.Items->push_back(On(names[i].c_str()));
    }
    const auto split = V5ToV6Converter::SplitLayers(model);
    ASSERT_EQ(split.size(), static_cast<std::size_t>(Layers - 1));
    // Looks at 41 samples, from 0 to 39 880. L0 stays in the model, so split[i] belongs to names[i
    // + 1]: split[997] holds L998.
    for (std::size_t i = 0; i < split.size(); i += 997) {
        ASSERT_EQ(split[i].Items->size(), 2U) << i;
        EXPECT_EQ((*split[i].Items)[1]->LayerName, names[i + 1]) << i;
    }
    ASSERT_EQ(model.Items->size(), 2U) << "the first layer and its item stay";
    EXPECT_EQ((*model.Items)[1]->LayerName, "L0");
}

TEST(PIDSketchObjectTest, OlderSizesAreScaledByTheSheetsBaseScale) {
    struct Case {
        ordered_json in;
        ordered_json out;
    };
    // With the factor 0.5 the font size of type 1 stays whole and halves go to the even neighbour:
    // 5 gives 2.5 and then 2, 7 gives 3.5 and then 4. Type 10 keeps its fraction, 3 giving 1.5.
    // LeaderVectorX of type 8 keeps its 20 while the position beside it is halved.
    const std::vector<Case> cases = {
        {{{"Type", 1}, {"FontSize", 5}, {"StartPosition", {{"x", 2}, {"y", 4}}}},
         {{"Type", 1}, {"FontSize", 2}, {"StartPosition", {{"x", 1.0}, {"y", 2.0}}}}},
        {{{"Type", 1}, {"FontSize", 7}}, {{"Type", 1}, {"FontSize", 4}}},
        {{{"Type", 5},
          {"Width", 20},
          {"Height", 10},
          {"Position", {{"x", 8}, {"y", -2}}},
          {"LineThickness", 1}},
         {{"Type", 5},
          {"Width", 10.0},
          {"Height", 5.0},
          {"Position", {{"x", 4.0}, {"y", -1.0}}},
          {"LineThickness", 0.5}}},
        {{{"Type", 6}, {"Radius", 10}}, {{"Type", 6}, {"Radius", 5.0}}},
        {{{"Type", 4}, {"Vertices", {{{"x", 2}, {"y", 2}}}}},
         {{"Type", 4}, {"Vertices", {{{"x", 1.0}, {"y", 1.0}}}}}},
        {{{"Type", 3}, {"Points", {{{"x", 4}, {"y", 0}}}}, {"Thickness", 3}},
         {{"Type", 3}, {"Points", {{{"x", 2.0}, {"y", 0.0}}}}, {"Thickness", 1.5}}},
        {{{"Type", 10}, {"FontSize", 3}}, {{"Type", 10}, {"FontSize", 1.5}}},
        {{{"Type", 8}, {"LeaderVectorX", 20}, {"Position", {{"x", 2}, {"y", 2}}}},
         {{"Type", 8}, {"LeaderVectorX", 20}, {"Position", {{"x", 1.0}, {"y", 1.0}}}}},
        {{{"Type", 9}, {"Position", {{"x", 4}, {"y", 4}}}},
         {{"Type", 9}, {"Position", {{"x", 2.0}, {"y", 2.0}}}}},
    };
    for (const auto& c : cases) {
        const auto d = pid::sketch::DescriptorFromJson(c.in);
        V5ToV6Converter::ConvertV5ToV6(*d, 0.5);
        const ordered_json written = d->ToJson();
        // Only the keys listed as expected are compared, so the descriptor may write further
        // fields. Numbers also pass when they are equal as doubles, which lets a whole 2 match
        // 2.0.
        for (const auto& [key, value] : c.out.items()) {
            EXPECT_EQ(written[key] == value || (value.is_number() && written[key].is_number() &&
                                                written[key].get<double>() == value.get<double>()),
                      true)
                << c.in.dump() << " " << key << ": " << written[key].dump() << " not " << value.dump();
        }
    }
}

TEST(PIDSketchObjectTest, ASketchIsNamedAfterItsSheetAndAModelWithoutLayerIsRefused) {
    shared::SerializationContainer container;
    container.Info = shared::Metadata{};
    container.Info->Name = "Valves";
    DrawingSerializationModel model;
    // The item names layer x, but no descriptor of that layer exists, which is what makes
    // FromModel throw.
    model.Items = std::vector<ItemDescriptor>{On("x")};
    EXPECT_THROW(PIDSketchObject::FromModel(model, container, nullptr), base::FormatError);

    model.Items->push_back(Layer("Valves"));
    const auto sketch = PIDSketchObject::FromModel(model, container, nullptr);
    EXPECT_EQ(sketch->LayerObjectId(), pid::sketch::DescriptorObjectId(model.Items->back()));
    EXPECT_EQ(sketch->Name(), "Valves");
    EXPECT_FALSE(sketch->Shown());
    EXPECT_EQ(sketch->Converter(), nullptr);
    EXPECT_EQ(sketch->GetCustomizedTreeNodeName("Valves", "New"), "Valves") << "no sheet known";
    auto sheet = std::make_shared<model::SerializationModel::DrawingElement>();
    sheet->DisplayName = "P-101";
    // Until the configuration has a drawing element the tree label is the plain first name. With
    // one, the sheet's display name follows in brackets, and a second name that isn't empty
    // replaces the first.
    sketch->GetSketchConfig()->DrawingElement = sheet;
    EXPECT_EQ(sketch->GetCustomizedTreeNodeName("Valves", ""), "Valves (P-101)");
    EXPECT_EQ(sketch->GetCustomizedTreeNodeName("Valves", "Pumps"), "Pumps (P-101)");

    // An older container carries no name: it is upgraded and may not be saved until its sheet is open.
    container.Info->Name.clear();
    const auto older = PIDSketchObject::FromModel(model, container, nullptr);
    ASSERT_NE(older->Converter(), nullptr);
    EXPECT_FALSE(older->Converter()->ConvertionDone());
    older->Converter()->ApplyV5ToV6DescriptorConversion();
    EXPECT_FALSE(older->Converter()->ConvertionDone()) << "without an open sheet the scaling waits";
    EXPECT_EQ(older->Name(), "V5 PID Sketch");
}

TEST(PIDSketchObjectTest, SketchesMadeFromOneContainerDoNotEachKeepACopyOfIt) {
    // Each sketch made from a container once kept a copy of all of it, so a container of many layers or
    // drawings cost its size times their count: 5 000 drawings in 1.7 KB ran out of memory at ~5 GB.
    shared::SerializationContainer container;
    container.Info = shared::Metadata{};
    container.Info->Name = "Valves";
    container.Content = std::string(8 << 20, ' ') + "{}";
    DrawingSerializationModel model;
    model.Items = std::vector<ItemDescriptor>{Layer("Valves"), On("Valves")};
    std::vector<std::shared_ptr<PIDSketchObject>> sketches;
    // Container and model already exist here, so the difference covers just what the sketches and
    // the vector holding them add.
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 64; ++i) {
        sketches.push_back(PIDSketchObject::FromModel(model, container, nullptr));
    }
    const std::size_t after = mallinfo2().uordblks;
    // The sizes are unsigned, so a heap that shrank would wrap to a huge number without this test.
    const std::size_t kept = after > before ? after - before : 0;
    // The content is 8 MiB and two bytes. A copy in each sketch would come to about 512 MiB, while
    // the limit for the 64 together is the size of one.
    EXPECT_LT(kept, container.Content->size()) << "64 sketches keep " << kept << " bytes";
}

}  // namespace
}  // namespace qzr::annotations
