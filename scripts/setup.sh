#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need. Idempotent:
# packages already present are left alone and apt is not touched at all.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtkmm-4.0-dev libadwaita-1-dev libwebkitgtk-6.0-dev
  nlohmann-json3-dev libsoup-3.0-dev libsecret-1-dev libpam0g-dev
  libpulse-dev libsoxr-dev libpocketsphinx-dev pocketsphinx-en-us
  pipewire pipewire-pulse wireplumber
  libsodium-dev libicu-dev liburiparser-dev libdbusmenu-glib-dev fontconfig
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus dbus-x11 gnome-keyring pulseaudio pulseaudio-utils flite
  pocketsphinx-testdata xdotool imagemagick sox ccache libpam-wrapper
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
