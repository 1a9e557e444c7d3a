#!/bin/sh
# Remakes the acceptance files from source.html: libreoffice.rtf by LibreOffice, pandoc.rtf by
# pandoc. CI reads the committed files and needs neither tool.
set -eu
cd "$(dirname "$0")"
python3 - <<'PY'
import struct, zlib
w, h = 7, 5
raw = b''.join(b'\x00' + bytes([200, 30, 30]) * w for _ in range(h))
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) \
    + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
open('pic.png', 'wb').write(png)
PY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
soffice --headless --norestore "-env:UserInstallation=file://$work/profile" --infilter="HTML (StarWriter)" \
  --convert-to "rtf:Rich Text Format" --outdir "$work" source.html >/dev/null 2>&1
mv "$work/source.rtf" libreoffice.rtf
pandoc -s -f html -t rtf source.html -o pandoc.rtf
