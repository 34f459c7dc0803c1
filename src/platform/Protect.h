#pragma once
// Data protection for the current Windows user (CryptProtectData) and Base64 text through the
// crypt API's own encoder, for secrets kept in text files.

#include <optional>
#include <string>

namespace platform {

// Base64 on one line (no line breaks).
std::string Base64Encode(const std::string& bytes);
// nullopt when the text is not Base64.
std::optional<std::string> Base64Decode(const std::string& text);

// The text protected for the current user (no extra entropy, never a prompt), as Base64;
// nullopt when the protection fails.
std::optional<std::string> ProtectText(const std::string& plain);
// The reverse; nullopt when the text does not decode or does not unprotect for this user.
std::optional<std::string> UnprotectText(const std::string& base64);

} // namespace platform
