#!/usr/bin/env bash
# Runs a program under a private X server with no window manager, and stops the server after.
# usage: under_xvfb.sh PROGRAM [ARGUMENT...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/xvfb_session.sh"
trap stop_session EXIT
start_session
"$@"
