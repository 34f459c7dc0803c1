#pragma once
// Where the webmail automation may go: only the provider's own hosts, over HTTPS.

#include <string>

namespace webmail {

// The Yahoo! Mail sign-in entry the automation starts from unless the settings name another.
inline constexpr const char* kYahooMailStartPage = "https://login.yahoo.com/?.src=ym";

// True for an https:// address on yahoo.com or one of its sub-domains (no user name in it).
// With loopbackAllowed also http(s)://127.0.0.1[:port]/... (the tests' local site).
bool IsYahooMailAddress(const std::string& url, bool loopbackAllowed);

} // namespace webmail
