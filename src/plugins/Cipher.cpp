// The plugin cipher itself: plain C++, so that the build's host-side packer shares it.
#include "plugins/Crypt.h"

// The key's three values are one build setting, KELVARO_PLUGIN_KEY in the top CMakeLists, given to
// the program, to plugin-tool and to the build's packer alike.
#if !defined(KELVARO_PLUGIN_KEY_MULTIPLIER) || !defined(KELVARO_PLUGIN_KEY_INCREMENT) || !defined(KELVARO_PLUGIN_KEY_START)
#error "KELVARO_PLUGIN_KEY_MULTIPLIER, _INCREMENT and _START come from the build (KELVARO_PLUGIN_KEY)"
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

} // namespace plugins
