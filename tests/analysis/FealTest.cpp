/*
 * Checks the block cipher and the file format built on it. FealCipher enciphers and deciphers
 * 8-byte blocks in place, either one at a time or in batches. FealFile reads an image made by the
 * encipher tool: a 4-byte length N followed by the ciphertext rounded up to whole blocks. It
 * deciphers the image, keeps the plaintext, and hands it out through copyTo or appendTo. The tests
 * cover round trips at block and chunk boundaries, dropping the padding, malformed images, an
 * unopenable file, and a second file replacing the first.
 */
#include "analysis/FealCipher.h"
#include "analysis/FealFile.h"
#include "tools/FealTool.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace quibo {
namespace {

// Copies a string's characters into bytes, the form decipherBuffer takes.
std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Byte i is i*7+3 cut to a char, so bytes 0, 1 and 2 hold 3, 10 and 17. No two neighbouring blocks
// are alike, so a block out of place changes the result.
std::string plainOfLength(std::size_t n)
{
    std::string plain(n, '\0');
    for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(i * 7 + 3);
    return plain;
}

// Writes n least significant byte first: -1 gives four 0xFF bytes. Used to build the length header
// of hand-made images.
std::string littleEndian(std::int32_t n)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(static_cast<std::uint32_t>(n) >> (8 * i));
    return out;
}

std::string decipheredText(const std::string& image)
{
    FealFile file;
    const auto bytes = bytesOf(image);
    file.decipherBuffer(bytes.data(), bytes.size());
    std::vector<char> out;
    if (file.appendTo(out) != 0) return "<none>";
    return std::string(out.begin(), out.end());
}

TEST(FealCipherTest, PublishedTestVector)
{
    std::uint8_t block[8] = {};
    // With this key, the all-zero block enciphers in place to the expected eight bytes.
    // Deciphering with the same key must give the zeros back.
    FealCipher(0x0123456789ABCDEFULL, FealCipher::Direction::Encipher).processBlock(block);
    const std::uint8_t expected[8] = {0xCE, 0xEF, 0x2C, 0x86, 0xF2, 0x49, 0x07, 0x52};
    EXPECT_EQ(std::vector<std::uint8_t>(block, block + 8), std::vector<std::uint8_t>(expected, expected + 8));

    FealCipher(0x0123456789ABCDEFULL, FealCipher::Direction::Decipher).processBlock(block);
    EXPECT_EQ(std::vector<std::uint8_t>(block, block + 8), std::vector<std::uint8_t>(8, 0));
}

TEST(FealCipherTest, BatchesEqualBlockByBlockInBothDirections)
{
    // Whole batches of 16 blocks, with and without a remainder.
    for (const auto direction : {FealCipher::Direction::Encipher, FealCipher::Direction::Decipher}) {
        const FealCipher cipher(FEAL_PROJECT_KEY, direction);
        // 15, 16 and 33 blocks are below one batch, exactly one batch, and two batches plus one
        // block. Each result is compared with processBlock run one block at a time.
        for (std::size_t count : {15u, 16u, 33u}) {
            const std::string plain = plainOfLength(8 * count);
            std::vector<std::uint8_t> batched(plain.begin(), plain.end()), single = batched;
            cipher.processBlocks(batched.data(), count);
            for (std::size_t at = 0; at < single.size(); at += 8) cipher.processBlock(single.data() + at);
            EXPECT_EQ(batched, single) << count;
        }
    }
}

TEST(FealFileTest, RoundTripsThroughTheEncipherTool)
{
    // Lengths around block and chunk boundaries: 51200 bytes is one chunk.
    for (std::size_t n : {1u, 7u, 8u, 9u, 16u, 8u * 100 - 3, 51199u, 51200u, 51201u, 51200u * 3 + 5}) {
        const std::string plain = plainOfLength(n);
        const auto image = tools::encipherImage(plain);
        ASSERT_TRUE(image);
        // The image is the 4-byte header plus the plaintext rounded up to whole blocks. For n = 9,
        // that is 4 + 16 = 20 bytes.
        EXPECT_EQ(image->size(), 4 + (n + 7) / 8 * 8) << n;
        EXPECT_EQ(decipheredText(*image), plain) << n;
    }
}

