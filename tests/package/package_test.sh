#!/usr/bin/env bash
# The Debian package as a user gets it, checked without installing it: built from a Release
# configure of SOURCE_DIR in WORK_DIR, its control fields and contents read with dpkg-deb, its
# dependencies resolved against this system and its archives, lintian run on it, then unpacked
# into a private folder, where the renderer draws a label and the editor opens its window under
# a private X server.
#
# Only in CI (CI=true) and as root does it also install the package with dpkg -i, start the
# installed programs and purge it again; it refuses to do that when the package is already
# installed, since that copy is not its own to take away.
#
# A missing tool fails the test and says what to install; outside CI, VELMORA_SKIP_PACKAGE=1
# turns that into a skip (77), which CI refuses.
# usage: package_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail

source_dir=$(cd "$1" && pwd)
work=$2
here=$(cd "$(dirname "$0")" && pwd)
package=velmora-label-editor
in_ci=0
[ "${CI:-}" = true ] && in_ci=1

# The shared X session helpers (start_session, wait_window, stop_session); sourced first, so
# the messages below are this test's own.
. "$here/../e2e/xvfb_session.sh"

say() { echo "package test: $*" >&2; }
fail() {
    say "FAIL: $*"
    exit 1
}

missing=()
want() {
    local debian_package=$1 tool
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || missing+=("$tool ($debian_package)")
    done
}
want cmake cmake cpack
want ninja-build ninja
want dpkg dpkg-deb dpkg-query
want dpkg-dev dpkg-checkbuilddeps dpkg-architecture
want apt apt-cache
want lintian lintian
want desktop-file-utils desktop-file-validate
want appstream appstreamcli
want xvfb Xvfb
want xdotool xdotool
want x11-utils xdpyinfo
want imagemagick import compare convert
if [ ${#missing[@]} -ne 0 ]; then
    say "missing: ${missing[*]}; tools/install-deps.sh test installs them"
    . "$here/../support/skip_or_fail.sh"
    skip_or_fail "package test" VELMORA_SKIP_PACKAGE
fi

round_trip_installed=0
scratch=$(mktemp -d)
cleanup() {
    local status=$?
    stop_session
    if [ "$round_trip_installed" = 1 ]; then
        say "purging the package this test installed"
        dpkg --purge "$package" >/dev/null 2>&1 || true
    fi
    rm -rf "$scratch"
    exit "$status"
}
trap cleanup EXIT

# --- build -----------------------------------------------------------------------------------
# The tree is kept between runs so a second run only rebuilds what changed; a tree that was
# configured for another place (a copied build folder) starts afresh.
build=$work
if [ -f "$build/CMakeCache.txt" ] &&
    ! { grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$source_dir" "$build/CMakeCache.txt" &&
        grep -qxF "CMAKE_CACHEFILE_DIR:INTERNAL=$(cd "$build" && pwd)" "$build/CMakeCache.txt"; }; then
    rm -rf "$build"
fi
say "building a Release package in $build"
cmake -G Ninja -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF \
    >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log" >&2; fail "configure failed"; }
# As many jobs as Ninja picks, or CMAKE_BUILD_PARALLEL_LEVEL says.
cmake --build "$build" >"$scratch/build.log" 2>&1 ||
    { tail -50 "$scratch/build.log" >&2; fail "build failed"; }
rm -f "$build"/"${package}"_*.deb
(cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$(find "$build" -maxdepth 1 -name "${package}_*.deb" -print -quit)
[ -n "$deb" ] || fail "cpack wrote no ${package}_*.deb"
say "built $deb"

# --- control fields and contents -------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "$package" ] || fail "Package is '$(field Package)'"
version=$(field Version)
depends=$(field Depends)
say "Version: $version; Depends: $depends"
for needed in fonts-opendin fonts-ipafont-gothic qt6-translations-l10n libqt6gui6 libqt6widgets6 \
    libdeflate0; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends does not name $needed"
done

# A user looking for label stock finds the package, and the package the catalogue it reads.
grep -Eq "(^|, )glabels-data( |,|$)" <<<"$(field Suggests)" ||
    fail "Suggests does not name glabels-data, the catalogue --template reads"
grep -qi "label stock" <<<"$(field Description)" || fail "the description names no label stock"
grep -qi "print" <<<"$(field Description | head -n 1)" || fail "the summary names no printing"

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$scratch/contents"
for path in /usr/bin/velmora-label-editor /usr/bin/velmora-label \
    /usr/share/applications/velmora-label-editor.desktop \
    /usr/share/metainfo/example.velmora.label_editor.metainfo.xml \
    /usr/share/doc/$package/copyright /usr/share/doc/$package/changelog.gz \
    /usr/share/man/man1/velmora-label-editor.1.gz /usr/share/man/man1/velmora-label.1.gz \
    /usr/share/man/ja/man1/velmora-label-editor.1.gz /usr/share/man/ja/man1/velmora-label.1.gz \
    /usr/share/icons/hicolor/{16x16,32x32,64x64,128x128,256x256}/apps/velmora-label-editor.png \
    /usr/share/icons/hicolor/scalable/apps/velmora-label-editor.svg \
    "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/$package/velmora-print.so"; do
    grep -qxF "$path" "$scratch/contents" || fail "$path is not in the package"
done
outside=$(grep -v -e '^/$' -e '^/usr/' "$scratch/contents" | grep -e . || true)
[ -z "$outside" ] || fail "the package puts files outside /usr: $outside"
! grep -q '^/usr/local/' "$scratch/contents" || fail "the package puts files under /usr/local"

# --- dependencies ----------------------------------------------------------------------------
# Installed here (the unpacked programs run below), and to be had from an archive apt knows, so
# the package installs on another machine too.
printf 'Source: %s\n\n' "$package" >"$scratch/control"
dpkg-checkbuilddeps -d "$depends" "$scratch/control" 2>"$scratch/deps.log" ||
    { cat "$scratch/deps.log" >&2; fail "Depends are not all installed here"; }

# True when some version of PACKAGE from an archive (not only dpkg's own record) satisfies
# RELATION VERSION (both may be empty).
archive_has() {
    local name=$1 relation=$2 wanted=$3 candidate
    while read -r candidate; do
        if [ -z "$relation" ] || dpkg --compare-versions "$candidate" "$relation" "$wanted"; then
            return 0
        fi
    done < <(apt-cache policy "$name" 2>/dev/null | awk '
        /^ (\*\*\*|   ) [^ ]+ [0-9-]+$/ { version = $(NF - 1); next }
        /^        / && version != "" && $0 !~ /\/var\/lib\/dpkg\/status/ { print version; version = "" }')
    return 1
}
if [ -z "$(apt-cache policy 2>/dev/null | grep -e '^ *[0-9-]\+ http' -e '^ *[0-9-]\+ file:' || true)" ]; then
    if [ "$in_ci" = 1 ]; then
        fail "apt knows no archive; run apt-get update"
    fi
    say "apt knows no archive (run apt-get update): the Depends were checked against this system only"
else
    IFS=',' read -ra clauses <<<"$depends"
    for clause in "${clauses[@]}"; do
        resolved=0
        IFS='|' read -ra alternatives <<<"$clause"
        for alternative in "${alternatives[@]}"; do
            if [[ $alternative =~ ^\ *([^ :(]+)(:[a-z0-9]+)?\ *(\((<<|<=|=|>=|>>)\ *([^ )]+)\))?\ *$ ]]; then
                archive_has "${BASH_REMATCH[1]}" "${BASH_REMATCH[4]}" "${BASH_REMATCH[5]}" &&
                    resolved=1 && break
            fi
        done
        [ "$resolved" = 1 ] || fail "no archive apt knows has a package for '$clause'"
    done
fi

# --- lintian ---------------------------------------------------------------------------------
# Every tag is shown; errors and warnings fail. No informational tag is expected today: one that
# appears is shown here and should be mended, or explained beside an override.
say "lintian"
lintian_status=0
# TMPDIR: lintian leaves a scratch database of the package's ELF files in the temporary folder.
TMPDIR="$scratch" lintian --display-info --display-experimental --pedantic --fail-on error,warning \
    --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$scratch/lintian.log" >&2 || true
[ "$lintian_status" = 0 ] || fail "lintian reports errors or warnings (above)"

# --- unpacked into a private folder ----------------------------------------------------------
root=$scratch/root
dpkg-deb -x "$deb" "$root"
"$here/../layers/search_paths.sh" "$root" >/dev/null ||
    fail "an ELF file of the package searches the current folder for libraries"
"$here/validate_desktop_files.sh" "$root/usr/share/applications/velmora-label-editor.desktop" \
    "$root/usr/share/metainfo/example.velmora.label_editor.metainfo.xml" >/dev/null ||
    fail "the packaged desktop files do not validate"

renderer_version=$(HOME="$scratch" XDG_RUNTIME_DIR="$scratch" "$root/usr/bin/velmora-label" --version |
    sed -n 's/^velmora-label //p')
metainfo_version=$(grep -o -m 1 '<release version="[^"]*"' \
    "$root/usr/share/metainfo/example.velmora.label_editor.metainfo.xml" | cut -d'"' -f2)
changelog_version=$(zcat "$root/usr/share/doc/$package/changelog.gz" | sed -n '1s/^[^ ]* (\([^)]*\)).*/\1/p')
for named in "velmora-label --version:$renderer_version" "metainfo release:$metainfo_version" \
    "changelog:$changelog_version"; do
    [ "${named#*:}" = "$version" ] || fail "${named%%:*} says '${named#*:}', the package $version"
done

# Run from an empty folder and with no display, as from a cron job.
check_renderer() {
    local program=$1 folder
    folder=$(mktemp -d "$scratch/run.XXXXXX")
    (cd "$folder" && env -u DISPLAY -u QT_QPA_PLATFORM HOME="$folder" XDG_RUNTIME_DIR="$folder" \
        "$program" -o label.bmp) ||
        fail "$program could not write a label"
    [ "$(head -c 2 "$folder/label.bmp")" = BM ] && [ "$(stat -c %s "$folder/label.bmp")" = 49470 ] ||
        fail "$program wrote something other than a 284 x 58 bitmap"
}

check_editor() {
    local program=$1
    env -u QT_QPA_PLATFORM "$program" >"$SESSION_DIR/editor.log" 2>&1 &
    APP_PID=$!
    wait_window "Velmora Label Editor" >/dev/null ||
        { cat "$SESSION_DIR/editor.log" >&2; fail "$program showed no window"; }
    kill -0 "$APP_PID" 2>/dev/null || fail "$program ended on its own"
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=
    say "$program showed its window on $DISPLAY"
}

check_renderer "$root/usr/bin/velmora-label"
start_session
check_editor "$root/usr/bin/velmora-label-editor"

# --- installed, in CI only -------------------------------------------------------------------
if [ "$in_ci" != 1 ]; then
    say "ok; not installed (the dpkg -i / dpkg --purge round trip runs only in CI, as root)"
    exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
    say "ok; not installed: the dpkg -i / dpkg --purge round trip needs root"
    exit 0
fi
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    fail "$package is already installed and not by this test; it is left alone (remove it with dpkg -r $package to run the round trip)"
fi
dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i failed"; }
round_trip_installed=1
mapfile -t installed < <(dpkg -L "$package" | while read -r path; do [ -f "$path" ] && echo "$path"; done)
while read -r path; do
    [ -d "$path" ] || printf '%s\n' "${installed[@]}" | grep -qxF "$path" ||
        fail "$path is in the package but was not installed"
done <"$scratch/contents"
check_renderer /usr/bin/velmora-label
check_editor /usr/bin/velmora-label-editor
dpkg --purge "$package" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg --purge failed"; }
round_trip_installed=0
for path in "${installed[@]}"; do
    [ ! -e "$path" ] || fail "$path is still there after dpkg --purge"
done
say "ok; installed, run and purged: ${#installed[@]} files"
