#!/usr/bin/env bash
# Installs the Debian packages the project needs. Idempotent: does nothing when all are present.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev lld ccache
  # Qt 6.4 and the QML modules the screens use
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-tools-dev
  qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtqml-models qml6-module-qtquick-shapes qml6-module-qttest qml6-module-qtquick-dialogs
  qml6-module-qt5compat-graphicaleffects qt6-5compat-dev
  # lesson players: PDF, and the video stream resolver
  qt6-pdf-dev qml6-module-qtquick-pdf yt-dlp
  # the video player (libmpv) and the test media it plays (made by ffmpeg at test time)
  libmpv-dev ffmpeg
  # the embedded web view of the payment pages and the live meetings
  qt6-webengine-dev qml6-module-qtwebengine
  # the address launcher's question "which program opens this scheme" (xdg-mime), and opening it (xdg-open)
  xdg-utils
  # libraries
  qcoro-qt6-dev nlohmann-json3-dev libsimdjson-dev libcpp-httplib-dev qtkeychain-qt6-dev
  libsqlite3-dev libssl-dev zlib1g-dev libquazip1-qt6-dev
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps dbus dbus-x11 gnome-keyring libsecret-tools socat
  # a window manager and its remote control, for the journeys that minimise and restore the window
  openbox xdotool
  # a desktop notification server (org.freedesktop.Notifications) and its remote control, for the class reminder
  dunst
  # fonts with Arabic and Latin glyphs
  fonts-noto-core fonts-dejavu-core fontconfig
  # rendering the artwork sources (app/assets/src/render.sh)
  librsvg2-bin imagemagick optipng
  # the Windows program: cross compiler (posix threads), the Windows runtime its tests run under, their driver
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 python3
  # the Debian packages (cpack: dpkg-shlibdeps, file) and checking them (menu entry, metainfo, window class)
  dpkg-dev file desktop-file-utils appstream x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
