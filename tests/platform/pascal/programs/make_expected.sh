#!/bin/sh
# Writes NAME.out beside each NAME.pas from the reference compiler: fpc in Delphi mode, with
# prelude.inc (printf, printfln and the units) before the program. Run by hand when a program
# is added or changed; the test itself needs no fpc.
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for src in ${1:-*.pas}; do
  name=${src%.pas}
  cat prelude.inc "$src" > "$tmp/$name.pas"
  fpc -Mdelphi -v0 -o"$tmp/$name" "$tmp/$name.pas" > "$tmp/log" || { cat "$tmp/log"; exit 1; }
  "$tmp/$name" > "$name.out"
done
