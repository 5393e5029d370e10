#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Workbook streams with one block of rows per row, and checks of saved ones.

make_row_blocks.py write ROWS STREAM
    Writes the workbook stream of an xlwt workbook whose sheet holds a number
    in A1:AROWS and a formatted blank in C20001 (rows for a trim to delete),
    rewritten so that every row is a block of its own: an INDEX after the
    sheet's BOF listing the first 16 DBCELL positions (as a writer that
    stopped counting would), and a DBCELL after every row's cells.
make_row_blocks.py check XLS
    Prints "OK" when every record of the workbook stream fits the 8,224 bytes
    of a BIFF8 record, the sheet's INDEX lists every DBCELL of the sheet, each
    block holds at most 32 rows, and each DBCELL points back at its block's
    first ROW record; else one line per problem.
"""
import io
import struct
import sys

import olefile
import xlwt

BOF, EOF, ROW, INDEX, DBCELL = 0x0809, 0x000A, 0x0208, 0x020B, 0x00D7
CELLS = {0x0201, 0x00BE, 0x0203, 0x027E, 0x00BD, 0x00FD, 0x0204, 0x00D6, 0x0205, 0x0006}


def records(stream, pos=0):
    while pos + 4 <= len(stream):
        kind, size = struct.unpack_from("<HH", stream, pos)
        yield pos, kind, stream[pos + 4:pos + 4 + size]
        pos += 4 + size


def record(kind, data):
    return struct.pack("<HH", kind, len(data)) + data


def write(rows, path):
    book = xlwt.Workbook()
    sheet = book.add_sheet("Blocks")
    for r in range(rows):
        sheet.write(r, 0, r)
    sheet.write(20000, 2, "", xlwt.easyxf("pattern: pattern solid, fore_colour yellow"))
    data = io.BytesIO()
    book.save(data)
    stream = olefile.OleFileIO(data.getvalue()).openstream("Workbook").read()
    bofs = [pos for pos, kind, _ in records(stream) if kind == BOF]
    begin = bofs[1]  # the one sheet's substream runs to the stream's end
    out = bytearray(stream[:begin])
    index_at, dbcells, row_at, in_table = None, [], None, False
    for pos, kind, data in records(stream, begin):
        if in_table and (kind == ROW or kind not in CELLS):
            dbcells.append(len(out))
            out += record(DBCELL, struct.pack("<IH", len(out) - row_at, 0))
            in_table = False
        if kind == ROW:
            row_at, in_table = len(out), True
        out += record(kind, data)
        if kind == BOF:
            index_at = len(out)
            out += record(INDEX, bytes(16 + 4 * 16))
    shift = 4 + 16 + 4 * 16
    listed = [p + shift for p in dbcells[:16]]
    struct.pack_into("<IIII", out, index_at + 4, 0, 0, rows, 0)
    struct.pack_into("<16I", out, index_at + 20, *listed)
    with open(path, "wb") as f:
        f.write(bytes(out))


def check(path):
    stream = olefile.OleFileIO(path).openstream("Workbook").read()
    problems = []
    at = {pos: (kind, data) for pos, kind, data in records(stream)}
    for pos, (kind, data) in at.items():
        if len(data) > 8224:
            problems.append("record 0x%04X at %d holds %d bytes" % (kind, pos, len(data)))
    index = [(pos, data) for pos, (kind, data) in at.items() if kind == INDEX]
    dbcells = sorted(pos for pos, (kind, _) in at.items() if kind == DBCELL)
    if len(index) != 1:
        return problems + ["%d INDEX records" % len(index)]
    data = index[0][1]
    listed = list(struct.unpack_from("<%dI" % ((len(data) - 16) // 4), data, 16))
    if listed != dbcells:
        problems.append("INDEX lists %d positions, the sheet has %d DBCELL records"
                        % (len(listed), len(dbcells)))
    for pos in dbcells:
        back, = struct.unpack_from("<I", at[pos][1], 0)
        rows = (len(at[pos][1]) - 4) // 2
        if rows > 32:
            problems.append("a block of %d rows at %d" % (rows, pos))
        if at.get(pos - back, (None,))[0] != ROW:
            problems.append("the DBCELL at %d does not point at a ROW record" % pos)
    return problems


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(int(sys.argv[2]), sys.argv[3])
    else:
        found = check(sys.argv[2])
        print("\n".join(found) if found else "OK")
