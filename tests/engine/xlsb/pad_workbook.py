#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Pads a real workbook with formatting beyond its content, as a bloated one looks.

    pad_workbook.py IN OUT --rows N --columns C [--sheet K] [--keep-index] [--table REF]

Sheet K (1-based, default 1) gets every row from below its last row down to row
N formatted, with a styled blank cell in its first and last formatted column,
and columns 1..C formatted; its dimension is set as the spreadsheet application
would set it. IN and OUT are both .xlsb or both .xlsx (the .xlsx form lets a
benchmark compare the two formats on the same workbook). Every other part is
copied as it is; a binary sheet's index part is dropped with its relationship
and content type, as it would name offsets that moved (--keep-index keeps it,
stale, for tests of what the engine does with one). --table adds a table on
REF (first row, last row, first column, last column, 1-based: "1,3,1,2") of a
binary sheet whose name is the null string and whose display name is "Table1",
as the application writes a table it names by its display name alone.
"""
import argparse
import re
import struct
import zipfile

ROW_HEIGHT = 300  # twips: the default 15 pt


def records(data):
    i = 0
    while i < len(data):
        start = i
        rtype = data[i]
        i += 1
        if rtype & 0x80:
            rtype = (rtype & 0x7F) | ((data[i] & 0x7F) << 7)
            i += 1
        size = 0
        for k in range(4):
            byte = data[i]
            i += 1
            size |= (byte & 0x7F) << (7 * k)
            if not byte & 0x80:
                break
        yield rtype, data[i:i + size], data[start:i + size]
        i += size


def record(rtype, payload):
    head = bytes([rtype]) if rtype < 0x80 else bytes([0x80 | (rtype & 0x7F), rtype >> 7])
    size = len(payload)
    while True:
        low = size & 0x7F
        size >>= 7
        head += bytes([low | 0x80 if size else low])
        if not size:
            break
    return head + payload


def wide(data, at):
    n = struct.unpack_from("<I", data, at)[0]
    return data[at + 4:at + 4 + 2 * n].decode("utf-16-le"), at + 4 + 2 * n


def bundle_id(data):
    """The relationship id of a sheet entry: after the visibility and tab id,
    or four bytes later in files of the application's first binary version."""
    for at in (8, 12):
        try:
            rid, end = wide(data, at)
            _, end = wide(data, end)
            if end == len(data):
                return rid
        except (struct.error, UnicodeDecodeError):
            pass
    return wide(data, 8)[0]


def sheet_part(z, index, binary):
    rels = z.read("xl/_rels/workbook.%s.rels" % ("bin" if binary else "xml")).decode()
    targets = dict(re.findall(r'<Relationship [^>]*?Id="([^"]+)"[^>]*?Target="([^"]+)"', rels))
    targets.update({i: t for t, i in re.findall(
        r'<Relationship [^>]*?Target="([^"]+)"[^>]*?Id="([^"]+)"', rels)})
    if binary:
        ids = []
        for rtype, data, _ in records(z.read("xl/workbook.bin")):
            if rtype == 156:
                ids.append(bundle_id(data))
    else:
        ids = re.findall(r'<sheet [^>]*?r:id="([^"]+)"', z.read("xl/workbook.xml").decode())
    target = targets[ids[index - 1]]
    return target.lstrip("/") if target.startswith("/") else "xl/" + target


def pad_binary(data, rows, columns, style):
    out, last_row, last_col = [], -1, 0
    for rtype, payload, raw in records(data):
        if rtype == 0:
            last_row = struct.unpack_from("<I", payload)[0]
        elif rtype in (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 62):
            last_col = max(last_col, struct.unpack_from("<I", payload)[0])
    top = max(columns, last_col + 1) - 1
    colinfo = record(390, b"") + record(60, struct.pack("<IIIIH", 0, columns - 1, 3252, style, 2)) \
        + record(391, b"")
    span = struct.pack("<III", 1, 0, columns - 1)
    skipping = False
    for rtype, payload, raw in records(data):
        if rtype == 148:
            out.append(record(148, struct.pack("<IIII", 0, rows - 1, 0, top)))
        elif rtype == 390:
            skipping = True
        elif rtype == 391:
            skipping = False
        elif skipping:
            continue
        elif rtype == 145:
            out.append(colinfo + raw)
        elif rtype == 146:
            blank = struct.pack("<I", style)
            tail = record(1, struct.pack("<I", 0) + blank) + record(1, struct.pack("<I", columns - 1)
                                                                    + blank)
            for r in range(last_row + 1, rows):
                out.append(record(0, struct.pack("<IIHBBB", r, style, ROW_HEIGHT, 0, 0x40, 0) + span))
                out.append(tail)
            out.append(raw)
        else:
            out.append(raw)
    return b"".join(out)


def pad_xml(text, rows, columns, style):
    last_row = max([int(r) for r in re.findall(r'<row [^>]*?r="(\d+)"', text)] or [0])
    last = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[columns - 1] if columns <= 26 else "Z"
    cols = (f'<cols><col min="1" max="{columns}" width="12.7109375" style="{style}" '
            f'customWidth="1"/></cols>')
    text = re.sub(r"<cols>.*?</cols>", "", text, flags=re.S)
    text = re.sub(r'<dimension ref="[^"]*"/>', f'<dimension ref="A1:{last}{rows}"/>', text)
    text = text.replace("<sheetData/>", "<sheetData></sheetData>")
    text = re.sub(r"<sheetData", cols + "<sheetData", text, count=1)
    padding = "".join(
        f'<row r="{r}" spans="1:{columns}" s="{style}" customFormat="1">'
        f'<c r="A{r}" s="{style}"/><c r="{last}{r}" s="{style}"/></row>'
        for r in range(last_row + 1, rows + 1))
    return text.replace("</sheetData>", padding + "</sheetData>", 1)


