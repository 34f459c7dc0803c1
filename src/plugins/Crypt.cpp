#include "plugins/Crypt.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/LongPath.h"

// The build passes the key's three values (KELVARO_PLUGIN_KEY); a build without them gets the same
// defaults, so that a plugin made by plugin-tool reads in the program and the other way round.
#ifndef KELVARO_PLUGIN_KEY_MULTIPLIER
#define KELVARO_PLUGIN_KEY_MULTIPLIER 40503
#endif
#ifndef KELVARO_PLUGIN_KEY_INCREMENT
#define KELVARO_PLUGIN_KEY_INCREMENT 13849
#endif
#ifndef KELVARO_PLUGIN_KEY_START
#define KELVARO_PLUGIN_KEY_START 29387
#endif

namespace plugins {

namespace {

template <bool Encipher>
bool Transform(const void* source, std::uint32_t sourceLength, void* dest, std::uint32_t destLength, CipherKey key)
{
    if (sourceLength != destLength)
        return false;
    const auto* in = static_cast<const std::uint8_t*>(source);
    auto* out = static_cast<std::uint8_t*>(dest);
    std::uint16_t k = key.StartKey;
    for (std::uint32_t i = 0; i < sourceLength; ++i) {
        const std::uint8_t byte = in[i];
        out[i] = std::uint8_t(byte ^ (k >> 8));
        const std::uint8_t plain = Encipher ? byte : out[i];
        k = std::uint16_t(std::uint8_t(plain + k) * key.Multiplier + key.Increment);
    }
    return true;
}

std::string LastError()
{
    char text[512] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                             text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.'))
        --n;
    return std::string(text, n);
}

using Handle = std::unique_ptr<void, decltype(&CloseHandle)>;

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    Handle file(platform::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL),
                &CloseHandle);
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        throw EPluginFileError("Cannot open the plugin file \"" + path + "\": " + LastError());
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7fffffff)
        throw EPluginFileError("Cannot read the plugin file \"" + path + "\": " + LastError());
    std::vector<std::uint8_t> bytes(size_t(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), DWORD(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
        throw EPluginFileError("Cannot read the plugin file \"" + path + "\": " + LastError());
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    Handle file(platform::OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL), &CloseHandle);
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        throw EPluginFileError("Cannot write \"" + path + "\": " + LastError());
    }
    DWORD written = 0;
    if (!bytes.empty() && (!WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) ||
                           written != bytes.size())) {
        const std::string error = LastError();
        file.reset();
        platform::DeleteFilePath(path); // no half-written copy is left behind
        throw EPluginFileError("Cannot write \"" + path + "\": " + error);
    }
}

} // namespace

CipherKey PluginKey()
{
    return {KELVARO_PLUGIN_KEY_MULTIPLIER, KELVARO_PLUGIN_KEY_INCREMENT, KELVARO_PLUGIN_KEY_START};
}

bool DecipherBuffer(const void* Source, std::uint32_t SourceLength, void* Dest, std::uint32_t DestLength,
                    CipherKey Key)
{
    return Transform<false>(Source, SourceLength, Dest, DestLength, Key);
}

bool EncipherBuffer(const void* Source, std::uint32_t SourceLength, void* Dest, std::uint32_t DestLength,
                    CipherKey Key)
{
    return Transform<true>(Source, SourceLength, Dest, DestLength, Key);
}

bool TransformFile(const std::string& SourceName, const std::string& DestName, CipherKey Key, bool Encipher)
{
    const std::vector<std::uint8_t> source = ReadWholeFile(SourceName);
    std::vector<std::uint8_t> dest(source.size());
    const auto length = std::uint32_t(source.size());
    const bool ok = Encipher ? EncipherBuffer(source.data(), length, dest.data(), length, Key)
                             : DecipherBuffer(source.data(), length, dest.data(), length, Key);
    WriteWholeFile(DestName, dest);
    return ok;
}

bool DecipherPluginFile(const std::string& SourceName, const std::string& DestName)
{
    return TransformFile(SourceName, DestName, PluginKey(), false);
}

} // namespace plugins
