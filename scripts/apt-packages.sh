# Sourced by the setup scripts: install_missing PACKAGE... installs, as root on Debian 12, those
# of the named packages that are not installed yet.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # Another set-up may be installing at the same time: wait for its lock instead of failing.
    local wait=(-o DPkg::Lock::Timeout=900)
    apt-get "${wait[@]}" update -qq
    apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "All packages present."
  fi
}
