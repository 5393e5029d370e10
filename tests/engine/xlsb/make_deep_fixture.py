#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Bloats a real binary workbook with the cell formats and shared strings the deep step removes.

    make_deep_fixture.py IN OUT [PLANT]

The styles part gets FONTS fonts of distinct sizes, fills and borders no format
uses, and FORMATS cell formats of which a few are used and a few are byte-for-byte
copies of used ones; cells, rows and columns are pointed at them (alternately at
a format and at its copy). The shared strings part gets a copy of every entry
and entries no cell shows, and every other shared-string cell is pointed at a
copy. Sheets change only in fixed-width numbers, so their records keep their
sizes and their index parts stay true. PLANT adds one thing the step must not
touch: "pivot" (a pivot cache part), "styles-extension" (an extension record
in the styles part), "bad-string" (a cell naming a string that is not there),
"bad-format" (a cell naming a format that is not there), "rich" (the first shared
string's last letters in the last added font, by number, as rich text names fonts),
"phonetic" (each sheet's phonetic setting naming by number an added font no
format uses, after the sheet's cells, where the sheet's index does not look).
"""
import struct
import sys
import zipfile

FONTS, FORMATS = 300, 1200
FRT_BEGIN, FRT_END = 35, 36
BEGIN_FONTS, BEGIN_FILLS, BEGIN_BORDERS, BEGIN_CELL_XFS = 611, 603, 613, 617
END_FONTS, END_FILLS, END_BORDERS, END_CELL_XFS, END_STYLE_SHEET = 612, 604, 614, 618, 279
FONT, FILL, BORDER, XF, SST_ITEM, BEGIN_SST = 43, 45, 46, 47, 19, 159
END_SHEET_DATA, PHONETIC_INFO = 146, 537
PHONETIC_FONT = 100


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
        yield rtype, data[start:i], data[i:i + size]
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


def wide(text):
    return struct.pack("<I", len(text)) + text.encode("utf-16-le")


def bloat_styles(data, plant):
    """The styles part with the additions; the first added cell format's number."""
    out, items, first_format = b"", {}, 0
    for rtype, head, payload in records(data):
        items.setdefault(rtype, []).append(payload)
        if rtype == END_FONTS:
            font = bytearray(items[FONT][0])
            for k in range(FONTS):
                struct.pack_into("<H", font, 0, 200 + k)  # height in twentieths of a point
                out += record(FONT, bytes(font))
        elif rtype == END_FILLS:
            for fill in items[FILL] * 3:
                out += record(FILL, fill)
        elif rtype == END_BORDERS:
            out += record(BORDER, items[BORDER][0]) * 4
        elif rtype == END_CELL_XFS:
            first_format = len(items[XF]) - count_named_styles(data)
            base = bytearray(items[XF][-1])
            for k in range(FORMATS):
                xf = bytearray(base)
                struct.pack_into("<H", xf, 4, 1 + k % FONTS)
                xf[10] = k % 7  # a rotation: formats FONTS apart share a font, not this
                out += record(XF, bytes(xf))
        elif rtype == END_STYLE_SHEET and plant == "styles-extension":
            out += (record(FRT_BEGIN, b"\x02\x0e\x00\x00") + record(1131, b"") +
                    record(1172, struct.pack("<I", 0)) + record(1173, b"") + record(1132, b"") +
                    record(FRT_END, b""))
        out += head + payload
    return fix_counts(out), first_format


def count_named_styles(data):
    inside, count = False, 0
    for rtype, _, _ in records(data):
        inside = rtype == 626 or (inside and rtype != 627)
        count += inside and rtype == XF
    return count


def fix_counts(data):
    """Each table's count made true, as the application writes it."""
    counts, table = {}, None
    ends = {612: 611, 604: 603, 614: 613, 627: 626, 618: 617}
    for rtype, _, _ in records(data):
        if rtype in ends.values():
            table, counts[rtype] = rtype, 0
        elif rtype in ends:
            table = None
        elif table and rtype in (FONT, FILL, BORDER, XF):
            counts[table] += 1
    out = b""
    for rtype, head, payload in records(data):
        if rtype in counts:
            payload = struct.pack("<I", counts[rtype]) + payload[4:]
        out += record(rtype, payload) if rtype in counts else head + payload
    return out


def rich(entry):
    """The entry's text with a run from its third letter in the last added font."""
    count = struct.unpack_from("<I", entry, 1)[0]
    text = entry[1:5 + 2 * count]
    return b"\x01" + text + struct.pack("<IHHHH", 2, 0, 0, min(2, count - 1), FONTS)


def bloat_strings(data, plant):
    entries = [payload for rtype, _, payload in records(data) if rtype == SST_ITEM]
    first = entries[0]
    if plant == "rich":
        entries[0] = rich(entries[0])
    extra = entries + [b"\x00" + wide(f"no cell shows this {k}") for k in range(40)]
    out = b""
    for rtype, head, payload in records(data):
        if rtype == BEGIN_SST:
            # Counts as a writer that appends without looking up leaves them.
            total = struct.unpack_from("<I", payload)[0]
            payload = struct.pack("<II", total + len(extra), len(entries) + len(extra))
            out += record(rtype, payload)
            continue
        if rtype == SST_ITEM and payload == first:
            payload = entries[0]
            head = record(rtype, payload)[:-len(payload)]
        out += head + payload
        if rtype == SST_ITEM and payload == entries[-1]:
            out += b"".join(record(SST_ITEM, e) for e in extra)
    return out, len(entries)


def bloat_sheet(data, first_format, strings, plant):
    """The sheet with its numbers pointed at the additions, every record its size."""
    out, future, cell, row, column = bytearray(), 0, 0, 0, 0
    for rtype, head, payload in records(data):
        payload = bytearray(payload)
        future += rtype == FRT_BEGIN
        future -= rtype == FRT_END
        if not future:
            if 1 <= rtype <= 18 or rtype == 62:
                at = 0 if 12 <= rtype <= 18 else 4
                word = struct.unpack_from("<I", payload, at)[0]
                used = first_format + 7 * (cell % 5) + FONTS * (cell % 2)
                # A used format, its copy (added after all others), the cell's own.
                style = [used, used + FORMATS, word & 0xFFFFFF][cell % 3]
                if plant == "bad-format" and cell == 0:
                    style = 60000
                struct.pack_into("<I", payload, at, (word & 0xFF000000) | style)
                isst_at = {7: 8, 18: 4}.get(rtype)
                if isst_at and strings:
                    isst = struct.unpack_from("<I", payload, isst_at)[0]
                    if cell % 2:
                        isst += strings
                    if plant == "bad-string" and cell == 0:
                        isst = 99999
                    struct.pack_into("<I", payload, isst_at, isst)
                cell += 1
            elif rtype == 0 and len(payload) > 11:
                if row % 2 == 0:
                    struct.pack_into("<I", payload, 4, first_format + 3)
                    payload[11] |= 0x40
                row += 1
            elif rtype == 60:
                if column % 2 == 0:
                    struct.pack_into("<I", payload, 12, first_format + 4 + FORMATS)
                column += 1
        out += head + payload
        if rtype == END_SHEET_DATA and plant == "phonetic":
            # Its font, then the rest as the application writes it.
            out += record(PHONETIC_INFO, struct.pack("<5H", PHONETIC_FONT, 3, 0, 1, 0))
    return bytes(out)


def copies(styles):
    """Byte-for-byte copies of the first formats, appended after every other."""
    out, xfs, inside = b"", [], False
    for rtype, head, payload in records(styles):
        inside = rtype == BEGIN_CELL_XFS or (inside and rtype != END_CELL_XFS)
        if inside and rtype == XF:
            xfs.append(payload)
        if rtype == END_CELL_XFS:
            first = len(xfs) - FORMATS
            out += b"".join(record(XF, xfs[first + k]) for k in range(FORMATS))
        out += head + payload
    return fix_counts(out)


def main(source, target, plant="none"):
    zin = zipfile.ZipFile(source)
    names = zin.namelist()
    styles_name = next(n for n in names if n.lower().endswith("styles.bin"))
    strings_name = next((n for n in names if n.lower().endswith("sharedstrings.bin")), None)
    styles, first = bloat_styles(zin.read(styles_name), plant)
    styles = copies(styles)
    strings, count = (bloat_strings(zin.read(strings_name), plant) if strings_name else (None, 0))
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as zout:
        for info in zin.infolist():
            data = zin.read(info)
            if info.filename == styles_name:
                data = styles
            elif info.filename == strings_name:
                data = strings
            elif info.filename.startswith("xl/worksheets/sheet") and info.filename.endswith(".bin"):
                data = bloat_sheet(data, first, count, plant)
            zout.writestr(info, data, zipfile.ZIP_DEFLATED)
        if plant == "pivot":
            zout.writestr("xl/pivotCache/pivotCacheDefinition1.bin", b"\x00" * 16)


if __name__ == "__main__":
    main(*sys.argv[1:])
