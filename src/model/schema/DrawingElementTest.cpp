#include "model/schema/DrawingElement.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace qzr::model {
namespace {

namespace SM = SerializationModel;

SM::DrawingElement Element(const char* folder, const char* file, const char* display = "D") {
    SM::DrawingElement element;
    element.DrawingFolder = folder;
    element.FileName = file;
    element.DisplayName = display;
    return element;
}

TEST(DrawingElement, PathJoinsFolderAndFileWithABackslash) {
    auto element = Element("Plant A", "a.pdf");
    EXPECT_EQ(element.Path(), "Plant A\\a.pdf");
    element.OriginalFileName = "A-100.pdf";
    EXPECT_EQ(element.Path(), "Plant A\\A-100.pdf");
    element.OriginalFileName = "";
    EXPECT_EQ(element.OriginalOrCurrentFileName(), "") << "an empty original name still counts";

    EXPECT_EQ(Element("", "a.pdf").Path(), "\\a.pdf");
    EXPECT_EQ(SM::DrawingElement{}.Path(), "\\");
}

TEST(DrawingElement, EqualityIgnoresCaseAndTheTreeFlag) {
    const auto a = Element("Plant A", "a.pdf");
    auto b = Element("PLANT a", "A.PDF");
    b.HideInTree = true;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_EQ(std::hash<SM::DrawingElement>{}(a), std::hash<SM::DrawingElement>{}(b));

    struct Case {
        const char* name;
        SM::DrawingElement other;
    };
    auto withOriginal = a;
    withOriginal.OriginalFileName = "a.pdf";
    auto absentDisplay = a;
    absentDisplay.DisplayName.reset();
    const std::vector<Case> differing = {{"file", Element("Plant A", "b.pdf")},
                                         {"folder", Element("Plant B", "a.pdf")},
                                         {"display name", Element("Plant A", "a.pdf", "E")},
                                         {"original name present on one side", withOriginal},
                                         {"display name absent on one side", absentDisplay}};
    for (const auto& c : differing) {
        EXPECT_FALSE(a == c.other) << c.name;
    }
}

TEST(DrawingElement, SharedElementsCompareNullSafely) {
    const auto a = std::make_shared<const SM::DrawingElement>(Element("F", "x.svg"));
    const auto b = std::make_shared<const SM::DrawingElement>(Element("f", "X.svg"));
    EXPECT_TRUE(SM::DrawingElement::Equals(nullptr, nullptr));
    EXPECT_FALSE(SM::DrawingElement::Equals(a.get(), nullptr));
    EXPECT_TRUE(SM::DrawingElement::Equals(a.get(), b.get()));

    std::unordered_set<std::shared_ptr<const SM::DrawingElement>, SM::DrawingElementPtrHash,
                       SM::DrawingElementPtrEqual>
        tabs{a};
    EXPECT_TRUE(tabs.contains(b));
    EXPECT_FALSE(tabs.contains(nullptr));
}

}  // namespace
}  // namespace qzr::model
