#!/usr/bin/env bash
# Builds the Debian package from a clean Release configure of SOURCE_DIR, installs it, starts
# the installed editor under its own X server, runs the installed renderer, validates the
# installed desktop files, removes the package and checks that its files went with it.
# usage: package_test.sh SOURCE_DIR
set -euo pipefail

source_dir=$1
package=velmora-label-editor
skipped=77

say() { echo "package test: $*" >&2; }

if [ "$(id -u)" -ne 0 ]; then
    if [ "${VELMORA_SKIP_PACKAGE:-}" = 1 ]; then
        say "skipped: not root and VELMORA_SKIP_PACKAGE=1"
        exit "$skipped"
    fi
    say "パッケージを dpkg -i で入れるので root で動かしてください（飛ばすには VELMORA_SKIP_PACKAGE=1）。"
    say "this test installs a package with dpkg -i: run it as root, or set VELMORA_SKIP_PACKAGE=1 to skip it."
    exit 1
fi
if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    say "$package は既に入っています。この試験が消してしまわないよう、先に dpkg -r $package で外してください。"
    say "$package is already installed; remove it first (dpkg -r $package) so this test does not take it away."
    exit 1
fi

work=$(mktemp -d)
installed=0
xvfb_pid=
editor_pid=
cleanup() {
    local status=$?
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    if [ "$installed" = 1 ]; then
        say "removing the package after a failure"
        dpkg -r "$package" >/dev/null || true
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

fail() {
    say "FAIL: $*"
    exit 1
}

say "building a Release package"
cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
    -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF >"$work/configure.log" ||
    { cat "$work/configure.log" >&2; fail "configure failed"; }
cmake --build "$work/build" -j "$(nproc)" >"$work/build.log" 2>&1 ||
    { tail -50 "$work/build.log" >&2; fail "build failed"; }
(cd "$work/build" && cpack -G DEB >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(find "$work/build" -maxdepth 1 -name "${package}_*.deb" -print -quit)
[ -n "$deb" ] || fail "cpack wrote no ${package}_*.deb"

depends=$(dpkg-deb -f "$deb" Depends)
say "Depends: $depends"
for needed in fonts-opendin fonts-ipafont-gothic qt6-translations-l10n libqt6gui6 libqt6widgets6; do
    grep -Eq "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends does not name $needed"
done

dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i failed"; }
installed=1
mapfile -t files < <(dpkg -L "$package" | while read -r path; do [ -f "$path" ] && echo "$path"; done)

for path in /usr/bin/velmora-label-editor /usr/bin/velmora-label \
    /usr/share/applications/velmora-label-editor.desktop \
    /usr/share/metainfo/velmora-label-editor.metainfo.xml \
    /usr/share/icons/hicolor/48x48/apps/velmora-label-editor.png; do
    printf '%s\n' "${files[@]}" | grep -qx "$path" || fail "$path is not in the package"
done

desktop-file-validate /usr/share/applications/velmora-label-editor.desktop ||
    fail "installed .desktop file does not validate"
appstreamcli validate --no-net /usr/share/metainfo/velmora-label-editor.metainfo.xml ||
    fail "installed metainfo does not validate"

# Run from an empty folder and with no display, as from a cron job.
mkdir "$work/run"
(cd "$work/run" && env -u DISPLAY -u QT_QPA_PLATFORM /usr/bin/velmora-label -o label.bmp) ||
    fail "installed velmora-label could not write a label"
[ "$(head -c 2 "$work/run/label.bmp")" = BM ] && [ "$(stat -c %s "$work/run/label.bmp")" = 49470 ] ||
    fail "installed velmora-label wrote something other than a 284 x 58 bitmap"

# -displayfd lets the server take a free display number itself.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=":$(head -n 1 "$work/display")"
env -u QT_QPA_PLATFORM /usr/bin/velmora-label-editor >"$work/editor.log" 2>&1 &
editor_pid=$!
window=$(timeout 60 xdotool search --sync --name "Velmora Label Editor" | head -n 1) ||
    { cat "$work/editor.log" >&2; fail "the installed editor showed no window"; }
say "editor window $window on $DISPLAY"
kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended on its own"
kill "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
editor_pid=

dpkg -r "$package" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -r failed"; }
installed=0
for path in "${files[@]}"; do
    [ ! -e "$path" ] || fail "$path is still there after dpkg -r"
done
say "ok: ${#files[@]} files installed and removed"
