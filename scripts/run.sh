#!/usr/bin/env bash
# Builds what is out of date, starts lms-devserver on a free loopback port with its seeded data, and starts
# the client against it. Closing the window stops both. Extra arguments go to the client.
# Without a display, run it as:  VELLORA_XVFB=1 ./run  (then take screenshots, see the README).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target vellora_mobile lms-devserver

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${VELLORA_XVFB:-}" != 1 ]; then
  echo "No display found: starting a virtual one (Xvfb)." >&2
  export VELLORA_XVFB=1
fi
if [ "${VELLORA_XVFB:-}" = 1 ] && [ -z "${VELLORA_IN_SESSION:-}" ]; then
  exec ./scripts/session.sh "$0" "$@"
fi

data="${VELLORA_DEVSERVER_DATA:-$PWD/build/devserver-data}"
mkdir -p "$data"
coproc DEVSERVER { exec build/bin/lms-devserver --port 0 --data-dir "$data" ${VELLORA_DEVSERVER_ARGS:-}; }
devserver_pid=$DEVSERVER_PID
trap 'kill "$devserver_pid" 2>/dev/null || true' EXIT
read -r line <&"${DEVSERVER[0]}"
origin="${line##* }"
echo "Demo LMS server at $origin" >&2

# The demo server also runs stand-ins for the payment providers, and writes their settings for this run
# (addresses and test keys made afresh) next to its data.
export VELLORA_PAYMENT_SETTINGS="$data/payment-settings.json"
# The payment pages' web engine refuses to run its sandbox as root (a container): only then without it.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

# Video lessons: unless another resolver is named, a stand-in for yt-dlp whose streams are the demo
# server's stand-in video host (video hosts cannot be reached from a demo).
if [ -z "${VELLORA_VIDEO_RESOLVER:-}" ]; then
  export VELLORA_VIDEO_RESOLVER="$PWD/tests/fakes/fake-yt-dlp"
  export VELLORA_FAKE_DEFAULT_MANIFEST="$PWD/tests/data/manifests/six-heights.json"
  export VELLORA_FAKE_MEDIA_ORIGIN="$origin/video-host"
fi

# Live classes: Zoom's web client and the Jitsi server are the real services (the client's defaults, or the
# deployment settings). VELLORA_MEETING_STANDINS=1 points both at the demo server's stand-ins instead, for a
# demo without the Internet. BigBlueButton's join addresses come from the demo server, so they are its stand-in.
if [ "${VELLORA_MEETING_STANDINS:-}" = 1 ]; then
  { read -r zoom_web_host; read -r jitsi_server; } < <(python3 - "$origin" "$data/admin-secret" <<'PY'
import json, sys, urllib.request
origin, secret_file = sys.argv[1], sys.argv[2]
request = urllib.request.Request(origin + "/__admin/meeting-services",
                                 headers={"X-Admin-Secret": open(secret_file).read().strip()})
services = json.load(urllib.request.urlopen(request, timeout=10))
print(services["zoom_web_host"]); print(services["jitsi_server"])
PY
)
  export VELLORA_ZOOM_WEB_HOST="$zoom_web_host" VELLORA_JITSI_SERVER="$jitsi_server"
  echo "Meeting stand-ins at $zoom_web_host" >&2
fi

VELLORA_SERVER_ORIGIN="$origin" build/bin/vellora_mobile "$@"
