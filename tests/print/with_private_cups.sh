#!/usr/bin/env bash
# Runs a command against a throwaway CUPS server of its own, so printing can be tested end to
# end without touching the machine's printers. The server has three queues, each with a backend
# that writes its jobs to a folder of its own:
#   velmora          raw, the server's default: the document arrives as it was sent
#   velmora-second   raw, not the default: a job meant for a queue by name lands here and only
#                    here
#   velmora-letter   a filtering queue on cups-filters' generic PDF printer (default paper
#                    Letter): the backend receives the PDF after CUPS's filters ran, so a page
#                    of the wrong size comes back fitted onto Letter unless the job asks otherwise
# The command sees:
#   CUPS_SERVER, CUPS_SERVERROOT, HOME   pointing at the private server and empty client folders
#   VELMORA_CUPS_QUEUE                   the default queue's name
#   VELMORA_CUPS_DEVICE                  its device URI, for `lpadmin -p QUEUE -E -v URI`
#   VELMORA_CUPS_OUT                     where its job N arrives as job-N.bin (and job-N.args)
#   VELMORA_CUPS_SECOND_QUEUE, VELMORA_CUPS_SECOND_DEVICE, VELMORA_CUPS_SECOND_OUT
#   VELMORA_CUPS_LETTER_QUEUE, VELMORA_CUPS_LETTER_DEVICE, VELMORA_CUPS_LETTER_OUT
#                                        the same for the other two queues
#   VELMORA_CUPS_LETTER_PPD              the Letter queue's PPD, for `lpadmin ... -P PPD`
# and PATH includes the admin commands (lpadmin, cupsreject, cupsaccept).
# Exits with the command's status; the server is stopped and its folder removed on every exit.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGUMENT...]" >&2
    exit 2
fi

export PATH="$PATH:/usr/sbin:/sbin"

# A missing tool must fail the run, never turn it into a silent pass.
missing=()
for tool in cupsd lpstat lpadmin cupsreject cupsaccept pdfinfo pdftoppm; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -ne 0 ]; then
    echo "$0: missing ${missing[*]}; install the Debian packages:" \
        "apt-get install cups cups-client cups-filters poppler-utils" >&2
    exit 1
fi

backend=velmora-file
letter_ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
if [ ! -r "$letter_ppd" ]; then
    echo "$0: missing $letter_ppd; install the Debian package: apt-get install cups-filters" >&2
    exit 1
fi
# /tmp, not TMPDIR: the socket path must stay within the 108 bytes a unix socket allows.
base=$(mktemp -d /tmp/vcups.XXXXXX)
cupsd_pid=
command_pid=

stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    local status=$?
    if [ -n "$command_pid" ]; then
        stop "$command_pid"
    fi
    if [ -n "$cupsd_pid" ]; then
        stop "$cupsd_pid"
    fi
    rm -rf "$base"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

mkdir -p "$base"/{conf,spool/tmp,log,cache,state,bin/backend,client,home,xdg}
mkdir -p "$base"/{out,out-second,out-letter}
chmod 700 "$base/xdg"
for part in filter daemon cgi-bin notifier monitor driver; do
    ln -s "/usr/lib/cups/$part" "$base/bin/$part"
done

