#!/usr/bin/env bash
# Renders app_icon.svg into app_icon.ico (16 to 256 pixels). The .ico is kept in the tree, so building
# needs none of these tools: rsvg-convert (librsvg2-bin) and ImageMagick.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
sizes=(16 24 32 48 64 128 256)
for s in "${sizes[@]}"; do rsvg-convert -w "$s" -h "$s" "$here/app_icon.svg" -o "$tmp/$s.png"; done
files=()
for s in "${sizes[@]}"; do files+=("$tmp/$s.png"); done
convert "${files[@]}" "$here/app_icon.ico"
