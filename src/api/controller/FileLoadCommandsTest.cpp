/*
 * Checks where the bytes of a ProcessFile command come from and which message it fails with, by
 * running one table of cases through a helper.
 */
#include "api/controller/FileLoadCommands.h"

#include <gtest/gtest.h>

namespace qzr::api {
namespace {

// Gives the bytes as text, or the failure's message in their place, so one string comparison
// covers both outcomes. With `given` false the command carries no additional parameters at all.
std::string ContentOf(std::vector<std::uint8_t> content, std::string base64, bool given = true) {
    ApiCommand command(CommandType::ProcessFile, nullptr);
    if (given) {
        command.AdditionalParameters.emplace();
        command.AdditionalParameters->ProcessFile = shared::ApiModel::ProcessFileParameter{content, base64};
    }
    try {
        const std::vector<std::uint8_t> bytes = FileLoadCommands::ProcessFileContent(command);
        return std::string(bytes.begin(), bytes.end());
    } catch (const std::exception& error) {
        return error.what();
    }
}

TEST(FileLoadCommandsTest, TheBytesOfAProcessFileComeFromItsBase64TextBeforeItsContent) {
    const std::string none = "content could not be extracted - Either of the parameters has to be set";
    struct Case {
        std::vector<std::uint8_t> Content;
        std::string Base64;
        bool Given;
        std::string Bytes;
    };
    // "eHl6" decodes to "xyz" and wins over the content "ab", while blank text leaves "ab".
    // Invalid text fails although content is present.
    const std::vector<Case> cases{
        {{'a', 'b'}, "eHl6", true, "xyz"},
        {{'a', 'b'}, "  ", true, "ab"},
        {{}, "eHl6", true, "xyz"},
        {{'a'}, "not base64!", true, "content could not be extracted - ContentBase64 is no Base64 text"},
        {{}, "", true, none},
        {{}, "", false, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContentOf(c.Content, c.Base64, c.Given), c.Bytes) << c.Base64;
    }
}

}  // namespace
}  // namespace qzr::api
