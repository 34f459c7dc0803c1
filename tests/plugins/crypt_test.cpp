// The plugin cipher: the transform byte for byte, both directions, and the file operation.
#include <gtest/gtest.h>

#include <random>

#include "PluginSupport.h"
#include "TestSupport.h"
#include "plugins/Crypt.h"

using plugins::CipherKey;
using testing_support::Exists;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

namespace {

// Tests the plugin cipher through EncipherBuffer and DecipherBuffer, which take a source buffer, a
// destination buffer of equal length and a three-part key, and through the file operations built
// on them. Transform wraps either direction as a string-to-string call and reports a false return.
// The tests loop over the fixed keys in kKeys in both directions, and the file tests work in a
// TempDir so that plugin and output files live in a throwaway folder.
std::string Transform(const std::string& in, CipherKey key, bool encipher)
{
    // out has the input's size, so the two lengths the buffer calls compare always agree.
    std::string out(in.size(), '\0');
    const bool ok = encipher ? plugins::EncipherBuffer(in.data(), std::uint32_t(in.size()), out.data(), std::uint32_t(out.size()), key)
                             : plugins::DecipherBuffer(in.data(), std::uint32_t(in.size()), out.data(), std::uint32_t(out.size()), key);
    EXPECT_TRUE(ok);
    return out;
}

const CipherKey kKeys[] = {{0, 0, 0}, {1, 1, 1}, {3, 5, 0x1234}, {65535, 65535, 65535}, {40503, 13849, 29387}, {2, 0, 0x8000}};

} // namespace

TEST(Cipher, WorkedExample)
{
    // k = 0x1234: mask 0x12, 'A' ^ 0x12 = 0x53; k = ((0x41 + 0x34) & 0xFF) * 3 + 5 = 0x164: mask 0x01,
    // 'B' ^ 0x01 = 0x43.
    EXPECT_EQ(Transform("AB", {3, 5, 0x1234}, true), "\x53\x43");
    EXPECT_EQ(Transform("\x53\x43", {3, 5, 0x1234}, false), "AB");
}

TEST(Cipher, RoundTripsAnyBytesWithAnyKeyBothWays)
{
    // A fixed seed gives the same random bytes on every run, so a failure repeats.
    std::mt19937 random(7);
    for (const CipherKey& key : kKeys)
        for (size_t length : {0u, 1u, 2u, 255u, 4096u}) {
            std::string bytes(length, '\0');
            for (char& c : bytes)
                c = char(random());
            SCOPED_TRACE(std::to_string(key.Multiplier) + "/" + std::to_string(key.Increment) + "/" +
                         std::to_string(key.StartKey) + " length " + std::to_string(length));
            EXPECT_EQ(Transform(Transform(bytes, key, true), key, false), bytes);
            // Deciphering first and enciphering after must also restore the bytes, so each
            // direction undoes the other.
            EXPECT_EQ(Transform(Transform(bytes, key, false), key, true), bytes);
        }
}

TEST(Cipher, FirstByteIsXoredWithTheStartKeysHighByteWhateverTheRest)
{
    for (const CipherKey& key : kKeys)
        for (bool encipher : {true, false}) {
            const std::string out = Transform("K\x01", key, encipher);
            // The first output byte depends only on the high byte of StartKey, which is the mask
            // StartKey >> 8.
            EXPECT_EQ(std::uint8_t(out[0]), std::uint8_t('K' ^ (key.StartKey >> 8)));
            CipherKey other = key;
            // Multiplier and Increment change, wrapping in uint16_t, yet the first byte must stay
            // the same, since they only shape the keys for later bytes.
            other.Multiplier = std::uint16_t(other.Multiplier + 17);
            other.Increment = std::uint16_t(other.Increment + 3);
            EXPECT_EQ(Transform("K", other, encipher)[0], out[0]);
        }
}

