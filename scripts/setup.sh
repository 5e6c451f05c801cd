#!/usr/bin/env bash
# Installs what building, testing and the demo need on a fresh Debian machine.
# Idempotent: packages already present are left alone, and apt is not touched at all then.
set -eu

packages=(
  cmake make g++ g++-mingw-w64-x86-64-posix
  wine wine64 xvfb x11-utils
  googletest nlohmann-json3-dev libssl-dev openssl
  python3
  python3-gi gir1.2-glib-2.0
  clang libclang-rt-14-dev
  chromium imagemagick
  osslsigncode desktop-file-utils binutils liblnk-utils libbearssl-dev
  weston
  libicu-dev libarchive-tools gir1.2-gnomeautoar-0.1
  gnome-shell xwayland gjs
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q >/dev/null
$sudo apt-get install -y -q "${missing[@]}" >/dev/null
