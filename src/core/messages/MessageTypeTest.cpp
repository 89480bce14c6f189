/*
 * Pins the number, name and list position of each message type against one table, and the text
 * given for numbers outside the enumeration. A new enumerator needs a row in the table, at the
 * same position as in the list.
 */
#include "core/messages/MessageType.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qzr::core {
namespace {

// Settings name message types by number, so every number must stay as it is.
TEST(MessageTypeTest, EveryTypeKeepsItsNumberAndName) {
    // The number is written out again rather than taken from the enum, so that renumbering an
    // enumerator makes the test fail.
    struct Case {
        MessageType type;
        int number;
        const char* name;
    };
    const Case cases[] = {
        {MessageType::BeforeLoadSettings, 0, "BeforeLoadSettings"},
        {MessageType::CommentChanged, 1, "CommentChanged"},
        {MessageType::SketchMode, 2, "SketchMode"},
        {MessageType::SketchModeCreateType, 3, "SketchModeCreateType"},
        {MessageType::SketchEditModeChange, 4, "SketchEditModeChange"},
        {MessageType::SketchItemSelectionChange, 5, "SketchItemSelectionChange"},
        {MessageType::DrawingMode, 8, "DrawingMode"},
        {MessageType::ProcessButtonCommand, 11, "ProcessButtonCommand"},
        {MessageType::CanvasScalingChanged, 12, "CanvasScalingChanged"},
        {MessageType::DocumentMode, 13, "DocumentMode"},
        {MessageType::PdfZoomChanged, 14, "PdfZoomChanged"},
        {MessageType::SorviPidMode, 15, "SorviPidMode"},
        {MessageType::ActiveAspectsChanged, 18, "ActiveAspectsChanged"},
        {MessageType::SVGCommentChanged, 20, "SVGCommentChanged"},
        {MessageType::LinkClicked, 23, "LinkClicked"},
        {MessageType::SorviPidLayerChanged, 24, "SorviPidLayerChanged"},
        {MessageType::SketchModeCreateTypeSorviPID, 25, "SketchModeCreateTypeSorviPID"},
        {MessageType::RotateModeSorviPID, 27, "RotateModeSorviPID"},
        {MessageType::SorviPidLegendSwitchTo, 29, "SorviPidLegendSwitchTo"},
        {MessageType::ScreenshotMode, 30, "ScreenshotMode"},
        {MessageType::HelpMode, 31, "HelpMode"},
        {MessageType::PhotoMode, 32, "PhotoMode"},
        {MessageType::DrawingSvgMode, 33, "DrawingSvgMode"},
        {MessageType::WorkflowMode, 34, "WorkflowMode"},
        {MessageType::QRDecodeView, 35, "QRDecodeView"},
        {MessageType::DeeplinkGeneratorView, 36, "DeeplinkGeneratorView"},
        {MessageType::WorkcardView, 37, "WorkcardView"},
    };
    // Stops the test on a mismatch, because the loop indexes the list by table row and would read
    // past the end of a shorter one.
    ASSERT_EQ(AllMessageTypes().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Adds the row's name to a failure, which would otherwise show only the shared line in the
        // loop.
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(static_cast<int>(cases[i].type), cases[i].number);
        EXPECT_EQ(ToString(cases[i].type), cases[i].name);
        // Compares by position, so a list with the right types in the wrong order fails too.
        EXPECT_EQ(AllMessageTypes()[i], cases[i].type);
    }
}

TEST(MessageTypeTest, ANumberOutsideTheEnumerationIsWrittenAsTheNumber) {
    // 6 lies in the gap between 5 and 8, so it is no enumerator although it is within the range;
    // -2 shows that the sign is kept.
    EXPECT_EQ(ToString(static_cast<MessageType>(6)), "6");
    EXPECT_EQ(ToString(static_cast<MessageType>(-2)), "-2");
}

}  // namespace
}  // namespace qzr::core
