#!/usr/bin/env bash
# Screenshots of a generated site for a person to look at: the main page, a nested page and the
# search page at 1280 and 390 pixels wide, light and dark.
# usage: screenshots.sh <site folder> <output folder>
set -euo pipefail
site=$(cd "$1" && pwd)
out=$2
mkdir -p "$out"
browser=$(command -v chromium-headless-shell || command -v chromium || true)
[[ -n "$browser" ]] || { echo "no headless Chromium installed"; exit 0; }
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
shoot() {  # name url width height scheme
  local scheme=()
  [[ $5 == dark ]] && scheme=(--blink-settings=preferredColorScheme=0)
  "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$profile" \
    --virtual-time-budget=3000 --window-size="$3,$4" "${scheme[@]}" --screenshot="$out/$1.png" "$2" >/dev/null 2>&1
  echo "$out/$1.png"
}
for width in 1280 390; do
  height=$([[ $width == 390 ]] && echo 844 || echo 860)
  for page in "${@:3}"; do
    shoot "$(basename "${page%%\?*}" .html)-$width" "file://$site/$page" "$width" "$height" light
  done
  shoot "index-dark-$width" "file://$site/index.html" "$width" "$height" dark
done
