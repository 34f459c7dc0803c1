#include "browsers/KeepList.h"

#include "platform/Text.h"

namespace {

std::string Bare(std::string_view host)
{
    while (!host.empty() && (host.front() == '.' || host.front() == ' '))
        host.remove_prefix(1);
    while (!host.empty() && (host.back() == '.' || host.back() == ' '))
        host.remove_suffix(1);
    return platform::Lower(host);
}

} // namespace

bool browsers::KeepsHost(const std::vector<std::string>& keep, std::string_view host)
{
    const std::string name = Bare(host);
    if (name.empty())
        return false;
    for (const std::string& entry : keep) {
        const std::string kept = Bare(entry);
        if (kept.empty())
            continue;
        if (name == kept)
            return true;
        if (name.size() > kept.size() && name.ends_with(kept) && name[name.size() - kept.size() - 1] == '.')
            return true;
    }
    return false;
}
