#!/usr/bin/env bash
# Takes the README's and the guides' screenshots from the real program on the demo, on a
# virtual X display: main window with its preview, the login dialog, the progress window after
# an export, the totals before sending, the question before a second export, the export
# protocols and a printed protocol page, the wage-type window and the About window. Writes
# docs/*.png.
# Environment: KWP_SCREENSHOT_DIR writes them elsewhere; KWP_SCREENSHOT_POINTS sets the
# desktop's font size (as a KDE desktop tells Qt); QT_SCALE_FACTOR=1.5 shows a 150 % screen;
# KWP_SCREENSHOT_SCREEN the virtual screen's size (1280x900); KWP_SCREENSHOT_BUILD takes the
# programs from a build folder that has them already.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

build=${KWP_SCREENSHOT_BUILD:-build}
if [[ -z ${KWP_SCREENSHOT_BUILD:-} ]]; then
  bash scripts/setup-deps.sh >/dev/null
  bash scripts/build.sh release >/dev/null
fi
shots=${KWP_SCREENSHOT_DIR:-docs}
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)

display=:${KWP_SCREENSHOT_DISPLAY:-97}
run=$top/.run/screenshots
port=${KWP_SCREENSHOT_PORT:-19870}
# A server left by an interrupted earlier run is stopped before its folder goes.
[[ -d $run/erp ]] && demo/erp-server stop --dir "$run/erp" >/dev/null 2>&1 || true
rm -rf "$run" && mkdir -p "$run/profiles" "$run/config"
"$build/demo/kwp-demo-db" --out "$run/payroll.sqlite" >/dev/null
cp demo/kwp1.sql "$run/kwp1.sql"
demo/erp-server start --dir "$run/erp" --port "$port" >/dev/null
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$top/demo/erp-server" stop --dir "$run/erp" >/dev/null || true
}
trap cleanup EXIT
export KWP_PROFILE_DIR=$run/profiles XDG_CONFIG_HOME=$run/config XDG_DATA_HOME=$run/data DISPLAY=$display
export LC_ALL=${KWP_DEMO_LOCALE:-de_DE.UTF-8}
if [[ -n ${KWP_SCREENSHOT_POINTS:-} ]]; then
  export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
  printf '[General]\nfont=DejaVu Sans,%s,-1,5,50,0,0,0,0,0\n' "$KWP_SCREENSHOT_POINTS" >"$run/config/kdeglobals"
fi
"$build/kwpctl/kwpctl" profile KWPDEMO --write --host 127.0.0.1 --port "$port" >/dev/null

Xvfb "$display" -screen 0 "${KWP_SCREENSHOT_SCREEN:-1280x900}x24" >/dev/null 2>&1 &
pids+=($!)
sleep 1

shot() { # file [window name]
  sleep 1.5
  local window=
  [[ -n ${2:-} ]] && window=$(xdotool search --name "$2" | tail -n 1 || true)
  if [[ -n $window ]]; then
    import -window "$window" "$shots/$1"
  else
    [[ -z ${2:-} ]] || echo "no window \"$2\": the whole screen instead" >&2
    import -window root "$shots/$1"
  fi
  echo "$shots/$1"
}
keys() { xdotool key --delay 150 "$@"; }

# A wrong password on the command line: the login dialog comes first.
cd "$run"
"$top/$build/app/kwp-import" --db payroll.sqlite 1 0 "$(date +%Y)" falsch KWPDEMO &
pids+=($!)
cd "$top"
sleep 3
# The password box has the focus; the three boxes before it first.
keys shift+Tab shift+Tab shift+Tab
xdotool type --delay 80 KWPDEMO && keys Tab && xdotool type 1 && keys Tab && xdotool type 0 && keys Tab
xdotool type --delay 80 demo
shot login.png "KORVEX Benutzeranmeldung"
keys Return
sleep 3
shot main-window.png "KORVEX KWP-Import"

# Export: the button "Export" has the focus after a Tab from the period box.
xdotool search --name "KORVEX KWP-Import" windowfocus --sync
eval "$(xdotool search --name "KORVEX KWP-Import" getwindowgeometry --shell | tail -n 6)"
xdotool mousemove $((X + WIDTH * 895 / 1000)) $((Y + HEIGHT * 9 / 100)) click 1
sleep 6
shot progress.png "^Export"

xdotool search --name "KORVEX KWP-Import" windowfocus --sync
keys alt+s
shot totals.png "Summen der Vorschau"
keys Escape

# The same period once more: the question before anything is sent ("Nein").
xdotool search --name "KORVEX KWP-Import" windowfocus --sync
xdotool mousemove $((X + WIDTH * 895 / 1000)) $((Y + HEIGHT * 9 / 100)) click 1
shot repeat-question.png "Periode schon exportiert"
keys Escape

xdotool search --name "KORVEX KWP-Import" windowfocus --sync
keys alt+d e
shot protocols.png "Exportprotokolle"
keys Escape
# The first page of the protocol as it prints.
"$build/kwpctl/kwpctl" journal --pdf last "$run/protocol.pdf"
pdftoppm -r 70 -png -f 1 -l 1 -singlefile "$run/protocol.pdf" "$shots/protocol-page"
echo "$shots/protocol-page.png"

xdotool search --name "KORVEX KWP-Import" windowfocus --sync
keys alt+p l
shot wagetypes.png "Lohnarten Zuordnung"
keys Escape
xdotool search --name "Lohnarten Zuordnung" windowclose 2>/dev/null || true

xdotool search --name "KORVEX KWP-Import" windowfocus --sync
keys alt+h udiaeresis
shot about.png "Info zu kwp"
