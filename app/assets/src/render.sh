#!/usr/bin/env bash
# Renders the artwork sources in this folder into ../images/.
# Needs rsvg-convert (librsvg2-bin), ImageMagick and optipng, plus the Noto fonts (fonts-noto-core) for the
# wordmarks. The rendered files are kept in the tree, so building the app needs none of these.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="$here/../images"
mkdir -p "$out"

for tool in rsvg-convert optipng; do
  command -v "$tool" >/dev/null || { echo "render.sh: $tool is missing (scripts/setup-deps.sh installs it)" >&2; exit 1; }
done
im=""
if command -v magick >/dev/null; then im="magick"; elif [ -x /usr/bin/convert ]; then im="/usr/bin/convert"; else im="convert"; fi

# name  width  height
pngs=(
  "logo 480 180"
  "Splash 1920 1080"
  "fcimg 640 360"
  "fcimg_class 1280 720"
  "person_placeholder 256 256"
  "signin_img 280 280"
  "quiz 320 320"
  "quiz_correct 100 100"
  "quiz_wrong 100 100"
)

for row in "${pngs[@]}"; do
  read -r name w h <<<"$row"
  rsvg-convert -w "$w" -h "$h" "$here/$name.svg" -o "$out/$name.png"
  optipng -quiet -o5 -strip all "$out/$name.png"
  echo "images/$name.png"
done

# The application icon: the window's own (images/app_icon.png) and the desktop theme's sizes
# (icons/hicolor/<n>x<n>/apps/com.vellora.Vellora.png, plus the scalable source).
rsvg-convert -w 256 -h 256 "$here/app_icon.svg" -o "$out/app_icon.png"
optipng -quiet -o5 -strip all "$out/app_icon.png"
echo "images/app_icon.png"
icons="$here/../icons/hicolor"
for n in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "$icons/${n}x${n}/apps"
  rsvg-convert -w "$n" -h "$n" "$here/app_icon.svg" -o "$icons/${n}x${n}/apps/com.vellora.Vellora.png"
  optipng -quiet -o5 -strip all "$icons/${n}x${n}/apps/com.vellora.Vellora.png"
  echo "icons/hicolor/${n}x${n}/apps/com.vellora.Vellora.png"
done
mkdir -p "$icons/scalable/apps"
cp "$here/app_icon.svg" "$icons/scalable/apps/com.vellora.Vellora.svg"

# The default avatar is a JPEG (it has no transparent parts).
tmp="$(mktemp --suffix=.png)"
trap 'rm -f "$tmp"' EXIT
rsvg-convert -w 256 -h 256 -b "#FFFFFF" "$here/profile.svg" -o "$tmp"
"$im" "$tmp" -strip -sampling-factor 4:2:0 -interlace none -quality 90 "jpeg:$out/profile.jpg"
echo "images/profile.jpg"
