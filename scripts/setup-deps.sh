#!/usr/bin/env bash
# Installs what building and testing Kelvaro needs on Debian 12 (run as root, or with sudo).
set -euo pipefail
packages=(
  cmake ninja-build ccache                       # build (ccache keeps objects between builds)
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64  # Windows cross compilers
  googletest                                     # GoogleTest sources, built with the cross compiler
  wine wine64 fonts-wine                         # runs the x86_64 build and its tests (and Wine's own fonts)
  xvfb xauth xdotool x11-apps imagemagick        # a virtual display, input and screenshots
  e2fsprogs util-linux                           # filefrag / FIEMAP for the shredder's on-disk test
  coreutils procps
  nlohmann-json3-dev                             # JSON of the webmail browser's DevTools messages (header-only)
  chromium python3                               # webmail tests: the headless browser and the local webmail site
  firefox-esr sqlite3                            # browser tests: real Firefox profiles (chromium makes the Chromium ones), and the sqlite3 shell that seeds and the demo reads them
  g++                                            # the build's packer of the bundled plugins (runs on the build machine)
  nsis                                           # makensis: the per-user installer Kelvaro-<version>-<arch>-setup.exe
  fp-utils                                       # chmcmd (from fp-utils-3.2.2): compiles docs/help into Kelvaro.chm
  libchm-bin                                     # extract_chmLib: the help test reads the compiled Kelvaro.chm back
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
