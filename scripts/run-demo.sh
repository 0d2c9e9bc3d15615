#!/usr/bin/env bash
# Installs what is needed, builds, starts the simulated load on a pseudo-terminal and the
# program configured to talk to it. Closing the program stops the simulated load.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh taurex taurex-loadsim

port_link="$PWD/build/taurex-demo-port"
build/taurex-loadsim --link "$port_link" >build/loadsim.log 2>&1 &
sim_pid=$!
cleanup() { kill "$sim_pid" 2>/dev/null || true; }
trap cleanup EXIT
trap 'exit 130' INT TERM
for _ in $(seq 50); do [ -e "$port_link" ] && break; sleep 0.1; done

# The program keeps its settings beside the executable; point it at the simulated port.
ini="build/syscfg.ini"
if [ -f "$ini" ] && grep -qi '^CommPort=' "$ini"; then
  sed -i "s|^[Cc][Oo][Mm][Mm][Pp][Oo][Rr][Tt]=.*|CommPort=$port_link|" "$ini"
else
  printf '[SystemPara]\r\nCommPort=%s\r\n' "$port_link" >>"$ini"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running under Xvfb (set DISPLAY to use your desktop)."
  xvfb-run -a -s "-screen 0 1600x1000x24" build/taurex
  exit $?
fi
build/taurex
