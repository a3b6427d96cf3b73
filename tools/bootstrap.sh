#!/usr/bin/env bash
# Installs every build and test dependency from Debian's packages. Idempotent:
# a second run with everything present does nothing but a few dpkg queries.
set -euo pipefail

native_pkgs=(build-essential cmake ninja-build pkg-config python3 openssl
  googletest libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev
  libcurl4-openssl-dev libsqlite3-dev libsodium-dev clang libclang-rt-14-dev
  dpkg-dev xvfb xauth imagemagick ccache)
# fonts-wine holds Wine's own fonts, Marlett among them: without it the caption
# buttons of dialogs under Wine draw as letters (tools/wine-run.sh puts it into
# the prefix's Fonts folder).
win_pkgs=(mingw-w64-i686-dev g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix
  binutils-mingw-w64-i686 wine wine32:i386 fonts-wine)

missing=()
for p in "${native_pkgs[@]}" "${win_pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
have_src=0
[ -n "$(ls "${LUMORA_CACHE:-$HOME/.cache/lumora}"/pugixml-src/src/pugixml.cpp 2>/dev/null)" ] && have_src=1

if [ ${#missing[@]} -gt 0 ] || [ $have_src -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
  # deb-src lets us build pugixml for the Windows side from Debian's own source package.
  if [ -f /etc/apt/sources.list.d/debian.sources ] && ! grep -q 'deb-src' /etc/apt/sources.list.d/debian.sources; then
    $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  fi
  $SUDO apt-get update -q
  if [ ${#missing[@]} -gt 0 ]; then
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
fi

cache="${LUMORA_CACHE:-$HOME/.cache/lumora}"
if [ ! -f "$cache/pugixml-src/src/pugixml.cpp" ]; then
  mkdir -p "$cache/apt-src"
  (cd "$cache/apt-src" && apt-get source -q --download-only pugixml >/dev/null && dpkg-source -x pugixml_*.dsc pugixml >/dev/null)
  rm -rf "$cache/pugixml-src" && mv "$cache/apt-src/pugixml" "$cache/pugixml-src" && rm -rf "$cache/apt-src"
fi
echo "bootstrap: dependencies present"
