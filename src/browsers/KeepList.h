#pragma once
// The cookie keep list: hosts whose cookies stay.

#include <string>
#include <string_view>
#include <vector>

namespace browsers {

// True when a cookie of `host` stays: the list names the host itself or a domain above it
// ("example.com" keeps "example.com" and "www.example.com"). A leading dot (a cookie's domain)
// and letter case do not count.
bool KeepsHost(const std::vector<std::string>& keep, std::string_view host);

} // namespace browsers
