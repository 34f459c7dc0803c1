#include "webmail/Provider.h"

#include "platform/Text.h"

namespace webmail {

bool IsYahooMailAddress(const std::string& url, bool loopbackAllowed)
{
    const std::string lower = platform::Lower(url);
    const bool https = lower.rfind("https://", 0) == 0, http = lower.rfind("http://", 0) == 0;
    if (!https && !http)
        return false;
    const size_t from = https ? 8 : 7;
    std::string authority = lower.substr(from, lower.find_first_of("/?#\\", from) - from);
    if (authority.find('@') != std::string::npos)
        return false;
    std::string host = authority.substr(0, authority.find(':'));
    if (authority.size() > host.size()) {
        const std::string port = authority.substr(host.size() + 1);
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return false;
    }
    if (loopbackAllowed && host == "127.0.0.1")
        return true;
    const std::string domain = "yahoo.com";
    // The suffix must include the dot, so notyahoo.com fails while mail.yahoo.com passes.
    const bool ours = host == domain || (host.size() > domain.size() + 1 &&
                                         host.compare(host.size() - domain.size() - 1, std::string::npos, "." + domain) == 0);
    return https && ours;
}

} // namespace webmail
