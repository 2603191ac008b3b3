#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: installs nothing when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev qt6-svg-dev
  qtkeychain-qt6-dev
  libssl-dev libcurl4-openssl-dev
  libasound2-dev
  libg15daemon-client-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang-14 libclang-rt-14-dev lld-14 llvm-14
  fonts-dejavu-core fonts-liberation2
  xvfb xauth openbox x11-utils
  dante-server microsocks
  dbus
  python3-aiosmtpd openssl
  locales
)

find_missing() {
  missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
}

# The README's commands may run at once (scripts/run.sh while scripts/test.sh installs): they
# install one after the other, and the second looks again at what is missing once the first is
# done. Any other apt or dpkg at work is waited for too (its frontend lock).
INSTALL_LOCK="${KH_DEPS_LOCK:-/tmp/kavel-install-deps.lock}"
locked=0
take_install_lock() {
  [ "$locked" = 1 ] && return
  { exec 9>>"$INSTALL_LOCK"; } 2>/dev/null || exec 9<"$INSTALL_LOCK"
  flock 9
  locked=1
}
APT_WAIT=(-o DPkg::Lock::Timeout=3600)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
find_missing
if [ ${#missing[@]} -gt 0 ]; then
  take_install_lock
  find_missing
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get "${APT_WAIT[@]}" update -qq
  $SUDO apt-get "${APT_WAIT[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi
# dante-server's package starts a daemon with its default config when it is installed; the
# tests start their own on free ports. Only a daemon this run installed is stopped; a SOCKS
# service the user already runs is left alone unless KH_STOP_SYSTEM_DANTED=1 asks otherwise.
stop_danted=0
for p in "${missing[@]}"; do [ "$p" = dante-server ] && stop_danted=1; done
[ "${KH_STOP_SYSTEM_DANTED:-0}" = 1 ] && stop_danted=1
if [ "$stop_danted" = 1 ]; then
  if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now danted >/dev/null 2>&1 || true; fi
  if [ -f /run/danted.pid ]; then $SUDO kill "$(cat /run/danted.pid)" >/dev/null 2>&1 || true; fi
fi
# The interface tests also run under comma-decimal locales (German, Russian): generate them once.
NEEDED_LOCALES=(de_DE.UTF-8 ru_RU.UTF-8)
missing_locales() {
  for l in "${NEEDED_LOCALES[@]}"; do
    locale -a 2>/dev/null | grep -qix "${l%%.*}.utf8" || return 0
  done
  return 1
}
if missing_locales; then
  take_install_lock
  generate=0
  for l in "${NEEDED_LOCALES[@]}"; do
    if ! locale -a 2>/dev/null | grep -qix "${l%%.*}.utf8"; then
      generate=1
      grep -qx "$l UTF-8" /etc/locale.gen 2>/dev/null || echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
  done
  if [ "$generate" = 1 ]; then $SUDO locale-gen --keep-existing >/dev/null; fi
fi
