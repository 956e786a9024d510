#!/usr/bin/env bash
# The Windows programs under Wine, as a clerk's machine runs them: the installer from
# build-win/ installs silently into a fresh Wine prefix; the INSTALLED kwpctl.exe and
# kwp-import.exe then talk through Winsock to demo ERP servers (GT.M) on 127.0.0.1, and what
# they print and store is compared with the Linux kwpctl's. The program is started as its
# start-menu entry starts it (target and working folder read from the shortcut): on the fresh
# PC, and from a second installation for the clerk alone that the installer's parameters gave
# the site's query file and server profile. At the end the uninstallers run.
# The Windows user is "Jürgen Maier" and the clerk's files lie in "C:\users\Jürgen Maier\Lohn
# Daten": spaces and umlauts in every path. Usage: tests/windows/run.sh (after scripts/windows.sh)
# Environment: KWP_WINE_KEEP=1 keeps the work folder (prefix, logs, screenshots) for a look
# afterwards; KWP_WINE_DOCS=1 puts the screenshots into docs/.
set -uo pipefail
cd "$(dirname "$0")/../.."
top=$PWD
shopt -s nullglob

installer=(build-win/KWP-Import-*-win64.exe)
[[ ${#installer[@]} == 1 ]] || { echo "No installer in build-win/: run scripts/windows.sh first" >&2; exit 2; }
installer=$top/${installer[0]}

# The Linux kwpctl to compare with: the release build that scripts/package.sh makes.
linux=$top/build-package
if [[ ! -x $linux/kwpctl/kwpctl || ! -x $linux/demo/kwp-demo-db ]]; then
  launcher=()
  command -v ccache >/dev/null && { export CCACHE_BASEDIR=$top; launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); }
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKWP_BUILD_TESTS=OFF \
    -DKWP_BUILD_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${launcher[@]}" >/dev/null
fi
cmake --build "$linux" -j "$(nproc)" --target kwpctl kwp-demo-db >/dev/null || exit 2
lctl=$linux/kwpctl/kwpctl

# Wine takes the Windows user's regional settings and the file names' character set from the
# Linux locale, which must exist: German and English ones, made into a folder of their own
# (LOCPATH) so that the machine's locales stay as they are.
locales=${KWP_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kwp-import}/locales
for l in de_DE en_US; do
  [[ -d $locales/$l.UTF-8 ]] || { mkdir -p "$locales" && localedef -i "$l" -f UTF-8 "$locales/$l.UTF-8"; } ||
    { echo "Cannot make the locale $l.UTF-8 (Debian package locales)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/kwp-wine.XXXXXX)
chmod 755 "$work" # the demo servers run as their own account
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
winuser='Jürgen Maier'
xvfb_pid='' servers=() ports=()
cleanup() {
  for dir in "${servers[@]}"; do "$top/demo/erp-server" stop --dir "$dir" >/dev/null 2>&1; done
  wineserver -k >/dev/null 2>&1
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  if [[ ${KWP_WINE_KEEP:-} == 1 ]]; then echo "Kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

failures=0 passed=0
ok() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failures=$((failures + 1)); echo "FAIL $1"; shift; (($#)) && printf '     %s\n' "$@"; }
# check NAME COMMAND...: passes when the command succeeds.
check() { local name=$1; shift; if "$@"; then ok "$name"; else fail "$name"; fi; }
# same NAME FILE1 FILE2: the files are equal, line ends aside.
same() {
  if diff <(tr -d '\r' <"$2") <(tr -d '\r' <"$3") >"$work/diff.txt"; then ok "$1"
  else fail "$1" "$(head -n 12 "$work/diff.txt")"; fi
}

# A Windows program as the clerk runs it: her user name, German regional settings unless
# LOCALE says otherwise, no variables of this shell that Windows would not have.
# Leading NAME=VALUE words are further variables.
win() {
  local vars=()
  while [[ $1 == [A-Z_]*=* ]]; do vars+=("$1"); shift; done
  env USER="$winuser" LOGNAME="$winuser" LOCPATH="$locales" LC_ALL="${LOCALE:-de_DE.UTF-8}" \
    LANG="${LOCALE:-de_DE.UTF-8}" "${vars[@]}" wine "$@"
}
lin() { env LC_ALL="${LOCALE:-de_DE.UTF-8}" XDG_CONFIG_HOME="$work/linux-config" XDG_DATA_HOME="$work/linux-data" \
  KWP_PROFILE_DIR="$work/linux-profiles" "$@"; }

display=90
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
# Wine puts a new window a quarter of the screen's width from the left and a fifth of its height
# from the top: on a screen of this size the wage-type window and the main window lie whole on it.
Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=:$display

echo "Wine prefix $WINEPREFIX (user $winuser)"
start=$SECONDS
win wineboot -i >/dev/null 2>&1
# Wine 8's German short date is d.M.yyyy; Windows' own is dd.MM.yyyy, what the ERP expects.
# Wine writes its own again whenever the user's language changes.
windows_dates() { win reg add 'HKCU\Control Panel\International' /v sShortDate /d dd.MM.yyyy /f >/dev/null 2>&1; }
windows_dates
wineserver -w
echo "prefix made in $((SECONDS - start)) s"

drive=$WINEPREFIX/drive_c
home=$drive/users/$winuser
programs=$drive/Program\ Files/KORVEX/KWP-Import

# --- installation ---------------------------------------------------------------------------
win "$installer" /S
wineserver -w
expected=(kwp-import.exe kwpctl.exe Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Sql.dll
  Qt6Network.dll libssl-3-x64.dll libcrypto-3-x64.dll sqlite3.dll libstdc++-6.dll
  libgcc_s_seh-1.dll libwinpthread-1.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll
  sqldrivers/qsqlite.dll sqldrivers/qsqlodbc.dll translations/qtbase_de.qm README.md
  kwp-import.ini.example hilfe/handbuch.html hilfe/administration.html hilfe/protocols.png
  Uninstall.exe)
missing=()
for f in "${expected[@]}"; do [[ -f $programs/$f ]] || missing+=("$f"); done
if ((${#missing[@]})); then fail "silent install puts every file under %ProgramFiles%\\KORVEX\\KWP-Import" "missing: ${missing[*]}"
else ok "silent install puts every file under %ProgramFiles%\\KORVEX\\KWP-Import"; fi
ctl=$programs/kwpctl.exe
machine_data=$drive/ProgramData/KORVEX/KWP-Import
check "the example query file lies in %ProgramData%\\KORVEX\\KWP-Import, marked as one" \
  grep -q '^-- BEISPIEL' "$machine_data/kwp1.sql"

# unix PATH: the Unix path of a Windows path, as Wine finds it (letter case aside); under the
# clerk's regional settings, which Wine would otherwise reset.
unix() { win winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# entry LNK: reads the start-menu entry as the shell does (tests/windows/shell-link.pl) into
# $entry_target and $entry_dir; false when it names no installed program or no query file.
entry() {
  local link
  link=$(perl tests/windows/shell-link.pl "$1") || return 1
  entry_target=${link%%$'\n'*} entry_dir=${link#*$'\n'}
  [[ -f $(unix "$entry_target") && -f $(unix "$entry_dir")/kwp1.sql ]]
}
# start_entry LOG: starts the program the way the entry does: its target in its working folder.
start_entry() { (cd "$(unix "$entry_dir")" && win "$entry_target" >"$1" 2>&1) & }
# ended PID: the process ends within 10 s; otherwise Wine's processes are ended.
ended() {
  for _ in $(seq 20); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.5; done
  wineserver -k
  return 1
}

machine_menu=$drive/ProgramData/Microsoft/Windows/Start\ Menu/Programs/KWP-Import.lnk
if entry "$machine_menu"; then ok "start-menu entry KWP-Import: $entry_target in $entry_dir"
else fail "start-menu entry KWP-Import names the program and the data folder" "${entry_target:-}" "${entry_dir:-}"; fi
check "the entry starts the installed program" test "$entry_target" = 'C:\Program Files\KORVEX\KWP-Import\kwp-import.exe'
check "the entry starts in the data folder" test "$entry_dir" = 'C:\ProgramData\KORVEX\KWP-Import'

# shot FILE NAME: the window called NAME (a pattern) into FILE of the work folder, or of docs/
# with KWP_WINE_DOCS=1 (the README's pictures); false when there is none.
shots=$work
[[ ${KWP_WINE_DOCS:-} == 1 ]] && shots=$top/docs
shot() {
  local window=''
  for _ in $(seq 40); do
    window=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | tail -n 1)
    [[ -n $window ]] && break
    sleep 0.5
  done
  [[ -n $window ]] || return 1
  sleep 1.5
  import -window "$window" "$shots/$1" 2>/dev/null
}
# work_shot FILE NAME: the same, always into the work folder (pictures the README has not).
work_shot() { shots=$work shot "$@"; }
keys() { xdotool key --delay 150 "$@"; }
# No window manager runs: Wine's windows take the focus they are given.
focus() { xdotool search --onlyvisible --name "$1" windowfocus --sync >/dev/null 2>&1; }

# A first start from the menu on a fresh PC: no log-on stored, no settings, no profile. The
# program ends, saying where it looked for the profile and what to do.
start_entry "$work/first-start.txt"
first=$!
if work_shot first-start.png '^kwp$'; then
  focus '^kwp$'
  keys Return
fi
check "first start without a profile: the program ends after its message" ended "$first"
check "first start without a profile: the message names the profile Bravenoor" \
  grep -q 'Das Serverprofil „Bravenoor“ wurde nicht gefunden' "$work/first-start.txt"
check "first start without a profile: the message names the folders searched, in order" \
  diff <(sed -n 's/^    //p' "$work/first-start.txt" | tr -d '\r') - <<<'C:\windows
C:\users\Jürgen Maier\AppData\Local\KORVEX\KWP-Import\profiles
C:\ProgramData\KORVEX\KWP-Import\profiles'
check "first start without a profile: the message says what to do" \
  grep -q 'ERP-Administrator um das Serverprofil bitten' "$work/first-start.txt"

# --- what kwpctl.exe prints ---------------------------------------------------------------
win "$ctl" --version >"$work/win-version.txt" 2>&1
lin "$lctl" --version >"$work/linux-version.txt" 2>&1
same "kwpctl.exe --version prints what kwpctl --version prints" "$work/linux-version.txt" "$work/win-version.txt"
win "$ctl" --help >"$work/win-help.txt" 2>&1
lin "$lctl" --help >"$work/linux-help.txt" 2>&1
same "kwpctl.exe --help prints what kwpctl --help prints" "$work/linux-help.txt" "$work/win-help.txt"

data=$home/Lohn\ Daten
mkdir -p "$data" "$work/linux"
"$linux/demo/kwp-demo-db" --out "$data/payroll.sqlite" >/dev/null
cp demo/kwp1.sql "$data/"
cp demo/kwp1.sql "$data/payroll.sqlite" "$work/linux/"
(cd "$data" && win "$ctl" preview --db payroll.sqlite >"$work/win-preview.txt" 2>"$work/win-preview.err")
(cd "$work/linux" && lin "$lctl" preview --db payroll.sqlite >"$work/linux-preview.txt" 2>/dev/null)
check "preview has lines" test -s "$work/linux-preview.txt"
same "kwpctl.exe preview prints what kwpctl preview prints (German regional settings)" "$work/linux-preview.txt" "$work/win-preview.txt"


# --- what kwpctl refuses, kwpctl.exe refuses with the same message and exit code -------------
refusals=("preview --db payroll.sqlite --period 2024-3"
  "export --db payroll.sqlite --clients 3)or(1=1 --profile KWP0cache"
  "preview --db fehlt.sqlite" "preview --period 13" "frobnicate")
for words in "${refusals[@]}"; do
  read -ra refused <<<"$words"
  (cd "$data" && win KWP_PASSWORD=demo "$ctl" "${refused[@]}" >"$work/win-bad.txt" 2>&1)
  wcode=$?
  (cd "$work/linux" && lin env KWP_PASSWORD=demo "$lctl" "${refused[@]}" >"$work/linux-bad.txt" 2>&1)
  lcode=$?
  check "kwpctl.exe $words: exit code $lcode as on Linux ($wcode)" test "$lcode" = "$wcode" -a "$lcode" != 0
  same "kwpctl.exe $words: the same message" "$work/linux-bad.txt" "$work/win-bad.txt"
done

# --- export through Winsock, plain and TLS, both server kinds --------------------------------
# shellcheck source=../../gateway/mumps/gtm-env.sh
source gateway/mumps/gtm-env.sh
gtm_use_dist
# m DIR COMMANDS: M commands on the demo server's database, straight through GT.M.
m() { env gtmgbldir="$1/kwp.gld" gtmroutines="$gtm_dist/libgtmutil.so $gtm_dist" "$gtm_dist/mumps" -run %XCMD "$2"; }
# batch DIR N: the records of batch N as stored, the batch number masked.
batch() { m "$1" "zwrite ^KWPIMP($2),^KWPIMP($2,*)" | sed "s/^\^KWPIMP($2\([,)]\)/^KWPIMP(B\1/"; }
last() { m "$1" 'write +$get(^KWPIMP),!'; }
# A port nobody listens on just now.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
}

period=$(env LC_ALL=C date -d "$(date +%Y-%m-15) -1 month" +%Y%m)
winini=$home/AppData/Local/KORVEX/kwp-import.ini
mkdir -p "$(dirname "$winini")" "$work/linux-config/KORVEX" "$work/linux-profiles"
linini=$work/linux-config/KORVEX/kwp-import.ini
for tls in 0 1; do
  dir=$work/server-$tls
  port=$(free_port)
  options=(); ((tls)) && options=(--tls)
  "$top/demo/erp-server" start --dir "$dir" --port "$port" "${options[@]}" >/dev/null || { fail "demo server (TLS=$tls) starts"; continue; }
  servers+=("$dir")
  ports[tls]=$port
  if ((tls)); then
    cp "$dir/ca.pem" "$data/Zertifikat der Zentrale.pem"
    # In the INI file a backslash is written twice, as the README says.
    printf '[ErpServer]\r\nCaFile=%s\r\n' 'C:\\users\\Jürgen Maier\\Lohn Daten\\Zertifikat der Zentrale.pem' >"$winini"
    printf '[ErpServer]\nCaFile=%s\n' "$dir/ca.pem" >"$linini"
  fi
  for kind in cache msm; do
    name=KWP$tls$kind
    kopt=(); [[ $kind == msm ]] && kopt=(--msm)
    win "$ctl" profile "$name" --write --host 127.0.0.1 --port "$port" "${kopt[@]}" >/dev/null 2>&1
    lin "$lctl" profile "$name" --write --host 127.0.0.1 --port "$port" "${kopt[@]}" >/dev/null 2>&1
    if ((tls)); then
      printf 'TLS=1\r\n' >>"$drive/windows/$name.mco"
      printf 'TLS=1\n' >>"$work/linux-profiles/$name.mco"
    fi
    what="kind $kind, TLS=$tls"
    # Both programs send the period to the same server, again and again on purpose.
    args=(export --db payroll.sqlite --profile "$name" --company 1 --branch 0 --period "$period" --again)
    (cd "$work/linux" && lin env KWP_PASSWORD=demo "$lctl" "${args[@]}" >"$work/linux-export.txt" 2>"$work/linux-export.err")
    lcode=$?
    lbatch=$(last "$dir")
    (cd "$data" && win KWP_PASSWORD=demo "$ctl" "${args[@]}" >"$work/win-export.txt" 2>"$work/win-export.err")
    wcode=$?
    wbatch=$(last "$dir")
    if ((lcode == 0 && wcode == 0 && wbatch == lbatch + 1)); then
      batch "$dir" "$lbatch" >"$work/linux-batch.txt"
      batch "$dir" "$wbatch" >"$work/win-batch.txt"
      check "export ($what) stores records" test "$(wc -l <"$work/win-batch.txt")" -gt 10
      same "kwpctl.exe export ($what) stores byte for byte what kwpctl export stores" "$work/linux-batch.txt" "$work/win-batch.txt"
      same "kwpctl.exe export ($what) prints what kwpctl prints" "$work/linux-export.txt" "$work/win-export.txt"
    else
      fail "kwpctl.exe export ($what) completes like kwpctl export" "exit codes $lcode/$wcode, batches $lbatch/$wbatch" "$(tail -n 3 "$work/win-export.err")"
    fi
  done
  if ((tls == 0)); then
    # A refused record stops the export the same way on both.
    m "$dir" 'set ^KWPTEST("refuse",3)="Nein, danke."'
    (cd "$work/linux" && lin env KWP_PASSWORD=demo "$lctl" "${args[@]}" >"$work/linux-refused.txt" 2>"$work/linux-refused.err")
    lcode=$?
    (cd "$data" && win KWP_PASSWORD=demo "$ctl" "${args[@]}" >"$work/win-refused.txt" 2>"$work/win-refused.err")
    wcode=$?
    m "$dir" 'kill ^KWPTEST'
    check "a refused record stops kwpctl.exe export with kwpctl's exit code ($lcode/$wcode)" test "$lcode" = 1 -a "$wcode" = 1
    same "a refused record: kwpctl.exe prints what kwpctl prints" "$work/linux-refused.txt" "$work/win-refused.txt"
    check "a refused record: the server's message on standard error" grep -q "Nein, danke." "$work/win-refused.err"
    batch "$dir" "$(($(last "$dir") - 1))" >"$work/linux-batch.txt"
    batch "$dir" "$(last "$dir")" >"$work/win-batch.txt"
    same "a refused record: kwpctl.exe stored what kwpctl stored" "$work/linux-batch.txt" "$work/win-batch.txt"

    # The journal in the Windows user's application-data folder.
    journal=("$home"/AppData/Local/KORVEX/kwp-import/journal/*)
    check "the journal lies in %LOCALAPPDATA%\\KORVEX\\kwp-import\\journal" test ${#journal[@]} -ge 1
    check "kwpctl.exe names the journal by its Windows path" grep -q 'Exportjournal: C:\\users\\Jürgen Maier\\AppData\\Local\\KORVEX\\kwp-import\\journal' "$work/win-export.err"
    win "$ctl" journal --last 2 >"$work/win-journal.txt" 2>&1
    check "kwpctl.exe journal lists the runs (completed, refused)" \
      grep -q $'\t'"$period"$'\t' "$work/win-journal.txt"
    # The protocol as PDF: A4, and the grand total of the last completed run as its journal
    # writes it.
    completed=$(grep -l '^Ende;Ergebnis;abgeschlossen' "${journal[@]}" | sort | tail -n 1)
    (cd "$data" && win "$ctl" journal --pdf "$(basename "$completed")" "Protokoll März.pdf" >/dev/null 2>&1)
    check "kwpctl.exe journal --pdf writes an A4 page" bash -c "pdfinfo '$data/Protokoll März.pdf' | grep -q '(A4)'"
    total=$(grep '^Gesamt;' "$completed" | tr -d '\r' | cut -d';' -f4-)
    check "kwpctl.exe journal --pdf: the grand total ($total) as the journal writes it" \
      bash -c "pdftotext '$data/Protokoll März.pdf' - | tr -s ' \n' '\n\n' | grep -qx -- '${total##*;}'"

    # The same period once more without --again: refused, nothing sent.
    before=$(last "$dir")
    (cd "$data" && win KWP_PASSWORD=demo "$ctl" "${args[@]:0:${#args[@]}-1}" >/dev/null 2>"$work/win-repeat.err")
    wcode=$?
    check "a second export of the period without --again: exit 2 ($wcode), nothing sent" \
      test "$wcode" = 2 -a "$(last "$dir")" = "$before"
    check "a second export of the period: the earlier run and --again named" \
      bash -c "grep -q 'gibt es schon Exporte' '$work/win-repeat.err' && grep -q -- '--again' '$work/win-repeat.err'"

    # Regional settings: English ones would send numbers and dates the server cannot read.
    LOCALE=en_US.UTF-8
    (cd "$work/linux" && lin env KWP_PASSWORD=demo "$lctl" "${args[@]}" >/dev/null 2>"$work/linux-regional.err")
    lcode=$?
    before=$(last "$dir")
    (cd "$data" && win KWP_PASSWORD=demo "$ctl" "${args[@]}" >/dev/null 2>"$work/win-regional.err")
    wcode=$?
    unset LOCALE
    windows_dates
    check "English regional settings: kwpctl.exe refuses like kwpctl (exit $lcode/$wcode)" test "$lcode" = 2 -a "$wcode" = 2
    check "English regional settings: the message names them" grep -q 'Mit den Regionaleinstellungen dieses Arbeitsplatzes (en_US) würden' "$work/win-regional.err"
    check "English regional settings: nothing sent" test "$(last "$dir")" = "$before"

    # Wine's own German short date, d.M.yyyy: the message asks for that format alone; the INI's
    # Locale=de_DE, as it advises, takes effect at the next start.
    win reg add 'HKCU\Control Panel\International' /v sShortDate /d d.M.yyyy /f >/dev/null 2>&1
    (cd "$data" && win KWP_PASSWORD=demo "$ctl" "${args[@]}" >/dev/null 2>"$work/win-dates.err")
    wcode=$?
    check "German settings with d.M.yyyy: kwpctl.exe refuses (exit $wcode)" test "$wcode" = 2
    check "German settings with d.M.yyyy: the message names what it found and what is needed" \
      grep -q '„1.3.2024“ (kurzes Datumsformat „d.M.yyyy“).*das kurze Datumsformat „dd.MM.yyyy“ wählen' "$work/win-dates.err"
    check "German settings with d.M.yyyy: no advice to switch to German" bash -c "! grep -q 'auf Deutsch' '$work/win-dates.err'"
    printf '[Regional]\r\nLocale=de_DE\r\n' >"$winini"
    (cd "$data" && win KWP_PASSWORD=demo "$ctl" "${args[@]}" >/dev/null 2>"$work/win-dates.err")
    check "German settings with d.M.yyyy and Locale=de_DE: kwpctl.exe exports (exit $?)" test "$(last "$dir")" = "$((before + 1))"
    rm -f "$winini"
    windows_dates
  fi
done

# --- the Windows-only code as a test program; the log-on in the registry ----------------------
sdk=$(sed -n 's/^KWP_WINDOWS_SDK:[A-Z]*=//p' build-win/CMakeCache.txt)
win WINEPATH="C:\\Program Files\\KORVEX\\KWP-Import;Z:${sdk//\//\\}\\qt\\bin" \
  KWP_TEST_PORT="${ports[0]:-}" KWP_TEST_TLS_PORT="${ports[1]:-}" \
  KWP_TEST_CA='C:\users\Jürgen Maier\Lohn Daten\Zertifikat der Zentrale.pem' \
  "$top/build-win/tests/windows/tst_windows.exe" -o "Z:${work//\//\\}\\tst_windows.txt,txt" >/dev/null 2>&1
if grep -q '^Totals: .* 0 failed' "$work/tst_windows.txt"; then ok "tst_windows.exe (log-on store, journal folder, Winsock channel)"
else fail "tst_windows.exe (log-on store, journal folder, Winsock channel)" "$(grep -E 'FAIL|Loc:|Totals' "$work/tst_windows.txt" | head -n 12)"; fi
win reg query 'HKCU\Software\VB and VBA Program Settings\MSM Login\Login' >"$work/registry.txt" 2>&1
check "the log-on lies in HKCU\\Software\\VB and VBA Program Settings\\MSM Login\\Login" \
  grep -Eq 'Server[[:space:]]+REG_SZ[[:space:]]+KWP0cache' "$work/registry.txt"
check "company and branch stored" grep -Eq 'Filiale[[:space:]]+REG_SZ[[:space:]]+0' "$work/registry.txt"
check "the password is stored scrambled" bash -c "grep -q Passwort '$work/registry.txt' && ! grep -Eq 'Passwort[[:space:]]+REG_SZ[[:space:]]+demo' '$work/registry.txt'"
# kwpctl.exe logs on with the stored values alone: profile, company, branch, password.
(cd "$data" && win "$ctl" logon >"$work/win-logon.txt" 2>"$work/win-logon.err")
check "kwpctl.exe logon reads the stored log-on back (exit $?)" test -s "$work/win-logon.txt"
(cd "$work/linux" && lin env KWP_PASSWORD=demo "$lctl" logon --profile KWP0cache --company 1 --branch 0 >"$work/linux-logon.txt" 2>/dev/null)
same "kwpctl.exe logon prints what kwpctl logon prints" "$work/linux-logon.txt" "$work/win-logon.txt"
check "server profiles lie in %windir% (C:\\windows\\KWP0cache.mco)" test -f "$drive/windows/KWP0cache.mco"
win "$ctl" profile KWP0cache >"$work/win-profile.txt" 2>&1
check "kwpctl.exe profile names the file in Windows' spelling" grep -q 'C:\\windows\\KWP0cache.mco' "$work/win-profile.txt"

# --- kwp-import.exe's windows under Xvfb -----------------------------------------------------
# A wrong password on the command line: the login dialog comes first.
(cd "$data" && win "$programs/kwp-import.exe" --db payroll.sqlite 1 0 "$(date +%Y)" falsch KWP0msm \
  >"$work/gui.txt" 2>&1 &)
if shot windows-login.png "KORVEX Benutzeranmeldung"; then
  ok "kwp-import.exe: the login dialog comes up"
  focus "KORVEX Benutzeranmeldung"
  keys shift+Tab shift+Tab shift+Tab
  xdotool type --delay 80 KWP0msm && keys Tab && xdotool type 1 && keys Tab && xdotool type 0 && keys Tab
  xdotool type --delay 80 demo
  shot windows-login.png "KORVEX Benutzeranmeldung"
  keys Return
else
  fail "kwp-import.exe: the login dialog comes up" "$(tail -n 5 "$work/gui.txt")"
fi
# period_shown FILE: the "Periode" box of the main window in FILE shows dark pixels, the digits
# of the period (a font whose line spacing pushes the text out of the box leaves it blank). The
# box lies at 6600,240 (975x315 twips) of an area of 10515x7380 twips below the menu bar: the
# window's size gives the scale; the box is looked at inside its frame, left of its button.
period_shown() {
  local size box dark
  size=$(identify -format '%w %h' "$1") || return 1
  box=$(awk -v size="$size" 'BEGIN { split(size, s, " "); f = s[1] / 10515; top = s[2] - 7380 * f
    printf "%dx%d+%d+%d", 975 * f * 0.6, 315 * f - 10, 6600 * f + 5, top + 240 * f + 5 }')
  dark=$(convert "$1" -crop "$box" +repage -colorspace Gray -threshold 50% -format '%[fx:1-mean]' info:)
  awk -v dark="$dark" 'BEGIN { exit !(dark > 0.02) }'
}
if shot windows-main-window.png "KORVEX KWP-Import"; then
  ok "kwp-import.exe: the main window with its preview comes up"
  check "kwp-import.exe: the \"Periode\" box shows the period" period_shown "$shots/windows-main-window.png"
else
  fail "kwp-import.exe: the main window with its preview comes up"
fi
win reg query 'HKCU\Software\VB and VBA Program Settings\MSM Login\Login' >"$work/registry.txt" 2>&1
check "the login dialog stores the log-on in the registry" grep -Eq 'Server[[:space:]]+REG_SZ[[:space:]]+KWP0msm' "$work/registry.txt"
focus "KORVEX KWP-Import"
keys alt+p l
check "kwp-import.exe: the wage-type window comes up" shot windows-wagetypes.png "Lohnarten Zuordnung"
focus "Lohnarten Zuordnung"
keys Escape
sleep 1
if xdotool search --onlyvisible --name "Lohnarten Zuordnung" >/dev/null 2>&1; then
  focus "Lohnarten Zuordnung"
  keys alt+F4
  sleep 1
fi
focus "KORVEX KWP-Import"
keys alt+s
check "kwp-import.exe: the totals before sending come up" shot windows-totals.png "Summen der Vorschau"
focus "Summen der Vorschau"
keys Escape
focus "KORVEX KWP-Import"
keys alt+d e
check "kwp-import.exe: the export protocols come up" shot windows-protocols.png "Exportprotokolle"
focus "Exportprotokolle"
keys Escape
sleep 1
focus "KORVEX KWP-Import"
keys alt+h
sleep 1
keys Return
check "kwp-import.exe: the About window comes up" shot windows-about.png "Info zu kwp"
# Wine registers no system information program: "Systeminfo..." says so.
check "Wine has no system information program registered" \
  bash -c "! wine reg query 'HKLM\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO' /v PATH >/dev/null 2>&1"
focus "Info zu kwp"
keys alt+s
check "\"Systeminfo...\": the message box comes up" shot windows-systeminfo.png '^kwp$'
wineserver -k
wineserver -w

# --- an export from the keyboard alone -----------------------------------------------------
# Tab to "Export", Space, "Ja" to the question that the period went out before; when the run
# is over, Enter closes "Export läuft" (its OK has the keyboard) and the keyboard is back on
# "Export": the next Space starts another export instead
# of ending the program through "Beenden" without log-off. Esc closes the second one.
journals=$home/AppData/Local/KORVEX/kwp-import/journal
# completed N: N journals of runs that ended "abgeschlossen", within three minutes.
completed() {
  for _ in $(seq 360); do
    (($(grep -l 'Ende;Ergebnis;abgeschlossen' "$journals"/* 2>/dev/null | wc -l) >= $1)) && return 0
    sleep 0.5
  done
  return 1
}
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { for _ in $(seq 20); do visible "$1" || return 0; sleep 0.5; done; return 1; }
appears() { for _ in $(seq 40); do visible "$1" && return 0; sleep 0.5; done; return 1; }
runs=$(grep -l 'Ende;Ergebnis;abgeschlossen' "$journals"/* 2>/dev/null | wc -l)
windows_dates
wineserver -w
(cd "$data" && win "$programs/kwp-import.exe" --db payroll.sqlite 1 0 '' demo KWP0msm >"$work/keyboard.txt" 2>&1 &)
if appears "KORVEX KWP-Import"; then
  sleep 1.5
  focus "KORVEX KWP-Import"
  keys Tab Tab space
  # The demo period went out before: the question comes first, and "Ja" (Alt+J) sends it again.
  check "keyboard export: the question before a second export of the period" appears "Periode schon exportiert"
  keys alt+j
  check "keyboard export: Space on \"Export\" runs the export" completed $((runs + 1))
  sleep 1
  progress=$(xdotool search --onlyvisible --name '^Export' | tail -n 1)
  [[ -n $progress ]] && import -window "$progress" "$work/keyboard-progress.png" 2>/dev/null
  check "keyboard export: \"Export läuft\" stays open after the run" test -n "$progress"
  keys Return
  check "keyboard export: Enter closes \"Export läuft\"" gone '^Export'
  keys space
  appears "Periode schon exportiert" && keys alt+j
  check "keyboard export: the next Space starts another export, on \"Export\" again" completed $((runs + 2))
  check "keyboard export: the program is still there" visible "KORVEX KWP-Import"
  sleep 1
  keys Escape
  check "keyboard export: Esc closes \"Export läuft\"" gone '^Export'
  focus "KORVEX KWP-Import"
  keys alt+d b
  check "keyboard export: \"Datei\" > \"Beenden\" ends the program" gone "KORVEX KWP-Import"
else
  fail "keyboard export: the main window comes up" "$(tail -n 5 "$work/keyboard.txt")"
fi
wineserver -k
wineserver -w

# --- a clerk's own installation, without administrator rights ----------------------------
# Silently for the current user, with the site's query file, and a TLS server's profile and CA
# certificate from parameters; the log-on stored so far gone and no CA file in the INI:
# started from its own menu entry, the program finds the profile Bravenoor and asks for the
# password alone.
win reg delete 'HKCU\Software\VB and VBA Program Settings\MSM Login' /f >/dev/null 2>&1
windows_dates
mkdir -p "$drive/Verteilung"
cp demo/kwp1.sql "$drive/Verteilung/Abfrage-Zentrale.sql"
cp "$work/server-1/ca.pem" "$drive/Verteilung/ERP-Zentrale.pem"
printf '[Payroll]\r\nSqliteFile=C:/users/Jürgen Maier/Lohn Daten/payroll.sqlite\r\n' >"$drive/Verteilung/kwp-import.ini"
rm -f "$winini"
win "$installer" /S /CurrentUser '/QUERY=C:\Verteilung\Abfrage-Zentrale.sql' /HOST=127.0.0.1 \
  "/PORT=${ports[1]:-}" /TLS=1 '/CAFILE=C:\Verteilung\ERP-Zentrale.pem' '/INI=C:\Verteilung\kwp-import.ini'
wineserver -w
own_programs=$home/AppData/Local/Programs/KORVEX/KWP-Import
# Where the journals' folder is already, in its own letter case.
own_data=$(unix 'C:\users\Jürgen Maier\AppData\Local\KORVEX\KWP-Import')
own_menu=$home/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/KWP-Import.lnk
check "per-user install: the program in the user's programs folder" test -f "$own_programs/kwp-import.exe"
check "per-user install: the site's query file in the user's data folder" cmp -s demo/kwp1.sql "$own_data/kwp1.sql"
check "per-user install: the profile from its parameters" \
  grep -Pzq "PORTCACHE=${ports[1]:-}\\r\\n(.*\\r\\n)*TLS=1" "$own_data/profiles/Bravenoor.mco"
check "per-user install: the CA certificate beside the profile" cmp -s "$work/server-1/ca.pem" "$own_data/profiles/ca.pem"
# registered KEY: the registry has the key (read under the clerk's settings, which a plain wine
# would reset).
registered() { win reg query "$1" >/dev/null 2>&1; }
unregistered() { ! registered "$1"; }
own_uninstall='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KWP-Import'
check "per-user install: listed among the user's installed programs" registered "$own_uninstall"
if entry "$own_menu"; then ok "per-user start-menu entry: $entry_target in $entry_dir"
else fail "per-user start-menu entry names the program and the data folder" "${entry_target:-}" "${entry_dir:-}"; fi
check "per-user install: the site's settings file as the user's" cmp -s "$drive/Verteilung/kwp-import.ini" "$winini"
start_entry "$work/own-start.txt"
if work_shot own-login.png "KORVEX Benutzeranmeldung"; then
  focus "KORVEX Benutzeranmeldung"
  xdotool type --delay 80 demo
  keys Return
  check "per-user install: logs on at first start with the installer's profile" work_shot own-main.png "KORVEX KWP-Import"
else
  fail "per-user install: the login dialog comes up at first start" "$(tail -n 3 "$work/own-start.txt")"
fi
win reg query 'HKCU\Software\VB and VBA Program Settings\MSM Login\Login' >"$work/registry.txt" 2>&1
check "per-user install: the log-on names the profile Bravenoor" grep -Eq 'Server[[:space:]]+REG_SZ[[:space:]]+Bravenoor' "$work/registry.txt"
wineserver -k
wineserver -w
rm -f "$winini"
# By its Windows path, as "Apps & Features" starts it (Wine's Z: path names the folder otherwise).
win "${entry_target%\\*}\\Uninstall.exe" /S
sleep 2
wineserver -w
check "per-user uninstall removes that copy" test ! -e "$home/AppData/Local/Programs/KORVEX"
check "per-user uninstall removes its menu entry" test ! -e "$own_menu"
check "per-user uninstall removes its entry among the user's programs" unregistered "$own_uninstall"
check "per-user uninstall leaves the site's files" test -f "$own_data/profiles/Bravenoor.mco"
check "per-user uninstall leaves the installation for all users" test -f "$programs/kwp-import.exe" -a -f "$machine_menu"

# --- uninstall ----------------------------------------------------------------------------
win "$programs/Uninstall.exe" /S
sleep 2
wineserver -w
check "the uninstaller removes the program folder" test ! -e "$programs"
check "the uninstaller removes the KORVEX folder" test ! -e "$drive/Program Files/KORVEX"
check "the uninstaller removes the start-menu entry" test ! -e "$machine_menu"
check "the uninstaller leaves the site's files" test -f "$machine_data/kwp1.sql"
check "the uninstaller removes its entry in the list of installed programs" \
  bash -c "! wine reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KWP-Import' >/dev/null 2>&1"
check "the uninstaller removes the program's registry key" bash -c "! wine reg query 'HKLM\\Software\\KORVEX\\KWP-Import' >/dev/null 2>&1"

echo "$passed passed, $failures failed"
((failures == 0))
