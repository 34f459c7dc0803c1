#pragma once
// Crypt: the byte-stream cipher of plugin files, with a 16-bit running key.
//
// For each byte the mask is the running key's high byte; the output is the input XOR the mask;
// then the key becomes ((plain byte + key) mod 256) * Multiplier + Increment, modulo 65536. The
// plain bytes drive the key in both directions, so each direction undoes the other for any key.
// A plugin file has no header or checksum: a wrong key just gives unreadable text.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace plugins {

struct CipherKey {
    std::uint16_t Multiplier;
    std::uint16_t Increment;
    std::uint16_t StartKey;
};

// The key of every plugin file: a build setting (KELVARO_PLUGIN_KEY in the top CMakeLists), read
// by the program and by plugin-tool alike.
CipherKey PluginKey();

// A plugin file that cannot be read, or a destination that cannot be written.
class EPluginFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Both return false and write nothing when the lengths differ; the key record is copied.
bool DecipherBuffer(const void* Source, std::uint32_t SourceLength, void* Dest, std::uint32_t DestLength,
                    CipherKey Key);
bool EncipherBuffer(const void* Source, std::uint32_t SourceLength, void* Dest, std::uint32_t DestLength,
                    CipherKey Key);

// Reads the whole of SourceName, transforms it and writes the result as the whole of DestName.
// Throws EPluginFileError when the source cannot be read (DestName is then left untouched) or the
// destination cannot be written.
bool TransformFile(const std::string& SourceName, const std::string& DestName, CipherKey Key, bool Encipher);
bool DecipherPluginFile(const std::string& SourceName, const std::string& DestName);
// The plain text of a plugin file, deciphered in memory: nothing is written anywhere. Throws
// EPluginFileError when the file cannot be read.
std::string DecipherPluginText(const std::string& SourceName);

} // namespace plugins
