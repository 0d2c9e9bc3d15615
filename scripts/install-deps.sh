#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the program needs.
# Idempotent and quick when everything is present; needs root (or sudo).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-sqlite
  # The shared result server: Qt SQL's PostgreSQL driver; the server programs for the
  # tests' private clusters (initdb, pg_ctl); libpq's headers for the uploader's bounds.
  libqt6sql6-psql postgresql libpq-dev
  # The encrypted-connection test makes its certificates with openssl.
  openssl
  qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools libgl-dev
  libqcustomplot-dev libxlsxwriter-dev libzip-dev
  libgtest-dev
  # The remote-control tests and the example script drive the program with PyVISA.
  python3-pyvisa python3-pyvisa-py
  fonts-wqy-microhei
  mbpoll xvfb xauth
  # Result export and report tests read the files back with LibreOffice and pdftotext.
  libreoffice-calc-nogui libreoffice-writer-nogui poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