def wide_string(text):
    return struct.pack("<I", len(text)) + text.encode("utf-16-le")


NULL_STRING = struct.pack("<I", 0xFFFFFFFF)


def table_part(first_row, last_row, first_col, last_col):
    """BrtBeginList with a null stName, its columns and BrtEndList."""
    columns = last_col - first_col + 1
    begin = struct.pack("<IIII", first_row - 1, last_row - 1, first_col - 1, last_col - 1)
    begin += struct.pack("<IIIII", 0, 1, 1, 0, 0)  # type, id, header row, no totals, flags
    begin += b"\xff" * 24 + struct.pack("<I", 0)  # no differential formats, no connection
    begin += NULL_STRING + wide_string("Table1") + NULL_STRING * 4
    out = record(343, begin) + record(345, struct.pack("<I", columns))
    for i in range(columns):
        col = struct.pack("<II", i + 1, 0) + b"\xff" * 12 + struct.pack("<I", 0)
        col += NULL_STRING + wide_string("Column%d" % (i + 1)) + NULL_STRING * 4
        out += record(347, col) + record(348, b"")
    return out + record(346, b"") + record(344, b"")


def add_table(z, part, sheet, ref, replaced):
    """The table part, its relationship, content type and the sheet's list part."""
    folder, name = part.rsplit("/", 1)
    rels_name = folder + "/_rels/" + name + ".rels"
    rels = replaced.get(rels_name) or (z.read(rels_name) if rels_name in z.namelist() else
                                      b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
                                      b'<Relationships xmlns="http://schemas.openxmlformats.org/'
                                      b'package/2006/relationships"></Relationships>')
    rel = (b'<Relationship Id="rIdTable1" Type="http://schemas.openxmlformats.org/'
           b'officeDocument/2006/relationships/table" Target="../tables/table1.bin"/>')
    replaced[rels_name] = rels.replace(b"</Relationships>", rel + b"</Relationships>")
    types = replaced.get("[Content_Types].xml") or z.read("[Content_Types].xml")
    override = (b'<Override PartName="/xl/tables/table1.bin" '
                b'ContentType="application/vnd.ms-excel.table"/>')
    replaced["[Content_Types].xml"] = types.replace(b"</Types>", override + b"</Types>")
    parts = record(660, struct.pack("<I", 1)) + record(661, wide_string("rIdTable1")) \
        + record(662, b"")
    end = sheet.rfind(record(130, b""))
    return sheet[:end] + parts + sheet[end:], table_part(*ref)


def drop_index(z, part):
    """The sheet's binary index part, its relationship and content type entry."""
    rels_name = part.rsplit("/", 1)[0] + "/_rels/" + part.rsplit("/", 1)[1] + ".rels"
    if rels_name not in z.namelist():
        return None, {}
    rels = z.read(rels_name).decode()
    found = re.search(r'<Relationship [^>]*?xlBinaryIndex"[^>]*?/>', rels) or re.search(
        r'<Relationship [^>]*?Target="([^"]*binaryIndex[^"]*)"[^>]*?/>', rels)
    if not found:
        return None, {}
    target = re.search(r'Target="([^"]+)"', found.group(0)).group(1)
    index = part.rsplit("/", 1)[0] + "/" + target
    types = z.read("[Content_Types].xml").decode()
    types = re.sub(r'<Override PartName="/%s"[^>]*/>' % re.escape(index), "", types)
    return index, {rels_name: rels.replace(found.group(0), "").encode(),
                   "[Content_Types].xml": types.encode()}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("input")
    ap.add_argument("output")
    ap.add_argument("--rows", type=int, required=True)
    ap.add_argument("--columns", type=int, required=True)
    ap.add_argument("--sheet", type=int, default=1)
    ap.add_argument("--keep-index", action="store_true")
    ap.add_argument("--table")
    args = ap.parse_args()
    binary = args.input.endswith(".xlsb")
    with zipfile.ZipFile(args.input) as z:
        part = sheet_part(z, args.sheet, binary)
        style = 1
        replaced, dropped = {}, None
        if binary:
            replaced[part] = pad_binary(z.read(part), args.rows, args.columns, style)
            if not args.keep_index:
                dropped, more = drop_index(z, part)
                replaced.update(more)
            if args.table:
                ref = [int(n) for n in args.table.split(",")]
                replaced[part], table = add_table(z, part, replaced[part], ref, replaced)
        else:
            replaced[part] = pad_xml(z.read(part).decode(), args.rows, args.columns,
                                     style).encode()
        with zipfile.ZipFile(args.output, "w", zipfile.ZIP_DEFLATED) as out:
            for info in z.infolist():
                if info.filename == dropped:
                    continue
                data = replaced.get(info.filename, None)
                out.writestr(info, data if data is not None else z.read(info.filename),
                             compress_type=zipfile.ZIP_DEFLATED)
            if binary and args.table:
                out.writestr("xl/tables/table1.bin", table, compress_type=zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    main()