# Discovery prints one line; a job is copied out and renamed whole, so a polling reader never
# sees half a file.
cat >"$base/bin/backend/$backend" <<'EOF'
#!/bin/sh
if [ $# -eq 0 ]; then
    echo 'direct velmora-file "Unknown" "Velmora test output"'
    exit 0
fi
out=${DEVICE_URI#*:}
if [ $# -ge 6 ]; then
    cat "$6" >"$out/job-$1.bin.tmp" || exit 1
else
    cat >"$out/job-$1.bin.tmp" || exit 1
fi
printf '%s\n' "$@" >"$out/job-$1.args"
mv "$out/job-$1.bin.tmp" "$out/job-$1.bin"
EOF
chmod 755 "$base/bin/backend/$backend"

if [ "$(id -u)" -eq 0 ]; then
    # cupsd will not run backends as root; they run as lp, which must reach the output folder.
    run_user='lp'
    run_group='lp'
    system_group=root
    chmod 755 "$base"
    chown lp "$base/out" "$base/out-second" "$base/out-letter"
else
    run_user=$(id -un)
    run_group=$(id -gn)
    system_group=$run_group
fi

cat >"$base/conf/cups-files.conf" <<EOF
ServerRoot $base/conf
StateDir $base/state
CacheDir $base/cache
RequestRoot $base/spool
TempDir $base/spool/tmp
ServerBin $base/bin
AccessLog $base/log/access_log
ErrorLog $base/log/error_log
PageLog $base/log/page_log
Printcap $base/state/printcap
Sandboxing Relaxed
User $run_user
Group $run_group
SystemGroup $system_group
EOF

cat >"$base/conf/cupsd.conf" <<EOF
Listen $base/sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
PreserveJobHistory Yes
MaxJobs 0
LogLevel warn
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  # Tests read every job's attributes (its name among them) without being its owner.
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF

cupsd -f -c "$base/conf/cupsd.conf" -s "$base/conf/cups-files.conf" &
cupsd_pid=$!

export CUPS_SERVER="$base/sock"
export CUPS_SERVERROOT="$base/client"
export HOME="$base/home"
export XDG_RUNTIME_DIR="$base/xdg"
unset PRINTER LPDEST

# No fixed sleep: poll until the scheduler answers, and give up at once if it has exited.
for _ in $(seq 1 600); do
    if ! kill -0 "$cupsd_pid" 2>/dev/null; then
        echo "$0: cupsd exited while starting; its log says:" >&2
        cat "$base/log/error_log" >&2 2>/dev/null || true
        cupsd_pid=
        exit 1
    fi
    if LC_ALL=C lpstat -r 2>/dev/null | grep -q "scheduler is running"; then
        break
    fi
    sleep 0.05
done
if ! LC_ALL=C lpstat -r 2>/dev/null | grep -q "scheduler is running"; then
    echo "$0: cupsd did not answer on $CUPS_SERVER; its log says:" >&2
    cat "$base/log/error_log" >&2 2>/dev/null || true
    exit 1
fi

export VELMORA_CUPS_QUEUE=velmora
export VELMORA_CUPS_DEVICE="$backend:$base/out"
export VELMORA_CUPS_OUT="$base/out"
export VELMORA_CUPS_SECOND_QUEUE=velmora-second
export VELMORA_CUPS_SECOND_DEVICE="$backend:$base/out-second"
export VELMORA_CUPS_SECOND_OUT="$base/out-second"
export VELMORA_CUPS_LETTER_QUEUE=velmora-letter
export VELMORA_CUPS_LETTER_DEVICE="$backend:$base/out-letter"
export VELMORA_CUPS_LETTER_OUT="$base/out-letter"
export VELMORA_CUPS_LETTER_PPD="$letter_ppd"
lpadmin -p "$VELMORA_CUPS_QUEUE" -E -v "$VELMORA_CUPS_DEVICE"
lpadmin -p "$VELMORA_CUPS_SECOND_QUEUE" -E -v "$VELMORA_CUPS_SECOND_DEVICE"
# The PPD is what makes the queue filter; lpadmin warns that such drivers are deprecated, so
# its words are shown only when it fails.
if ! said=$(lpadmin -p "$VELMORA_CUPS_LETTER_QUEUE" -E -v "$VELMORA_CUPS_LETTER_DEVICE" \
    -P "$VELMORA_CUPS_LETTER_PPD" 2>&1); then
    echo "$0: cannot add the Letter queue: $said" >&2
    exit 1
fi
lpadmin -d "$VELMORA_CUPS_QUEUE"

# In the background, so a signal to the harness is handled at once rather than after the
# command, and the command is stopped with the server.
"$@" &
command_pid=$!
status=0
wait "$command_pid" || status=$?
command_pid=
exit "$status"
