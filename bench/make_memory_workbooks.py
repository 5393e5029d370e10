#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes the workbooks the memory bench saves: small files whose parts or
pictures are huge once inflated or decoded.

  make_memory_workbooks.py FOLDER

png16k.xlsx       one 16,000 x 16,000 grey PNG (about 250 KB of zlib data)
png16k-four.xlsx  four of them
jpeg12k.xlsx      one 12,000 x 12,000 grey JPEG
parts250.xlsx     two parts of 250 MB each, deflated fast
sheet150.xlsx     a worksheet of 150 MB of cells and empty rows below them, deflated fast

Everything is written a piece at a time, so the generator itself needs
little memory (but for the JPEG, which PIL draws whole)."""

import io
import os
import struct
import sys
import zipfile
import zlib

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Default Extension="png" ContentType="image/png"/>'
    '<Default Extension="jpeg" ContentType="image/jpeg"/>'
    '<Override PartName="/xl/workbook.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '</Types>')
ROOT_RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    'relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
WORKBOOK = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
    '<sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>')
WORKBOOK_RELS = (
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
    'relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
SHEET_HEAD = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
              '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
              '<sheetData>')
SMALL_SHEET = SHEET_HEAD + '<row r="1"><c r="A1"><v>1</v></c></row></sheetData></worksheet>'


def start(path):
    z = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=1, allowZip64=False)
    z.writestr('[Content_Types].xml', CONTENT_TYPES)
    z.writestr('_rels/.rels', ROOT_RELS)
    z.writestr('xl/workbook.xml', WORKBOOK)
    z.writestr('xl/_rels/workbook.xml.rels', WORKBOOK_RELS)
    return z


def write_streamed(z, name, pieces):
    with z.open(name, 'w', force_zip64=False) as part:
        for piece in pieces:
            part.write(piece)


def chunk(kind, data):
    body = kind + data
    return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))


def grey_png(side):
    """A side x side grey PNG of zeros, its image data deflated a row at a time."""
    packer = zlib.compressobj(9)
    row = bytes(side + 1)
    idat = io.BytesIO()
    for _ in range(side):
        idat.write(packer.compress(row))
    idat.write(packer.flush())
    header = struct.pack('>IIBBBBB', side, side, 8, 0, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', idat.getvalue()) +
            chunk(b'IEND', b''))


def grey_jpeg(side):
    from PIL import Image
    out = io.BytesIO()
    Image.new('L', (side, side), 128).save(out, 'JPEG', quality=90)
    return out.getvalue()


def xml_pieces(megabytes, element):
    yield b'<?xml version="1.0" encoding="UTF-8"?>\n<items>'
    line = ''.join('<%s n="%d">value %d</%s>' % (element, i, i * 7 % 1000, element)
                   for i in range(200)).encode()
    for _ in range(megabytes * 2**20 // len(line)):
        yield line
    yield b'</items>'


def sheet_pieces(megabytes):
    yield SHEET_HEAD.encode()
    written, r = 0, 1
    while written < megabytes * 2**20:
        rows = []
        for _ in range(1000):
            cells = ''.join('<c r="%s%d"><v>%d.%d</v></c>' % (column, r, r * 3, i)
                            for i, column in enumerate('BCDEFGHIJK'))
            rows.append('<row r="%d"><c r="A%d" t="inlineStr"><is><t>item %d</t></is></c>%s</row>'
                        % (r, r, r % 977, cells))
            r += 1
        piece = ''.join(rows).encode()
        written += len(piece)
        yield piece
    # Rows of nothing but a height below the cells: the trim deletes them,
    # so the sheet is written again, not copied.
    yield ''.join('<row r="%d" ht="20" customHeight="1"/>' % (r + i)
                  for i in range(20000)).encode()
    yield b'</sheetData></worksheet>'


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    png = grey_png(16000)
    for name, count in (('png16k.xlsx', 1), ('png16k-four.xlsx', 4)):
        with start(os.path.join(folder, name)) as z:
            z.writestr('xl/worksheets/sheet1.xml', SMALL_SHEET)
            for i in range(count):
                z.writestr('xl/media/image%d.png' % (i + 1), png)
    with start(os.path.join(folder, 'jpeg12k.xlsx')) as z:
        z.writestr('xl/worksheets/sheet1.xml', SMALL_SHEET)
        z.writestr('xl/media/image1.jpeg', grey_jpeg(12000))
    with start(os.path.join(folder, 'parts250.xlsx')) as z:
        z.writestr('xl/worksheets/sheet1.xml', SMALL_SHEET)
        write_streamed(z, 'customXml/item1.xml', xml_pieces(250, 'a'))
        write_streamed(z, 'customXml/item2.xml', xml_pieces(250, 'b'))
    with start(os.path.join(folder, 'sheet150.xlsx')) as z:
        write_streamed(z, 'xl/worksheets/sheet1.xml', sheet_pieces(150))


if __name__ == '__main__':
    main()
