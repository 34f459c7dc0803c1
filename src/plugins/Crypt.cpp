/*
 * Reads a whole plugin file into memory and runs the buffer cipher over it, with PluginKey() or a
 * given key. The result is either written to another file or returned as text. Every file failure
 * throws EPluginFileError carrying the system's message text; a short read or write also throws.
 */
#include "plugins/Crypt.h"

#include <windows.h>

#include <vector>

#include "platform/Handle.h"
#include "platform/LongPath.h"

namespace plugins {

namespace {

std::string LastError()
{
    char text[512] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0,
                             text, sizeof text, nullptr);
    // Drops the trailing CR, LF, blanks and period from FormatMessage's text, so the message fits
    // inside the sentences built around it.
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ' || text[n - 1] == '.'))
        --n;
    return std::string(text, n);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    const platform::THandle file(
        platform::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!file)
        throw EPluginFileError("Cannot open the plugin file \"" + path + "\": " + LastError());
    LARGE_INTEGER size{};
    // Files above 0x7fffffff bytes are refused, so the size fits the DWORD read count and the
    // cipher's 32-bit lengths.
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart > 0x7fffffff)
        throw EPluginFileError("Cannot read the plugin file \"" + path + "\": " + LastError());
    std::vector<std::uint8_t> bytes(size_t(size.QuadPart));
    DWORD read = 0;
    // An empty file skips ReadFile and yields an empty buffer.
    if (!bytes.empty() && (!ReadFile(file.Get(), bytes.data(), DWORD(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
        throw EPluginFileError("Cannot read the plugin file \"" + path + "\": " + LastError());
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // CREATE_ALWAYS replaces an existing destination, and no sharing is allowed while it is
    // written.
    platform::THandle file(platform::OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    if (!file)
        throw EPluginFileError("Cannot write \"" + path + "\": " + LastError());
    DWORD written = 0;
    if (!bytes.empty() && (!WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) ||
                           written != bytes.size())) {
        const std::string error = LastError();
        // The handle is closed first because the file was opened with no sharing, so deleting it
        // while open would fail.
        file.Reset();
        platform::DeleteFilePath(path); // no half-written copy is left behind
        throw EPluginFileError("Cannot write \"" + path + "\": " + error);
    }
}

} // namespace

bool TransformFile(const std::string& SourceName, const std::string& DestName, CipherKey Key, bool Encipher)
{
    const std::vector<std::uint8_t> source = ReadWholeFile(SourceName);
    std::vector<std::uint8_t> dest(source.size());
    const auto length = std::uint32_t(source.size());
    const bool ok = Encipher ? EncipherBuffer(source.data(), length, dest.data(), length, Key)
                             : DecipherBuffer(source.data(), length, dest.data(), length, Key);
    // The destination is written whatever the cipher returned; ok only reports that result.
    WriteWholeFile(DestName, dest);
    return ok;
}

bool DecipherPluginFile(const std::string& SourceName, const std::string& DestName)
{
    return TransformFile(SourceName, DestName, PluginKey(), false);
}

std::string DecipherPluginText(const std::string& SourceName)
{
    const std::vector<std::uint8_t> source = ReadWholeFile(SourceName);
    std::string text(source.size(), '\0');
    // The cipher's result is not checked here; text has the file's length, so both lengths passed
    // are equal.
    DecipherBuffer(source.data(), std::uint32_t(source.size()), text.data(), std::uint32_t(text.size()), PluginKey());
    return text;
}

} // namespace plugins
