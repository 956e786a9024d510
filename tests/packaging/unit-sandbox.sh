#!/usr/bin/env bash
# Runs the line service under its packaged systemd unit, confinement and all: boots a systemd
# of its own in fresh namespaces (mount, PID, network, IPC, cgroup) on an overlay of / whose
# writes vanish with it, installs both packages there, makes an ERP database in /srv/erp with
# before-image journaling, starts kwplsvc.service and drives it with the packaged kwpctl: a
# log-on, lines that write globals past a journal switch, the log in /var/log/kwplsvc; then
# stops it and checks that no process of the service is left and that the stop is no failure.
# Usage: unit-sandbox.sh PROGRAM.deb LINESERVICE.deb. Exit 77: this machine cannot (not root,
# no namespaces); otherwise 0 when the service works confined.
set -euo pipefail
program_deb=$(realpath "$1") service_deb=$(realpath "$2")
[[ $EUID == 0 && -x /lib/systemd/systemd ]] && command -v unshare nsenter >/dev/null || exit 77

work=$(mktemp -d /tmp/kwp-unit.XXXXXX)
boot=$(cat <<'BOOT'
set -euo pipefail
root=$WORK/root
mount -t tmpfs tmpfs "$WORK"
mkdir -p "$WORK/upper" "$WORK/work" "$root"
mount -t overlay overlay -o lowerdir=/,upperdir="$WORK/upper",workdir="$WORK/work" "$root"
# The machine's devices (nothing there makes or changes any), a /run and /tmp of its own,
# the kernel's file systems new.
mount --rbind /dev "$root/dev"
mount -t proc proc "$root/proc"
mount -t sysfs -o ro sysfs "$root/sys"
mount -t cgroup2 cgroup2 "$root/sys/fs/cgroup"
mount -t tmpfs tmpfs "$root/run"
mount -t tmpfs tmpfs "$root/tmp"
# Nothing that touches the machine's kernel settings or another's services starts there.
for u in systemd-sysctl.service systemd-modules-load.service systemd-tmpfiles-setup-dev.service \
         systemd-udevd.service systemd-timesyncd.service \
         cron.service postgresql.service logrotate.timer apt-daily.timer apt-daily-upgrade.timer \
         e2scrub_all.timer fstrim.timer man-db.timer dpkg-db-backup.timer; do
  ln -sf /dev/null "$root/etc/systemd/system/$u"
done
printf '[Unit]\nDescription=KWP unit sandbox\nRequires=basic.target\nAfter=basic.target\n' \
  >"$root/etc/systemd/system/kwp-sandbox.target"
cd "$root" && mkdir -p .old && pivot_root . .old && umount -l /.old
exec env -i container=kwp-sandbox /lib/systemd/systemd --system --unit=kwp-sandbox.target
BOOT
)
# A cgroup of its own (cgroup2), which becomes the root of the sandbox's cgroup namespace, so
# that what its systemd makes there goes with it.
cgroup=''
if mnt=$(findmnt -n -t cgroup2 -o TARGET | head -n1) && [[ -n $mnt ]]; then
  cgroup=$mnt$(sed -n 's/^0:://p' /proc/self/cgroup)/kwp-unit-sandbox-$$
  cgroup=${cgroup//\/\//\/}
  mkdir "$cgroup" || cgroup=''
fi
WORK=$work CGROUP=$cgroup bash -c '[[ -z $CGROUP ]] || echo $$ >"$CGROUP/cgroup.procs"
  exec unshare --mount --pid --net --uts --ipc --cgroup --fork --kill-child --propagation private \
    bash -c "$0"' "$boot" >"$work.log" 2>&1 &
starter=$!
cleanup() {
  kill -KILL "$starter" 2>/dev/null || true
  wait "$starter" 2>/dev/null || true
  if [[ -n $cgroup ]]; then
    for _ in $(seq 50); do find "$cgroup" -depth -type d -exec rmdir {} + 2>/dev/null && break; sleep 0.1; done
  fi
  rm -rf "$work" "$work.log"
}
trap cleanup EXIT

init=''
for _ in $(seq 100); do
  init=$(pgrep -P "$starter" -x systemd || true)
  [[ -n $init ]] && nsenter -t "$init" -a systemctl is-system-running 2>/dev/null | grep -qE 'running|degraded' && break
  sleep 0.2
done
[[ -n $init ]] || { echo "no systemd could boot here:"; cat "$work.log"; exit 77; }
inside() { nsenter -t "$init" -a "$@"; }

# The packages, a database as an ERP has it (journaled), a configuration from the example.
# They go in through the sandbox's root as this side sees it: its /tmp is a tmpfs of its own,
# and the packages may lie in this machine's /tmp.
cp "$program_deb" "$service_deb" "/proc/$init/root/root/"
inside bash -s <<'SETUP' || { echo "setup failed"; exit 1; }
set -euo pipefail
apt-get install -y -qq --no-install-recommends /root/*.deb >/dev/null 2>&1 || dpkg -i /root/*.deb >/dev/null
source /usr/share/kwp-lineservice/gtm-env.sh && gtm_use_dist
export gtmgbldir=/srv/erp/korvex.gld gtmroutines=$gtm_dist/libgtmutil.so
mkdir -p /srv/erp/r /etc/kwplsvc && cd /srv/erp
printf 'KWPSBX ; log-on check of the unit sandbox\nCHECK(c,b,p) S P0=$S(c=1&(b=0)&(p="demo"):"SBX`1`Sandbox`2026",1:"") Q\n' >r/KWPSBX.m
printf 'change -segment DEFAULT -file_name=/srv/erp/korvex.dat\nexit\n' | "$gtm_dist/mumps" -run GDE >/dev/null 2>&1
"$gtm_dist/mupip" create >/dev/null 2>&1
chown -R kwplsvc:kwplsvc /srv/erp && chmod 0660 korvex.dat
runuser -u kwplsvc -- env gtm_dist="$gtm_dist" gtmgbldir="$gtmgbldir" "$gtm_dist/mupip" set \
  -journal="enable,on,before,file=/srv/erp/korvex.mjl,autoswitchlimit=16384" -region DEFAULT >/dev/null 2>&1
sed -e 's/^\(tls\|allow\|listen\)/#&/' -e 's/^logoncheck=.*/logoncheck=CHECK^KWPSBX/' \
  -e "s|^routines=.*|routines=/var/lib/kwplsvc/o(/usr/share/kwp-lineservice/r /srv/erp/r) $gtm_dist/libgtmutil.so|" \
  /usr/share/doc/kwp-lineservice/kwplsvc.conf.example >/etc/kwplsvc/kwplsvc.conf
install -d -o kwplsvc -g kwplsvc /var/lib/kwplsvc/o
SETUP

failures=0
check() { local name=$1; shift; if "$@" >/dev/null 2>&1; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi; }
answer() { # LINE: what kwpctl exec prints for it
  inside env KWP_PROFILE_DIR=/root/profiles KWP_PASSWORD=demo kwpctl exec --profile SBX \
    --company 1 --branch 0 "$1" 2>/dev/null
}
inside mkdir -p /root/profiles
inside env KWP_PROFILE_DIR=/root/profiles kwpctl profile SBX --write --host 127.0.0.1 --port 9200 >/dev/null
inside systemctl start kwplsvc
check "the service starts under its unit" inside systemctl is-active kwplsvc
for _ in $(seq 50); do [[ $(answer 'S P0=1') == 1 ]] && break; sleep 0.2; done
check "a log-on and a line" test "$(answer 'S P0=6*7')" = 42
check "writes into the database past a journal switch" \
  test "$(answer 'F i=1:1:60000 S ^KWPSBX(i)=$J("",200)  S P0=$D(^KWPSBX(60000))')" = 1
check "a new journal file" inside sh -c 'ls /srv/erp/korvex.mjl_*'
check "its own log" inside grep -q "listening on port 9200" /var/log/kwplsvc/kwplsvc.log
answer 'O "/etc/kwpsbx":NEWVERSION C "/etc/kwpsbx"' >/dev/null || true
check "nothing written outside its folders" inside test ! -e /etc/kwpsbx
inside systemctl stop kwplsvc
check "a stop is no failure" test "$(inside systemctl is-failed kwplsvc)" = inactive
check "no process left" test -z "$(inside pgrep -u kwplsvc)"
if ((failures)); then inside journalctl -u kwplsvc --no-pager -n 20 -q || true; fi
exit $((failures > 0))
