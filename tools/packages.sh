# Sourced by the scripts in tools/: install_missing PACKAGE... installs with apt-get those of
# the Debian packages named that are not installed yet (as root; otherwise it names them and
# fails).
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "These packages are missing and installing them needs root: ${missing[*]}" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
}

# What building the programs needs (the release build: no tests).
build_packages=(g++ cmake make pkg-config libncurses-dev libvterm-dev libgensio-dev libwrap0-dev
                scdoc)
