# Shared by the end-to-end checks: a private X server with no window manager (so designed
# positions hold), screenshots, and waiting for the program's windows. Source it.

fail() { echo "FAIL: $*" >&2; exit 1; }

need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 ||
            fail "$tool is missing; install the Debian packages xvfb xdotool x11-utils imagemagick"
    done
}

# Starts Xvfb on a free display and exports DISPLAY; stopped by stop_session. The screen is
# 1280 x 1024 unless SESSION_SCREEN gives another WIDTHxHEIGHT, for a check that sets a
# dialog beside the main window.
start_session() {
    need Xvfb xdotool xdpyinfo import compare convert
    SESSION_DIR=$(mktemp -d /tmp/velmora-e2e.XXXXXX)
    export HOME="$SESSION_DIR/home" XDG_RUNTIME_DIR="$SESSION_DIR/run"
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    # The server takes the first free display itself, under its own lock, and writes its number:
    # sessions started at the same moment never share a server, as they could when the free
    # number was guessed from the lock files beforehand.
    # -noreset: a server resets when its last client leaves, and a request to stop that comes
    # while it resets is lost; the session would then wait for it for ever.
    Xvfb -displayfd 3 -screen 0 "${SESSION_SCREEN:-1280x1024}x24" -nolisten tcp -dpi 96 -noreset \
        3>"$SESSION_DIR/display" >"$SESSION_DIR/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local _
    for _ in $(seq 200); do
        if [ -s "$SESSION_DIR/display" ]; then
            export DISPLAY=":$(head -n 1 "$SESSION_DIR/display")"
            xdpyinfo >/dev/null 2>&1 && return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    fail "no X display could be started"
}

# Whether a process runs still: an ended child not yet waited for counts as ended.
still_running() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    [ "${stat%% *}" != Z ]
}

# Stops the program and the X server and removes the session's folder, whatever failed before:
# it runs from an EXIT trap under set -e, where the killed program's status from `wait` would
# otherwise end the clean-up before the X server is stopped.
stop_session() {
    local pid _
    for pid in "${APP_PID:-}" "${XVFB_PID:-}"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        # Whatever ignores the request is killed after 5 s rather than waited for.
        for _ in $(seq 100); do still_running "$pid" || break; sleep 0.05; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "${SESSION_DIR:-}" ]; then
        rm -rf "$SESSION_DIR" || true
    fi
    APP_PID= XVFB_PID= SESSION_DIR=
    return 0
}

# Prints the id of the visible window whose title is exactly $1, waiting up to 10 s.
wait_window() {
    local id
    id=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1) ||
        fail "no window titled '$1' appeared"
    echo "$id"
}

# Sets WIN_X WIN_Y WIN_W WIN_H for a window id.
window_geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1" | sed 's/^/WIN_/')"
    WIN_X=$WIN_X WIN_Y=$WIN_Y WIN_W=$WIN_WIDTH WIN_H=$WIN_HEIGHT
}

# Crops a rectangle of the screen into a PNG: screen_crop OUT X Y W H
screen_crop() {
    import -display "$DISPLAY" -window root -crop "${4}x${5}+${2}+${3}" +repage "$1"
}

# The number of pixels in which two pictures differ.
pixel_difference() {
    compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

# Waits up to 10 s for a rectangle of the screen to equal a picture:
# wait_screen_equals PICTURE X Y W H; leaves the last screenshot in PICTURE.shot.png
wait_screen_equals() {
    local _
    for _ in $(seq 100); do
        screen_crop "$1.shot.png" "$2" "$3" "$4" "$5"
        [ "$(pixel_difference "$1.shot.png" "$1")" = 0 ] && return 0
        sleep 0.1
    done
    return 1
}

click_at() {
    xdotool mousemove --sync "$1" "$2" click 1
}

# Waits up to 20 s for the started program (APP_PID, its output in editor.log) to end after
# 終了, and fails unless it ended by itself with status 0.
expect_clean_exit() {
    local _ status=0
    for _ in $(seq 200); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$APP_PID" 2>/dev/null; then fail "the program is still running after 終了"; fi
    wait "$APP_PID" || status=$?
    APP_PID=
    [ "$status" = 0 ] || { cat "$SESSION_DIR/editor.log" >&2; fail "終了 ended the program with status $status"; }
}
