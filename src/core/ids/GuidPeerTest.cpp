/*
 * Checks the byte and text forms against Python's uuid module in both directions: Python makes
 * identifiers for Guid to read, then reads those that NewGuid makes. Both tests run
 * /usr/bin/python3 as a command and split its output at white space.
 */
#include "core/ids/Guid.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include "testing/base/RunCommand.h"

namespace qzr::core {
namespace {

using qzr::testing::CommandOutput;

std::string Hex(const Guid::Bytes& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

// Python's uuid module knows the mixed-endian byte form independently of us (bytes_le).
TEST(GuidPeerTest, ByteFormMatchesPythonBytesLe) {
    const std::string out = CommandOutput(
        "/usr/bin/python3 -c 'import uuid\n"
        "for i in range(50):\n"
        "    u = uuid.uuid4()\n"
        "    print(str(u).upper(), u.bytes_le.hex())' 2>&1");
    std::istringstream lines(out);
    std::string text;
    std::string bytes;
    int count = 0;
    while (lines >> text >> bytes) {
        const Guid guid = Guid::Parse(text);
        EXPECT_EQ(Hex(guid.ToByteArray()), bytes) << text;
        std::string lower = text;
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(guid.ToString(), lower);
        ++count;
    }
    // If the command fails, the loop may read nothing and so check nothing; the count catches
    // that, and the output, error text included through 2>&1, shows why.
    ASSERT_EQ(count, 50) << out;
}

TEST(GuidPeerTest, NewGuidIsAVersionFourRfcGuidForPython) {
    std::string script =
        "/usr/bin/python3 -c 'import uuid, sys\nfor t in sys.argv[1:]:\n"
        "    u = uuid.UUID(bytes_le=bytes.fromhex(t))\n"
        "    print(u.version, u.variant == uuid.RFC_4122, str(u))' ";
    std::vector<Guid> guids;
    for (int i = 0; i < 20; ++i) {
        guids.push_back(Guid::NewGuid());
        // Each identifier becomes one command-line argument, which the script takes from
        // sys.argv[1:] and answers with one line in the same order.
        script += Hex(guids.back().ToByteArray()) + " ";
    }
    std::istringstream lines(CommandOutput(script + "2>&1"));
    for (const Guid& guid : guids) {
        std::string version;
        std::string rfc;
        std::string text;
        // Missing output stops the test here, before empty strings are compared.
        ASSERT_TRUE(lines >> version >> rfc >> text);
        EXPECT_EQ(version, "4");
        EXPECT_EQ(rfc, "True");
        EXPECT_EQ(text, guid.ToString());
    }
}

}  // namespace
}  // namespace qzr::core