TEST(FealFileTest, ChunkedDecipheringEqualsBlockByBlock)
{
    const std::string plain = plainOfLength(51200 * 2 + 800);
    const std::string image = *tools::encipherImage(plain);
    std::string oneBlockAtATime;
    const FealCipher cipher(FEAL_PROJECT_KEY, FealCipher::Direction::Decipher);
    // Skips the header and deciphers every block alone, padding included. Trimming to plain.size()
    // then drops the padding so the result can match the chunked path.
    for (std::size_t at = 4; at < image.size(); at += 8) {
        std::uint8_t block[8];
        std::copy(image.begin() + at, image.begin() + at + 8, block);
        cipher.processBlock(block);
        oneBlockAtATime.append(reinterpret_cast<char*>(block), 8);
    }
    EXPECT_EQ(decipheredText(image), oneBlockAtATime.substr(0, plain.size()));
}

TEST(FealFileTest, LengthNotAMultipleOfEightDropsThePadding)
{
    // 37 bytes are four full blocks and five bytes of a fifth, whose last three bytes are padding
    // that plainLength must not count.
    const std::string plain = plainOfLength(8 * 5 - 3);
    FealFile file;
    const auto bytes = bytesOf(*tools::encipherImage(plain));
    file.decipherBuffer(bytes.data(), bytes.size());
    EXPECT_EQ(file.plainLength(), 37);
    std::string copied(37, '\0');
    // copyTo writes plainLength bytes into the caller's storage, so the buffer is exactly 37
    // bytes.
    EXPECT_EQ(file.copyTo(copied.data()), 0);
    EXPECT_EQ(copied, plain);
}

struct MalformedShape {
    const char* name;
    std::string image;
};

TEST(FealFileTest, MalformedShapesGiveNoPlaintext)
{
    // This valid image is 4 + 16 = 20 bytes. Two shapes below change it by one block, more or
    // fewer than the header's length allows.
    const std::string valid = *tools::encipherImage(plainOfLength(16));
    const MalformedShape shapes[] = {
        {"empty file", ""},
        {"one byte", std::string(1, '\x10')},
        {"three bytes", std::string("\x08\x00\x00", 3)},
        {"length only, N = 0", littleEndian(0)},
        {"eight bytes more than N rounded up", valid + std::string(8, '\0')},
        {"ciphertext shorter than N", valid.substr(0, valid.size() - 8)},
        {"negative N in a 4-byte file", littleEndian(-3)},
        {"negative N with blocks", littleEndian(-1) + std::string(8, 'x')},
        {"most negative N", littleEndian(INT32_MIN) + std::string(16, 'x')},
    };
    for (const auto& shape : shapes) {
        FealFile file;
        const auto bytes = bytesOf(shape.image);
        // decipherBuffer still returns 0 for these shapes; the rejection shows only as no
        // plaintext. plainLength is 0, and copyTo and appendTo return -1 without touching their
        // destination, which the "kept" and {'a','b'} contents check.
        EXPECT_EQ(file.decipherBuffer(bytes.data(), bytes.size()), 0) << shape.name;
        EXPECT_EQ(file.plainLength(), 0) << shape.name;
        char buffer[4] = {'k', 'e', 'p', 't'};
        EXPECT_EQ(file.copyTo(buffer), -1) << shape.name;
        EXPECT_EQ(std::string(buffer, 4), "kept") << shape.name;
        std::vector<char> vector{'a', 'b'};
        EXPECT_EQ(file.appendTo(vector), -1) << shape.name;
        EXPECT_EQ(vector, (std::vector<char>{'a', 'b'})) << shape.name;
    }
}

TEST(FealFileTest, MissingFileIsReportedAndLeavesNothing)
{
    FealFile file;
    // Besides returning -1, decipherFile must report the missing file on standard error with
    // exactly this message.
    testing::internal::CaptureStderr();
    EXPECT_EQ(file.decipherFile("/nonexistent/quibo/pstorage"), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error : source file(/nonexistent/quibo/pstorage) can't open.\n");
    EXPECT_EQ(file.plainLength(), 0);
}

TEST(FealFileTest, SecondFileReplacesTheFirst)
{
    const test::TempFolder folder("feal-file");
    const std::string path = folder.path("feal-second.bin");
    {
        std::ofstream out(path, std::ios::binary);
        out << *tools::encipherImage("second file");
    }
    FealFile file;
    const auto first = bytesOf(*tools::encipherImage(plainOfLength(100)));
    // The first image's 100 bytes are loaded first, so a result of "second file" alone shows
    // decipherFile replaced them instead of adding to them.
    file.decipherBuffer(first.data(), first.size());
    ASSERT_EQ(file.decipherFile(path.c_str()), 0);
    std::vector<char> out;
    ASSERT_EQ(file.appendTo(out), 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), "second file");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace quibo
