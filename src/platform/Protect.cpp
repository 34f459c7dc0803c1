/*
 * Turns bytes into one-line Base64 and back through the crypt API's string functions, and protects
 * or unprotects text for the current user through CryptProtectData. ProtectText protects and then
 * encodes, and UnprotectText decodes and then unprotects, so the stored text is the Base64 of the
 * protected blob. The blobs that the data-protection functions allocate are copied out, zeroed and
 * freed by TakeBlob.
 */
#include "platform/Protect.h"

#include <windows.h>

#include <wincrypt.h>

#include <algorithm>

namespace platform {

namespace {

DATA_BLOB Blob(const std::string& bytes)
{
    // The blob points into the string's own bytes without copying, so the string must outlive
    // every call that reads the blob; the const_cast is needed only because DATA_BLOB holds a
    // non-const pointer.
    return DATA_BLOB{DWORD(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

// Takes the bytes out of a blob that the data-protection functions allocated, and frees it.
std::string TakeBlob(DATA_BLOB& blob)
{
    std::string bytes(reinterpret_cast<const char*>(blob.pbData), blob.cbData);
    // Zeroed before it is freed, so the plain or protected bytes do not linger in freed memory.
    SecureZeroMemory(blob.pbData, blob.cbData);
    LocalFree(blob.pbData);
    return bytes;
}

} // namespace

std::string Base64Encode(const std::string& bytes)
{
    if (bytes.empty())
        return {};
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    // The first call, with no buffer, asks for the size; the second fills the text and reports its
    // length, which the resize then keeps.
    DWORD size = 0;
    if (!CryptBinaryToStringA(data, DWORD(bytes.size()), flags, nullptr, &size))
        return {};
    std::string text(size, '\0');
    if (!CryptBinaryToStringA(data, DWORD(bytes.size()), flags, text.data(), &size))
        return {};
    text.resize(size);
    // One line, whatever the encoder's idea of line ends.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; }),
               text.end());
    return text;
}

std::optional<std::string> Base64Decode(const std::string& text)
{
    DWORD size = 0;
    // Empty text gives nullopt rather than an empty string.
    if (text.empty() ||
        !CryptStringToBinaryA(text.data(), DWORD(text.size()), CRYPT_STRING_BASE64, nullptr, &size, nullptr, nullptr))
        return std::nullopt;
    std::string bytes(size, '\0');
    if (!CryptStringToBinaryA(text.data(), DWORD(text.size()), CRYPT_STRING_BASE64,
                              reinterpret_cast<BYTE*>(bytes.data()), &size, nullptr, nullptr))
        return std::nullopt;
    bytes.resize(size);
    return bytes;
}

std::optional<std::string> ProtectText(const std::string& plain)
{
    DATA_BLOB in = Blob(plain), out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    std::string text = Base64Encode(TakeBlob(out));
    // An encoding failure is reported as a failed protection.
    if (text.empty())
        return std::nullopt;
    return text;
}

std::optional<std::string> UnprotectText(const std::string& base64)
{
    std::optional<std::string> bytes = Base64Decode(base64);
    if (!bytes)
        return std::nullopt;
    DATA_BLOB in = Blob(*bytes), out{};
    if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return std::nullopt;
    return TakeBlob(out);
}

} // namespace platform
