#!/usr/bin/env bash
# Runs a command inside a private desktop session: a D-Bus session bus with an unlocked gnome-keyring
# (the credential store), and an X server (Xvfb) unless a display is already there and VELLORA_XVFB != 1.
# Usage: scripts/session.sh COMMAND [ARG ...]
set -euo pipefail

if [ -z "${VELLORA_IN_SESSION:-}" ]; then
  export VELLORA_IN_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

runtime=$(mktemp -d /tmp/vellora-runtime.XXXXXX)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "${keyring_pid:-}" ] && kill "$keyring_pid" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT

# The credential store: a fresh, unlocked login keyring for this session only.
mkdir -p "$runtime/data"
export XDG_DATA_HOME="${XDG_DATA_HOME:-$runtime/data}"
# (--unlock creates the login keyring; it needs a non-empty password. The daemon leaves with the bus.)
eval "$(printf 'vellora-session' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true

if [ -z "${DISPLAY:-}" ] || [ "${VELLORA_XVFB:-}" = 1 ]; then
  exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null & echo "pid $!")
  read -r _ xvfb_pid <&3
  read -r display <&3 || true
  # -displayfd writes the display number once the server is ready.
  for _ in $(seq 50); do [ -n "${display:-}" ] && break; sleep 0.1; read -r display <&3 || true; done
  export DISPLAY=":$display"
fi

"$@"
