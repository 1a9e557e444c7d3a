#!/usr/bin/env bash
# Start-up: vlx6 running an empty script without a project against the system's Python starting
# and doing nothing, interleaved, 21 rounds after one untimed round each.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
vlx6=${VLX_BIN_DIR:-$here/../../build/bench/bin}/vlx6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home  # the user's settings play no part
mkdir -p "$HOME"
python3 "$here/../ratios.py" interleave --rounds 21 --warmup 1 start-up \
  :: ours "$work" "$vlx6" --silent script "--execute=begin end." \
  :: python3 "$work" /usr/bin/python3 -c pass
