#!/usr/bin/env bash
# Installs the Debian packages that are missing for building and running the editor
# ("run") or for building and running every test ("test"). Says what it installs.
# Installing needs root: run as another user it installs nothing, names what is missing and
# the command that installs it, and stops.
set -euo pipefail

run_packages=(
    cmake ninja-build g++ make pkg-config scdoc
    libpng-dev libcups2-dev qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    libdeflate-dev libfontconfig-dev libharfbuzz-dev libxcb1-dev
    qt6-l10n-tools qt6-tools-dev
    fonts-opendin fonts-ipafont-gothic
)
# ISA-L, the faster deflate for PNG files, is built for some architectures only; without it
# PNG files are deflated by libdeflate alone.
case "$(dpkg --print-architecture 2>/dev/null)" in
    amd64) run_packages+=(libisal-dev) ;;
esac
test_packages=(
    "${run_packages[@]}"
    libbenchmark-dev libx11-dev bc hyperfine librsvg2-bin
    xvfb xfonts-base xauth xdotool x11-utils imagemagick xclip
    dbus-daemon at-spi2-core python3-dbus
    cups cups-client cups-filters cups-ipp-utils poppler-utils qpdf libcups2-dev
    libfreetype-dev libfontconfig-dev fonts-symbola
    clang libclang-rt-14-dev clang-format clang-tidy
    g++-mingw-w64-x86-64 wine64 wine
    desktop-file-utils appstream dpkg-dev file lintian
    bash-completion zsh
    glabels glabels-data
    man-db groff-base locales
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
# The manual-page test renders the Japanese pages in a Japanese locale, which Debian makes only
# when asked to.
japanese_locale_missing=false
if [ "$1" = test ] && ! locale -a 2>/dev/null | grep -qix 'ja_JP\.utf-\?8'; then
    japanese_locale_missing=true
fi

if [ ${#missing[@]} -eq 0 ] && ! $japanese_locale_missing; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    if [ ${#missing[@]} -gt 0 ]; then
        cat >&2 <<MESSAGE
install-deps: 足りない Debian パッケージがあります。入れるには root の権限が要ります:
install-deps: these Debian packages are missing, and installing them needs root:
    ${missing[*]}
MESSAGE
    fi
    if $japanese_locale_missing; then
        cat >&2 <<MESSAGE
install-deps: ロケール ja_JP.UTF-8 がありません。作るには root の権限が要ります。
install-deps: the locale ja_JP.UTF-8 is missing, and making it needs root.
MESSAGE
    fi
    cat >&2 <<MESSAGE
install-deps: root で次を実行してから、もう一度どうぞ / run this as root, then try again:
    sudo $(cd "$(dirname "$0")" && pwd)/install-deps.sh $1
MESSAGE
    exit 1
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing Debian packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Listed in /etc/locale.gen, as Debian keeps its locales, so that a later locale-gen keeps it.
if $japanese_locale_missing; then
    echo "Generating the locale ja_JP.UTF-8"
    if grep -q '^# *ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        sed -i 's/^# *\(ja_JP.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    elif ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'ja_JP.UTF-8 UTF-8' >>/etc/locale.gen
    fi
    locale-gen
fi
