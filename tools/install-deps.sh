#!/usr/bin/env bash
# Installs the Debian packages that are missing for building and running the editor
# ("run") or for building and running every test ("test"). Says what it installs.
set -euo pipefail

run_packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    fonts-opendin fonts-ipafont-gothic
)
test_packages=(
    "${run_packages[@]}"
    libbenchmark-dev libx11-dev bc hyperfine librsvg2-bin
    xvfb xfonts-base xauth xdotool x11-utils imagemagick
    dbus-daemon at-spi2-core python3-dbus
    cups cups-client cups-filters poppler-utils libcups2-dev
    libfreetype-dev libfontconfig-dev fonts-symbola
    clang libclang-rt-14-dev
    g++-mingw-w64-x86-64 wine64 wine
    desktop-file-utils appstream dpkg-dev file
)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${test_packages[@]}") ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing missing Debian packages: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
