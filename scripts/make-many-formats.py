#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Writes a workbook bloated the way copy-and-paste between workbooks bloats
them: tens of thousands of cell formats of which a few are used (with
duplicates among the used ones), thousands of fonts, fills and borders, a
named style whose font no cell format uses, and shared strings with
duplicate and unused entries and wrong counts.

    make-many-formats.py OUT.xlsx [FORMATS [PLANT]]    FORMATS defaults to 60000

PLANT adds something that refers to formats or strings where the deep step
must not follow it: pivot (a pivot cache part), styles-extension (a custom
slicer style in the styles part's extension list), default-slicer-styles
(only the default slicer style named there, which is harmless),
bad-string (a cell naming a shared string past the table), style-elsewhere
(a worksheet extension carrying a style number). The phonetic plants name by
number a font no kept cell format uses, as a reading's font, in one place
each: phonetic-sheet (the sheet's own setting), phonetic-inline (an inline
string), phonetic-strings (shared strings), phonetic-comment (a comment).

Deterministic: the same bytes on every run.
"""
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "application/vnd.openxmlformats-officedocument."
HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'

FONTS, FILLS, BORDERS = 3000, 600, 400
COLORS = ["FF0000", "00A000", "0000FF", "C08000", "808080", "00C0C0"]
# A font no used cell format names, and one past the fonts a used format names
# below it: without care the step removes or renumbers both.
PHONETIC_FONTS = (40, 4)


def font(i):
    if i == 0:
        return '<font><sz val="11"/><name val="Calibri"/><family val="2"/></font>'
    bold = "<b/>" if i % 3 == 0 else ""
    italic = "<i/>" if i % 5 == 0 else ""
    return (f'<font>{bold}{italic}<sz val="{8 + i % 12}"/><color rgb="FF{COLORS[i % 6]}"/>'
            f'<name val="{["Calibri", "Arial", "DejaVu Sans"][i % 3]}"/><family val="2"/></font>')


def fill(i):
    if i == 0:
        return '<fill><patternFill patternType="none"/></fill>'
    if i == 1:
        return '<fill><patternFill patternType="gray125"/></fill>'
    return (f'<fill><patternFill patternType="solid"><fgColor rgb="FF{(i * 7919) % 0xFFFFFF:06X}"/>'
            '<bgColor indexed="64"/></patternFill></fill>')


def border(i):
    if i == 0:
        return '<border><left/><right/><top/><bottom/><diagonal/></border>'
    style = ["thin", "medium", "dashed", "dotted", "thick", "double"][i % 6]
    return (f'<border><left style="{style}"><color rgb="FF{COLORS[i % 6]}"/></left><right/>'
            f'<top style="{style}"/><bottom/><diagonal/></border>')


def xf(i):
    """Cell format i: all references, number formats, alignment and protection vary."""
    if i == 0:
        return '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
    # Every 1000th format repeats format 7, so duplicates are among the used ones.
    k = 7 if i % 1000 == 500 else i
    f, fi, b = k % (FONTS - 1), 2 + k % (FILLS - 2), k % BORDERS
    num = [0, 2, 4, 10, 14, 164][k % 6]
    inner = ""
    if k % 4 == 1:
        inner += f'<alignment horizontal="{["center", "right", "left"][k % 3]}" wrapText="1"/>'
    if k % 7 == 3:
        inner += '<protection locked="0" hidden="1"/>'
    xid = 1 if k % 11 == 0 else 0
    attrs = (f'numFmtId="{num}" fontId="{f}" fillId="{fi}" borderId="{b}" xfId="{xid}" '
             'applyFont="1" applyFill="1" applyBorder="1" applyNumberFormat="1"')
    if inner:
        return f"<xf {attrs} applyAlignment=\"1\" applyProtection=\"1\">{inner}</xf>"
    return f"<xf {attrs}/>"


SLICER_EXT = ('<extLst><ext uri="{EB79DEF2-80B8-43e5-95BD-54CBDDF9020C}" '
              'xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">'
              '<x14:slicerStyles defaultSlicerStyle="SlicerStyleLight1">{inner}</x14:slicerStyles>'
              '</ext></extLst>')


def styles(formats, plant):
    fonts = "".join(font(i) for i in range(FONTS))
    fills = "".join(fill(i) for i in range(FILLS))
    borders = "".join(border(i) for i in range(BORDERS))
    # The named style "Accent" uses the last font, which no cell format names.
    named = ('<xf numFmtId="0" fontId="0" fillId="0" borderId="0"/>'
             f'<xf numFmtId="0" fontId="{FONTS - 1}" fillId="0" borderId="0" applyFont="1"/>')
    xfs = "".join(xf(i) for i in range(formats))
    return (HEAD + f'<styleSheet xmlns="{MAIN}">'
            '<numFmts count="1"><numFmt numFmtId="164" formatCode="0.000&quot; kg&quot;"/></numFmts>'
            f'<fonts count="{FONTS}">{fonts}</fonts><fills count="{FILLS}">{fills}</fills>'
            f'<borders count="{BORDERS}">{borders}</borders>'
            f'<cellStyleXfs count="2">{named}</cellStyleXfs>'
            f'<cellXfs count="{formats}">{xfs}</cellXfs>'
            '<cellStyles count="2"><cellStyle name="Normal" xfId="0" builtinId="0"/>'
            '<cellStyle name="Accent" xfId="1"/></cellStyles>'
            '<dxfs count="1"><dxf><font><b/></font></dxf></dxfs>'
            '<tableStyles count="0" defaultTableStyle="TableStyleMedium2"/>'
            + (SLICER_EXT.replace("{inner}", '<x14:slicerStyle name="Mine"/>') if plant == "styles-extension" else "")
            + (SLICER_EXT.replace("{inner}", "") if plant == "default-slicer-styles" else "")
            + '</styleSheet>')


def reading(font):
    return f'<rPh sb="0" eb="2"><t>\u304b\u3093\u3058</t></rPh><phoneticPr fontId="{font}" type="Hiragana"/>'


def strings(plant=None):
    """Entries: texts, duplicates of them, rich text, entries no cell shows."""
    entries = []
    for i in range(300):
        if plant == "phonetic-strings" and i % 25 == 3:
            entries.append(f"<si><t>\u6f22\u5b57 {i}</t>{reading(PHONETIC_FONTS[i % 2])}</si>")
        elif i % 10 == 9:
            entries.append(entries[i - 5])  # a duplicate
        elif i % 17 == 0:
            entries.append(f'<si><r><rPr><b/><sz val="11"/></rPr><t>Bold {i}</t></r>'
                           f'<r><t xml:space="preserve"> plain {i}</t></r></si>')
        else:
            entries.append(f"<si><t>Text {i % 150}</t></si>")  # texts repeat past 150
    return entries


def sheet(n, formats, entries, plant):
    used = [1, 2, 3, 500 % formats, 1500 % formats, formats - 1, formats // 2, 8]
    rows = []
    for r in range(1, 41):
        cells = []
        for c in range(6):
            ref = f"{'ABCDEF'[c]}{r}"
            s = used[(r + c + n) % len(used)]
            if c == 0:
                k = (r * 7 + n) % len(entries)
                if k % 13 == 4:
                    k = 0  # leave some entries unshown
                if plant == "bad-string" and r == 40:
                    k = len(entries) + 50
                cells.append(f'<c r="{ref}" s="{s}" t="s"><v>{k}</v></c>')
            elif c == 1 and plant == "phonetic-inline" and r % 10 == 1:
                cells.append(f'<c r="{ref}" s="{s}" t="inlineStr"><is><t>\u6f22\u5b57</t>'
                             f'{reading(PHONETIC_FONTS[r % 2])}</is></c>')
            elif c == 5:
                cells.append(f'<c r="{ref}" s="{s}"/>')  # a format without a value
            else:
                cells.append(f'<c r="{ref}" s="{s}"><v>{r * c + 0.25}</v></c>')
        row_style = f' s="{used[r % len(used)]}" customFormat="1"' if r % 9 == 0 else ""
        if r % 4 == 0:
            cells.append(f'<c r="G{r}"><v>{r}</v></c>')  # the default format, by omission
        rows.append(f'<row r="{r}"{row_style}>{"".join(cells)}</row>')
    cols = f'<cols><col min="8" max="9" width="12" style="{used[(n + 3) % len(used)]}" customWidth="1"/></cols>'
    phonetic = (f'<phoneticPr fontId="{PHONETIC_FONTS[n % 2]}" type="noConversion"/>'
                if plant == "phonetic-sheet" else "")
    return (HEAD + f'<worksheet xmlns="{MAIN}" xmlns:r="{REL}"><dimension ref="A1:I40"/>'
            f'{cols}<sheetData>{"".join(rows)}</sheetData>{phonetic}'
            '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
            + ('<extLst><ext uri="{00000000-0000-0000-0000-000000000001}">'
               '<x:mark xmlns:x="urn:example" s="5"/></ext></extLst>' if plant == "style-elsewhere" else "")
            + '</worksheet>')


COMMENTS = (HEAD + f'<comments xmlns="{MAIN}"><authors><author>A</author></authors><commentList>'
            '<comment ref="B2" authorId="0"><text><r><rPr><sz val="9"/></rPr><t>\u6f22\u5b57</t></r>'
            + reading(PHONETIC_FONTS[0]) + '</text></comment></commentList></comments>')


def write(path, formats, plant=None):
    entries = strings(plant)
    sst = (HEAD + f'<sst xmlns="{MAIN}" count="5" uniqueCount="{len(entries) + 3}">'
           + "".join(entries) + "</sst>")
    sheets = 2
    parts = {
        "[Content_Types].xml": HEAD + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        f'<Override PartName="/xl/workbook.xml" ContentType="{CT}spreadsheetml.sheet.main+xml"/>'
        + "".join(f'<Override PartName="/xl/worksheets/sheet{i}.xml" ContentType="{CT}spreadsheetml.worksheet+xml"/>'
                  for i in range(1, sheets + 1))
        + f'<Override PartName="/xl/styles.xml" ContentType="{CT}spreadsheetml.styles+xml"/>'
        f'<Override PartName="/xl/sharedStrings.xml" ContentType="{CT}spreadsheetml.sharedStrings+xml"/>'
        "</Types>",
        "_rels/.rels": HEAD + f'<Relationships xmlns="{PKG_REL}"><Relationship Id="rId1" '
        f'Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": HEAD + f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>'
        + "".join(f'<sheet name="Sheet{i}" sheetId="{i}" r:id="rId{i}"/>' for i in range(1, sheets + 1))
        + "</sheets></workbook>",
        "xl/_rels/workbook.xml.rels": HEAD + f'<Relationships xmlns="{PKG_REL}">'
        + "".join(f'<Relationship Id="rId{i}" Type="{REL}/worksheet" Target="worksheets/sheet{i}.xml"/>'
                  for i in range(1, sheets + 1))
        + f'<Relationship Id="rId{sheets + 1}" Type="{REL}/styles" Target="styles.xml"/>'
        f'<Relationship Id="rId{sheets + 2}" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
        "</Relationships>",
        "xl/styles.xml": styles(formats, plant),
        "xl/sharedStrings.xml": sst,
    }
    for i in range(1, sheets + 1):
        parts[f"xl/worksheets/sheet{i}.xml"] = sheet(i, formats, entries, plant)
    if plant == "phonetic-comment":
        parts["[Content_Types].xml"] = parts["[Content_Types].xml"].replace(
            "</Types>", f'<Override PartName="/xl/comments1.xml" ContentType="{CT}spreadsheetml.comments+xml"/></Types>')
        parts["xl/worksheets/_rels/sheet1.xml.rels"] = (
            HEAD + f'<Relationships xmlns="{PKG_REL}"><Relationship Id="rId1" '
            f'Type="{REL}/comments" Target="../comments1.xml"/></Relationships>')
        parts["xl/comments1.xml"] = COMMENTS
    if plant == "pivot":
        parts["xl/pivotCache/pivotCacheDefinition1.xml"] = (
            HEAD + f'<pivotCacheDefinition xmlns="{MAIN}" refreshOnLoad="1"/>')
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode("utf-8"))


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3, 4):
        sys.exit(__doc__)
    write(sys.argv[1], int(sys.argv[2]) if len(sys.argv) >= 3 else 60000,
          sys.argv[3] if len(sys.argv) == 4 else None)