TEST(Cipher, OneChangedByteChangesItAndTheBytesAfterIt)
{
    const CipherKey key{40503, 13849, 29387};
    const std::string text = "[Information]\r\nName=Cache\r\n";
    for (bool encipher : {true, false}) {
        std::string changed = text;
        // Flipping bit 0x20 of byte 5 must leave bytes 0 to 4 as they were.
        changed[5] ^= 0x20;
        const std::string a = Transform(text, key, encipher), b = Transform(changed, key, encipher);
        EXPECT_EQ(a.substr(0, 5), b.substr(0, 5));
        EXPECT_NE(a[5], b[5]);
        EXPECT_NE(a.substr(6), b.substr(6)) << "the key chain carries the change on";
    }
}

TEST(Cipher, LengthMismatchWritesNothing)
{
    // dest is one byte short; finding it untouched shows that the length check comes before any
    // write.
    char source[4] = {1, 2, 3, 4}, dest[3] = {9, 9, 9};
    EXPECT_FALSE(plugins::EncipherBuffer(source, 4, dest, 3, kKeys[2]));
    EXPECT_FALSE(plugins::DecipherBuffer(source, 4, dest, 3, kKeys[2]));
    EXPECT_EQ(std::string(dest, 3), "\x09\x09\x09");
}

TEST(CipherFile, EmptyFileAndRepeatedDecipheringAreExact)
{
    TempDir dir;
    // An empty plugin file still yields an empty output file.
    ASSERT_TRUE(WriteText(dir / "empty.plugin", ""));
    EXPECT_TRUE(plugins::DecipherPluginFile(dir / "empty.plugin", dir / "Tmp.tmp"));
    ASSERT_TRUE(Exists(dir / "Tmp.tmp"));
    EXPECT_EQ(ReadText(dir / "Tmp.tmp"), "");

    const std::string plain = "[Information]\r\nName=Twice\r\n";
    ASSERT_TRUE(plugins_test::WritePlugin(dir / "twice.plugin", plain));
    // Deciphering the same file twice into two outputs gives the same text, so nothing carries
    // over between calls.
    EXPECT_TRUE(plugins::DecipherPluginFile(dir / "twice.plugin", dir / "one.ini"));
    EXPECT_TRUE(plugins::DecipherPluginFile(dir / "twice.plugin", dir / "two.ini"));
    EXPECT_EQ(ReadText(dir / "one.ini"), plain);
    EXPECT_EQ(ReadText(dir / "two.ini"), plain);

    // Encipher through the file operation and back: the tool's two commands.
    EXPECT_TRUE(plugins::TransformFile(dir / "one.ini", dir / "again.plugin", plugins::PluginKey(), true));
    // Enciphering with PluginKey gives the same bytes WritePlugin wrote, which ties the test
    // helper to the real key.
    EXPECT_EQ(ReadText(dir / "again.plugin"), ReadText(dir / "twice.plugin"));
}

TEST(CipherFile, UnreadableSourceRaisesAndLeavesTheDestinationAlone)
{
    TempDir dir;
    ASSERT_TRUE(WriteText(dir / "Tmp.tmp", "an older copy"));
    // A missing source raises EPluginFileError and leaves Tmp.tmp with its older text.
    EXPECT_THROW(plugins::DecipherPluginFile(dir / "missing.plugin", dir / "Tmp.tmp"), plugins::EPluginFileError);
    EXPECT_EQ(ReadText(dir / "Tmp.tmp"), "an older copy");

    ASSERT_TRUE(WriteText(dir / "held.plugin", "x"));
    // Share mode 0 blocks the decipher's own open of the source, so it must raise and leave the
    // destination alone.
    HANDLE held = CreateFileA((dir / "held.plugin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(plugins::DecipherPluginFile(dir / "held.plugin", dir / "Tmp.tmp"), plugins::EPluginFileError);
    CloseHandle(held);
    EXPECT_EQ(ReadText(dir / "Tmp.tmp"), "an older copy");

    // A destination that cannot be made raises too.
    EXPECT_THROW(plugins::DecipherPluginFile(dir / "held.plugin", dir / "no such folder\\Tmp.tmp"),
                 plugins::EPluginFileError);
}
