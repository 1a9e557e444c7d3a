#!/usr/bin/env python3
"""Writes tables.zvf: two tables in the text form, their data lines encoded here byte by byte from the
stored layout of a table (the "TPF0" component stream of "TZVTableSW" with its "C" cells list of "TD"
objects, each cell's content a sized ZVF sub-document), not by the program's writer.

The first table is 3 x 3 with a cell merged over two rows and two columns, a hint with quotes, a
coloured cell, an empty cell without data, a cell holding a nested 1 x 2 table, and the row list
"RowKeepTogether". The second is stored without pictures (flag "2") and names a background file, so
reading asks for the table's and each cell's background. Run make_binary_twins.py afterwards."""
import pathlib
import struct

CRLF = b"\r\n"


def short(s):
    b = s.encode("utf-8")
    return bytes([len(b)]) + b


def integer(v):
    if -128 <= v <= 127:
        return b"\x02" + struct.pack("<b", v)
    if -32768 <= v <= 32767:
        return b"\x03" + struct.pack("<h", v)
    return b"\x04" + struct.pack("<i", v)


def ident(s):
    return b"\x07" + short(s)


def string(s):
    if all(ord(c) < 128 for c in s):
        return b"\x06" + short(s)
    units = s.encode("utf-16-le")
    return b"\x12" + struct.pack("<I", len(units) // 2) + units


def binary(b):
    return b"\x0a" + struct.pack("<I", len(b)) + b


def boolean(v):
    return b"\x09" if v else b"\x08"


def prop(name, value):
    return short(name) + value


def utf16hex(s):
    return s.encode("utf-16-le").hex().upper().encode()


def text_record(s, para=0):
    # Text style 0, one line, paragraph style 0 (para 1 continues the paragraph), Unicode, hex UTF-16.
    return b"0 1 %d 8 3 0" % para + CRLF + utf16hex(s) + CRLF


def sub_document(body):
    """A cell's content: ZVF of the version record and the body, with its 4-byte length in front."""
    zvf = b"-8 1 3 2" + CRLF + body
    return struct.pack("<I", len(zvf)) + zvf


def cell(col_span, row_span, props=b"", content=None):
    out = integer(col_span) + integer(row_span) + short("TD") + short("") + props
    if content is not None:
        out += prop("c.Data", binary(sub_document(content)))
    return out + b"\x00\x00"


def table_stream(table_props, rows, cols, cells, row_lists=b""):
    out = b"TPF0" + short("TZVTableSW") + short("") + table_props
    out += short("C") + integer(rows) + integer(cols) + b"\x01" + b"".join(cells) + b"\x00"
    return out + row_lists + b"\x00\x00"


def table_record(name, stream, pictures_flag, extras=()):
    lines = [name.encode()] + [e.encode() for e in extras] + [pictures_flag, stream.hex().upper().encode()]
    return b"-60 %d 0 0 0 0 " % len(lines) + CRLF + CRLF.join(lines) + CRLF


def main():
    inner = table_stream(
        prop("T.BorderWidth", integer(1)),
        1,
        2,
        [cell(1, 1, content=text_record("in 1")), cell(1, 1, content=text_record("in 2"))],
    )
    nested_cell = text_record("outer") + table_record("inner", inner, b"1") + text_record("below")
    grid = table_stream(
        prop("T.BorderWidth", integer(2)) + prop("T.CellBorderWidth", integer(1)) + prop("T.Color", ident("clInfoBk")),
        3,
        3,
        [
            cell(2, 2, prop("c.Hint", string('say "hi"')) + prop("c.VAlign", ident("zvcMiddle")),
                 text_record("merged") + text_record("second line")),
            cell(1, 1, prop("c.Color", ident("clYellow")), text_record("r0c2")),
            cell(1, 1, prop("c.BestWidth", integer(300)), text_record("r1c2 \u00e9")),
            cell(1, 1, content=text_record("r2c0")),
            cell(1, 1),
            cell(1, 1, content=nested_cell),
        ],
        prop("RowKeepTogether", b"\x01" + boolean(False) + boolean(True) + boolean(False) + b"\x00"),
    )
    bare = table_stream(
        b"",
        1,
        2,
        [
            cell(1, 1, prop("c.BackgroundImageFileName", string("bg.png")), text_record("left")),
            cell(1, 1, content=text_record("right")),
        ],
    )
    out = b"-8 1 3 2" + CRLF + b"-9 1 0 0 0 0 13" + CRLF + b"96" + CRLF
    out += text_record("Before")
    out += table_record("grid", grid, b"1", ["hint=a grid"])
    out += text_record("Between")
    out += table_record("bare", bare, b"2")
    out += text_record("After")
    (pathlib.Path(__file__).parent / "tables.zvf").write_bytes(out)


if __name__ == "__main__":
    main()
