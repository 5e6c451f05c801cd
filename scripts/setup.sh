#!/usr/bin/env bash
# Installs what building, testing and the demo need on a fresh Debian machine.
# Idempotent: packages already present are left alone, and apt is not touched at all then: the
# script prints nothing. Otherwise it names what is missing, then each step with apt's own output.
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
echo "setup: installing what is missing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
# apt's own lines show what it fetches and sets up; on a fresh machine that takes minutes.
echo "setup: step 1 of 2: apt-get update (the package lists from Debian's mirror)" >&2
$sudo apt-get update
echo "setup: step 2 of 2: apt-get install (downloads, unpacks and sets up the packages)" >&2
$sudo apt-get install -y "${missing[@]}"
echo "setup: done: ${missing[*]}" >&2
