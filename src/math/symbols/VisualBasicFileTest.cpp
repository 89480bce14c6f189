/*
 * Checks the writer through the text it returns: block indentation, wrapping of overlong lines and
 * row numbers in debug mode.
 */
#include "math/symbols/VisualBasicFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qzr::math {
namespace {

// A fresh writer for each call, so no indentation carries over between examples.
std::string Write(const std::vector<std::string>& lines) {
    VisualBasicFile file;
    for (const auto& line : lines) {
        file.AddLine(line);
    }
    return file.Code();
}

TEST(VisualBasicFile, BlocksIndentWhatTheyHold) {
    EXPECT_EQ(Write({"If a > 1 Then", "x = 1", "End If"}), "If a > 1 Then\r\n    x = 1\r\nEnd If\r\n");
    EXPECT_EQ(Write({"Select Case n", "Case 1", "y = 2", "End Select", "z = 3"}),
              "Select Case n\r\n    Case 1\r\n        y = 2\r\nEnd Select\r\nz = 3\r\n");
    EXPECT_EQ(Write({"Sub Main()", "#If DEBUG", "a = 1", "End Sub"}),
              "Sub Main()\r\n#If DEBUG\r\n    a = 1\r\nEnd Sub\r\n");
    // The unmatched end would step to -4; the offset stops at 0, so the next line also starts at
    // the margin.
    EXPECT_EQ(Write({"End If", "x = 1"}), "End If\r\nx = 1\r\n");
    EXPECT_EQ(Write({"<Serializable()> Public Class A", "Dim b As Double", "End Class"}),
              "<Serializable()> _\r\nPublic Class A\r\n    Dim b As Double\r\nEnd Class\r\n");
}

TEST(VisualBasicFile, LongLinesWrapAndUnwrappableOnesAreDropped) {
    VisualBasicFile file;
    const std::string word(20, 'w');
    std::string longLine;
    for (int i = 0; i < 15; ++i) {
        longLine += word + " ";
    }
    // 15 words of 20 letters trim to 314 characters. The last space up to index 249 is at 230, so
    // the first row has 231 characters plus the underscore and the other 84 fit on a second row.
    file.AddLine(longLine);
    EXPECT_NE(file.Code().find("_\r\n    "), std::string::npos);
    EXPECT_EQ(file.RowCounter, 2);
    for (const auto& part : {file.Code().substr(0, file.Code().find("\r\n"))}) {
        EXPECT_LE(part.size(), 255u);
    }
    VisualBasicFile dropped;
    dropped.AddLine(std::string(300, 'x'));
    EXPECT_EQ(dropped.Code(), "");
}

TEST(VisualBasicFile, DebugModeNumbersExecutableLines) {
    VisualBasicFile file(false, true);
    file.AddLine("Option Explicit");
    // Option sets the counter to 1 and leaves it at 2, and this line leaves it at 3. The inserted
    // statement takes row 3 and names row 4, where the assignment stands.
    file.AddLine("Dim a As Double");
    file.AddLine("a = 1");
    const std::string numbered = std::string(80, ' ') + "NextLine = 4\r\n";
    EXPECT_NE(file.Code().find(numbered + "a = 1\r\n"), std::string::npos) << file.Code();
}

}  // namespace
}  // namespace qzr::math
