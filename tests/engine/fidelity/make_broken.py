#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""make_broken.py DIR [BOMB_MIB]

Writes hand-made bad workbook packages into DIR, one per way a file can be
broken, so that the engine's refusals can be checked one by one and the fuzzer
starts from them. Deterministic. BOMB_MIB (default 4608, past the 4 GiB a part may inflate to) is how far the zip
bomb's worksheet inflates.
"""
import io
import os
import sys
import zipfile
import zlib

T = (2020, 1, 1, 0, 0, 0)
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

CONTENT_TYPES = HEAD + (
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    "</Types>")
ROOT_RELS = HEAD + f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>'
WORKBOOK = HEAD + f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>'


def book_rels(target="worksheets/sheet1.xml"):
    return HEAD + f'<Relationships xmlns="{PKG}"><Relationship Id="rId1" Type="{REL}/worksheet" Target="{target}"/></Relationships>'


def sheet(rows):
    return HEAD + f'<worksheet xmlns="{MAIN}"><sheetData>{rows}</sheetData></worksheet>'


GOOD_ROWS = '<row r="1"><c r="A1"><v>1</v></c></row><row r="5"><c r="C5" s="0"/><c r="D9" s="1"/></row>'


def package(entries):
    """entries: [(name, text or bytes)] written in order, deflated."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as zf:
        for name, data in entries:
            info = zipfile.ZipInfo(name, T)
            info.compress_type = zipfile.ZIP_DEFLATED
            zf.writestr(info, data.encode() if isinstance(data, str) else data)
    return buf.getvalue()


def workbook(sheet_xml=None, rels=None, extra=()):
    return [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
            ("xl/workbook.xml", WORKBOOK), ("xl/_rels/workbook.xml.rels", rels or book_rels()),
            ("xl/worksheets/sheet1.xml", sheet_xml or sheet(GOOD_ROWS))] + list(extra)


def zip_bomb(path, mib):
    """A worksheet part that inflates to `mib` MiB of blanks inside valid XML."""
    with zipfile.ZipFile(path, "w") as zf:
        for name, data in workbook()[:4]:
            info = zipfile.ZipInfo(name, T)
            info.compress_type = zipfile.ZIP_DEFLATED
            zf.writestr(info, data)
        info = zipfile.ZipInfo("xl/worksheets/sheet1.xml", T)
        info.compress_type = zipfile.ZIP_DEFLATED
        with zf.open(info, "w", force_zip64=True) as out:
            out.write((HEAD + f'<worksheet xmlns="{MAIN}"><sheetData>').encode())
            blanks = b" " * (1 << 20)
            for _ in range(mib):
                out.write(blanks)
            out.write(b"</sheetData></worksheet>")


def lying_size():
    """A part whose headers claim 100 bytes but whose data inflates far beyond."""
    data = bytearray(package(workbook(sheet(GOOD_ROWS + " " * 5_000_000))))
    # Patch the uncompressed size of the sheet entry in its local and central headers.
    name = b"xl/worksheets/sheet1.xml"
    for sig, size_at in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
        pos = 0
        while True:
            pos = data.find(sig, pos)
            if pos < 0:
                break
            name_at = 30 if sig == b"PK\x03\x04" else 46
            if data[pos + name_at:pos + name_at + len(name)] == name:
                data[pos + size_at:pos + size_at + 4] = (100).to_bytes(4, "little")
            pos += 4
    return bytes(data)


def cases():
    good = package(workbook())
    yield "not-a-zip.xlsx", b"This is a letter, not a workbook.\n" * 20
    yield "truncated.xlsx", good[: len(good) * 2 // 3]
    yield "no-workbook-part.xlsx", package([("[Content_Types].xml", CONTENT_TYPES),
                                            ("docProps/app.xml", HEAD + "<Properties/>")])
    yield "workbook-part-missing.xlsx", package(workbook()[:2])
    yield "broken-relationship.xlsx", package(workbook(rels=book_rels("worksheets/missing.xml")))
    yield "dtd-entity.xlsx", package(workbook(sheet_xml=HEAD + '<!DOCTYPE worksheet [<!ENTITY e "1">]>'
                                              f'<worksheet xmlns="{MAIN}"><sheetData><row r="1"><c r="A1"><v>&e;</v></c></row></sheetData></worksheet>'))
    yield "dotdot-part-name.xlsx", package(workbook(rels=book_rels("../../evil.xml"),
                                                    extra=[("xl/../../evil.xml", sheet(GOOD_ROWS))]))
    yield "absolute-part-name.xlsx", package(workbook(extra=[("/etc/evil.xml", "x")]))
    yield "duplicate-part-names.xlsx", package(workbook(extra=[("xl/worksheets/sheet1.xml", sheet(GOOD_ROWS))]))
    yield "column-beyond-xfd.xlsx", package(workbook(sheet('<row r="1"><c r="XFE1"><v>1</v></c></row>')))
    yield "row-beyond-limit.xlsx", package(workbook(sheet('<row r="1048577"><c r="A1048577"><v>1</v></c></row>')))
    yield "rows-out-of-order.xlsx", package(workbook(sheet('<row r="5"><c r="A5"><v>1</v></c></row><row r="2"><c r="A2"><v>1</v></c></row>')))
    yield "sheet-not-xml.xlsx", package(workbook(sheet_xml="<worksheet><sheetData><row r='1'><c r='A1'><v>1</v></row>"))
    yield "lying-size.xlsx", lying_size()


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in cases():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    zip_bomb(os.path.join(out, "zip-bomb.xlsx"), int(sys.argv[2]) if len(sys.argv) == 3 else 4608)


if __name__ == "__main__":
    import warnings
    warnings.simplefilter("ignore")  # the duplicate part name is the point
    main()
