// The build's packer: enciphers the bundled plugins' INI texts into .plugin files. It runs on the
// build machine, so it shares the cipher (plugins/Cipher.cpp) and nothing else with the program.
//
//   plugin-pack OUTDIR IN.ini...     writes OUTDIR/IN.plugin for each IN.ini
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plugins/Crypt.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: plugin-pack OUTDIR IN.ini...\n", stderr);
        return 2;
    }
    const std::string outDir = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string in = argv[i];
        std::ifstream source(in, std::ios::binary);
        const std::vector<char> plain((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
        if (!source.good() && !source.eof()) {
            std::fprintf(stderr, "plugin-pack: cannot read %s\n", in.c_str());
            return 1;
        }
        std::vector<char> cipher(plain.size());
        plugins::EncipherBuffer(plain.data(), std::uint32_t(plain.size()), cipher.data(), std::uint32_t(cipher.size()),
                                plugins::PluginKey());
        std::string name = in.substr(in.find_last_of("/\\") + 1);
        name = name.substr(0, name.rfind('.')) + ".plugin";
        std::ofstream dest(outDir + "/" + name, std::ios::binary | std::ios::trunc);
        dest.write(cipher.data(), std::streamsize(cipher.size()));
        if (!dest) {
            std::fprintf(stderr, "plugin-pack: cannot write %s/%s\n", outDir.c_str(), name.c_str());
            return 1;
        }
    }
    return 0;
}
