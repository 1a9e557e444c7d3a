#!/usr/bin/env python3
"""Writes the binary twin "name.bin.zvf" of every text-form fixture "name.zvf" in this folder.

The twin holds the same records in the binary form: text runs coded as hexadecimal UTF-16 (ReadType
3) become raw UTF-16 lines ended by U+2029 (ReadType 0), and records whose last line is binary data
as hexadecimal text (pictures, hot pictures and controls with bodies, document-level records of
styles, templates, layout, extra documents and objects, backgrounds, notes) get ReadType 2 with
that line as a sized block; a note's own document is converted the same way. Streams without a version record (1.0) are left as they are."""
import pathlib
import struct

BINARY_ITEMS = {-3, -10, -5, -203, -204, -206, -207}
NOTES = {-203, -204, -206, -207}
BINARY_DOC_KINDS = {1, 2, 3, 4, 8, 10, 12}


def lines_of(data):
    return data.split(b"\r\n")


def fields_of(header):
    """The space-separated fields of a header line; a quoted field (inner quotes doubled) is one."""
    fields, i = [], 0
    while i < len(header):
        j = i
        if header[i:i + 1] == b'"':
            j += 1
            while j < len(header):
                if header[j:j + 1] == b'"':
                    if header[j + 1:j + 2] == b'"':
                        j += 2
                        continue
                    j += 1
                    break
                j += 1
        while j < len(header) and header[j:j + 1] != b" ":
            j += 1
        fields.append(header[i:j])
        i = j + 1
    return fields


def convert(data):
    lines = lines_of(data)
    if lines and lines[-1] == b"":
        lines.pop()
    out = bytearray()
    i = 0
    while i < len(lines):
        header = lines[i]
        fields = fields_of(header)
        kind = int(fields[0]) if fields[0].lstrip(b"-").isdigit() else 0
        count = 0 if kind == -8 else int(fields[1])
        data_lines = lines[i + 1 : i + 1 + count]
        i += 1 + count
        if kind == -8:
            out += header + b"\r\n"
            continue
        if kind >= 0 or fields[0].startswith(b'"'):
            if len(fields) > 4 and fields[4] == b"3":
                fields[4] = b"0"
                out += b" ".join(fields) + b"\r\n"
                for line in data_lines:
                    out += bytes.fromhex(line.decode()) + b"\x29\x20"
                continue
        elif (kind in BINARY_ITEMS and fields[4] == b"0") or (kind == -9 and int(fields[-1]) in BINARY_DOC_KINDS) or (
            kind == -7 and count == 2
        ):
            fields[4] = b"2"
            out += b" ".join(fields) + b"\r\n"
            for line in data_lines[:-1]:
                out += line + b"\r\n"
            block = bytes.fromhex(data_lines[-1].decode())
            if kind in NOTES:
                block = convert(block)
            out += struct.pack("<I", len(block)) + block
            continue
        out += header + b"\r\n"
        for line in data_lines:
            out += line + b"\r\n"
    return bytes(out)


def main():
    folder = pathlib.Path(__file__).parent
    for path in sorted(folder.glob("*.zvf")):
        if ".bin." in path.name:
            continue
        data = path.read_bytes()
        if not data.startswith(b"-8 "):
            continue
        path.with_name(path.stem + ".bin.zvf").write_bytes(convert(data))


if __name__ == "__main__":
    main()
