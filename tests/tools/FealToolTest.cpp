/*
 * Writes sample files into a temporary folder, enciphers them with encipherFile and deciphers the
 * image with decipherFile, checking the image's size and that the bytes come back unchanged.
 * Malformed or missing input must make either call return 1; deciphering's standard error is
 * captured and dropped.
 */
#include "tools/FealTool.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace quibo::tools {
namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

TEST(FealToolTest, FilesRoundTripWithTheProjectKey)
{
    const test::TempFolder folder("feal-tool");
    const std::string dir = folder.path() + "/";
    // Empty, one byte, text with a tab and a line end, and a long run whose length is not a
    // multiple of eight.
    for (const std::string& plain : {std::string(), std::string("x"), std::string("mean\tdictionary\n", 16),
                                     std::string(51200 + 13, '\xA4')}) {
        writeAll(dir + "feal-plain", plain);
        std::string error;
        ASSERT_EQ(encipherFile(dir + "feal-plain", dir + "feal-image", error), 0) << error;
        const std::string image = readAll(dir + "feal-image");
        // Four bytes plus whole 8-byte blocks: 13 plain bytes give 4 + 16 = 20, and an empty file
        // gives 4.
        EXPECT_EQ(image.size(), 4 + (plain.size() + 7) / 8 * 8);
        testing::internal::CaptureStderr();
        ASSERT_EQ(decipherFile(dir + "feal-image", dir + "feal-back", error), 0) << error;
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(readAll(dir + "feal-back"), plain);
    }
}

TEST(FealToolTest, MalformedOrMissingInputIsAnError)
{
    const test::TempFolder folder("feal-tool");
    const std::string dir = folder.path() + "/";
    // The explicit length keeps the three zero bytes, where a plain literal would stop.
    writeAll(dir + "feal-bad", std::string("\x20\0\0\0abc", 7));
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_EQ(decipherFile(dir + "feal-bad", dir + "feal-out", error), 1);
    EXPECT_EQ(error, dir + "feal-bad is not a well-formed enciphered file");
    EXPECT_EQ(decipherFile(dir + "feal-none", dir + "feal-out", error), 1);
    EXPECT_EQ(encipherFile(dir + "feal-none", dir + "feal-out", error), 1);
    testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace quibo::tools
