#!/usr/bin/env bash
# The installed desktop entry, started the way the desktop starts it: its Exec= in its Path=.
# The package is the one scripts/package.sh built, unpacked into a scratch folder as
# tst_packages unpacks it; the program runs on a virtual X display against the demo ERP server
# with no stored log-on: it finds the profile "Bravenoor", asks for the password, reads the
# query file of its Path= and shows its main window.
# Usage: tests/packaging/desktop-entry.sh KWP_DEMO_DB (the demo database builder). Exit code 77:
# no package to test.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
demo_db=${1:?usage: $0 KWP_DEMO_DB}
shopt -s nullglob
deb=("${KWP_PACKAGE_DIR:-$top/build-package/packages}"/kwp-import_*_amd64.deb)
((${#deb[@]} == 1)) || { echo "No package: scripts/package.sh builds it (scripts/run-tests.sh does)."; exit 77; }

work=$(mktemp -d /tmp/kwp-desktop.XXXXXX)
chmod 755 "$work" # the demo server runs as its own account
xvfb_pid='' program_pid='' server=''
cleanup() {
  set +e # each step, whatever the one before did
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  [[ -n $server ]] && "$top/demo/erp-server" stop --dir "$server" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL $1"
  [[ -f $work/program.log ]] && sed 's/^/     /' "$work/program.log"
  exit 1
}

root=$work/root
dpkg-deb -x "${deb[0]}" "$root"
entry=$root/usr/share/applications/kwp-import.desktop
value() { sed -n "s/^$1=//p" "$entry" | head -n 1; }
program=$(value Exec) folder=$(value Path)
[[ $folder == /etc/kwp-import ]] || fail "the entry's Path= is \"$folder\", not /etc/kwp-import"
[[ -f $root$folder/kwp1.sql ]] || fail "no kwp1.sql in the entry's Path= $folder"
[[ -x $root/usr/bin/$program ]] || fail "the entry's Exec= \"$program\" is no program in /usr/bin"
[[ -d $root/etc/kwp-import/profiles ]] || fail "no folder for the machine's profiles"

# A port below the range of outgoing connections; another test may take it first: next one.
for _ in 1 2 3; do
  port=$((20000 + RANDOM % 12000))
  server=$work/erp-$port
  "$top/demo/erp-server" start --dir "$server" --port "$port" >/dev/null && break
  server=''
done
[[ -n $server ]] || fail "the demo ERP server does not start"
"$demo_db" --out "$work/payroll.sqlite" >/dev/null
printf '[Payroll]\nSqliteFile=%s\n' "$work/payroll.sqlite" >"$work/kwp-import.ini"
export KWP_PROFILE_DIR=$work/profiles KWP_INI=$work/kwp-import.ini
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$KWP_PROFILE_DIR"
"$root/usr/bin/kwpctl" profile Bravenoor --write --host 127.0.0.1 --port "$port" >/dev/null

display=41
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=:$display
for _ in $(seq 40); do [[ -S /tmp/.X11-unix/X$display ]] && break; sleep 0.25; done
unset QT_QPA_PLATFORM

# The desktop: Exec= found on PATH, run in Path=.
env PATH="$root/usr/bin:$PATH" bash -c 'cd "$1" && exec "$2"' _ "$root$folder" "$program" \
  >"$work/program.log" 2>&1 &
program_pid=$!

# window NAME: waits until a window of that name (a pattern) shows; false after 20 s.
window() {
  for _ in $(seq 80); do
    xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 | grep . && return
    kill -0 "$program_pid" 2>/dev/null || return 1
    sleep 0.25
  done
  return 1
}
dialog=$(window "KORVEX Benutzeranmeldung") || fail "no login dialog: the profile Bravenoor was not used"
xdotool windowfocus --sync "$dialog" type --delay 50 demo
xdotool key Return
window "KORVEX KWP-Import .*Firma: 1 " >/dev/null ||
  fail "no main window after the log-on: the query file of Path= was not read"
echo "ok   the desktop entry starts the program in $folder, which reads its query file there"
