#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need. Idempotent:
# packages already present are left alone and apt is not touched at all.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libgtkmm-4.0-dev libadwaita-1-dev libwebkitgtk-6.0-dev libx11-dev
  nlohmann-json3-dev libsoup-3.0-dev libsecret-1-dev libpam0g-dev
  libpulse-dev libsoxr-dev libpocketsphinx-dev pocketsphinx-en-us
  pipewire pipewire-pulse wireplumber
  libsodium-dev libicu-dev liburiparser-dev libdbusmenu-glib-dev fontconfig libfontconfig-dev
  librsvg2-common
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus dbus-x11 gnome-keyring pulseaudio pulseaudio-utils flite
  pocketsphinx-testdata xdotool imagemagick sox ccache libpam-wrapper openbox x11-utils
  at-spi2-core python3-pyatspi weston
  appstream desktop-file-utils libxml2-utils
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

# The brand typeface comes from npm, pinned by version and checksum; the build copies
# the faces from this cache into its assets and falls back to the system font without them.
font_cache=${QUENDRA_FONT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quendra-desktop/fonts}
font_package=@expo-google-fonts/urbanist@0.4.2
font_sha256=7d6779adc850f2c22163069f0017c4e034d44efd8d5442321c13e83d138ef1a0
faces=(400Regular:Regular 500Medium:Medium 600SemiBold:SemiBold 700Bold:Bold)
have_fonts=1
for face in "${faces[@]}"; do
  [ -f "$font_cache/Urbanist-${face#*:}.ttf" ] || have_fonts=0
done
if ((!have_fonts)) && ! command -v npm >/dev/null; then
  echo "Urbanist fonts: npm (Debian package npm, or Node.js) is needed to fetch them; using the system font" >&2
elif ((!have_fonts)); then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  if (cd "$work" && npm pack --silent "$font_package" >/dev/null 2>&1); then
    tarball=("$work"/*.tgz)
    if echo "$font_sha256  ${tarball[0]}" | sha256sum -c --status; then
      tar -xzf "${tarball[0]}" -C "$work"
      mkdir -p "$font_cache"
      for face in "${faces[@]}"; do
        cp "$work/package/${face%%:*}/Urbanist_${face%%:*}.ttf" "$font_cache/Urbanist-${face#*:}.ttf"
      done
    else
      echo "Urbanist fonts: checksum mismatch, using the system font" >&2
    fi
  else
    echo "Urbanist fonts: npm could not fetch $font_package, using the system font" >&2
  fi
fi
