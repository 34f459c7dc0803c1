#!/usr/bin/env bash
# Builds Kelvaro: build/x64 (x86_64, with tests; what runs here under Wine) and, with --all,
# build/x86 (i686, the 32-bit release; this kernel cannot run it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# ccache, when present, keeps compiled objects between builds (and between work trees).
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/x64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64.cmake "${launcher[@]}" >/dev/null
ninja -C build/x64
if [ "${1:-}" = "--all" ]; then
  cmake -S . -B build/x86 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686.cmake -DKELVARO_TESTS=OFF "${launcher[@]}" >/dev/null
  ninja -C build/x86
fi
