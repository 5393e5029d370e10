#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Generates bloated workbooks: content in a corner, formatting far beyond it.

    make-bloated.py big DIR     the three benchmark workbooks (about 8 MB, 1 MB, 3 MB)
    make-bloated.py small DIR   small workbooks, each with one feature placed beyond
                                the last content cell, for the fidelity checks
    make-bloated.py surplus N FILE   50 rows of content and N formatted rows below

The XML is written directly into the zip: a million formatted rows are far too
slow through a spreadsheet library. Output is deterministic (fixed timestamps,
fixed order), so a benchmark run always measures the same bytes.
"""
import os
import sys
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "application/vnd.openxmlformats-officedocument."
XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
MAX_ROW = 1048576

# Worksheet children we emit, in the order the schema fixes.
SHEET_ORDER = ["sheetPr", "dimension", "sheetViews", "sheetFormatPr", "cols", "sheetData",
               "sheetProtection", "autoFilter", "mergeCells", "conditionalFormatting",
               "dataValidations", "hyperlinks", "pageMargins", "drawing", "legacyDrawing",
               "tableParts"]


def col_name(n):
    s = ""
    while n:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s


COLS = [col_name(i) for i in range(1, 16385)]


class Sheet:
    def __init__(self, name, rows, dimension="A1"):
        self.name = name
        self.rows = rows          # an iterable of <row> element texts, in order
        self.dimension = dimension
        self.elements = {}        # worksheet child name -> its XML text
        self.rels = []            # (type suffix, target, external)
        self.parts = []           # (part name, content type or None, text)

    def rel(self, kind, target, external=False):
        self.rels.append((kind, target, external))
        return "rId%d" % len(self.rels)


class Book:
    def __init__(self):
        self.sheets = []
        self.strings = []
        self.string_index = {}
        self.names = []  # (name, local sheet index or None, formula)
        self.main_type = CT + "spreadsheetml.sheet.main+xml"

    def s(self, text):
        """Shared-string index of text."""
        if text not in self.string_index:
            self.string_index[text] = len(self.strings)
            self.strings.append(text)
        return self.string_index[text]


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


STYLES = XML_HEAD + f'''<styleSheet xmlns="{MAIN}">
<numFmts count="1"><numFmt numFmtId="164" formatCode="0.00%"/></numFmts>
<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts>
<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/><bgColor indexed="64"/></patternFill></fill></fills>
<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border><border><left style="thin"/><right style="thin"/><top style="thin"/><bottom style="thin"/><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="4"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="0" fontId="0" fillId="2" borderId="1" xfId="0" applyFill="1" applyBorder="1"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs>
<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>
<dxfs count="1"><dxf><font><b/></font></dxf></dxfs>
</styleSheet>'''

FIXED_TIME = (2020, 1, 1, 0, 0, 0)


def write(zf, name, text):
    info = zipfile.ZipInfo(name, FIXED_TIME)
    info.compress_type = zipfile.ZIP_DEFLATED
    with zf.open(info, "w") as out:
        if isinstance(text, str):
            out.write(text.encode("utf-8"))
        else:
            for chunk in text:
                out.write(chunk.encode("utf-8"))


def sheet_chunks(sheet):
    yield XML_HEAD + (f'<worksheet xmlns="{MAIN}" xmlns:r="{REL}" '
                      'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
                      'xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac" '
                      'mc:Ignorable="x14ac">')
    for name in SHEET_ORDER:
        if name == "dimension":
            yield f'<dimension ref="{sheet.dimension}"/>'
        elif name == "sheetData":
            yield "<sheetData>"
            batch = []
            for row in sheet.rows:
                batch.append(row)
                if len(batch) >= 4096:
                    yield "".join(batch)
                    batch = []
            yield "".join(batch) + "</sheetData>"
        elif name in sheet.elements:
            yield sheet.elements[name]
    yield "</worksheet>"


def save(book, path):
    overrides = [("/xl/workbook.xml", book.main_type),
                 ("/xl/styles.xml", CT + "spreadsheetml.styles+xml")]
    wb_rels = []
    for i, sh in enumerate(book.sheets, 1):
        overrides.append((f"/xl/worksheets/sheet{i}.xml", CT + "spreadsheetml.worksheet+xml"))
        wb_rels.append(("worksheet", f"worksheets/sheet{i}.xml"))
    wb_rels.append(("styles", "styles.xml"))
    # Always present: sheet rows are generated lazily, so the strings are only
    # known once every sheet has been written.
    overrides.append(("/xl/sharedStrings.xml", CT + "spreadsheetml.sharedStrings+xml"))
    wb_rels.append(("sharedStrings", "sharedStrings.xml"))
    for sh in book.sheets:
        for part, ctype, _ in sh.parts:
            if ctype:
                overrides.append(("/" + part, ctype))
    tmp = path + ".tmp"
    with zipfile.ZipFile(tmp, "w") as zf:
        write(zf, "[Content_Types].xml", XML_HEAD +
              '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
              '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
              '<Default Extension="xml" ContentType="application/xml"/>'
              '<Default Extension="vml" ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/>'
              + "".join(f'<Override PartName="{p}" ContentType="{t}"/>' for p, t in overrides)
              + "</Types>")
        write(zf, "_rels/.rels", XML_HEAD + f'<Relationships xmlns="{PKG_REL}">'
              f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/>'
              "</Relationships>")
        names = "".join(
            f'<definedName name="{esc(n)}"' + (f' localSheetId="{l}"' if l is not None else "")
            + f">{esc(f)}</definedName>" for n, l, f in book.names)
        write(zf, "xl/workbook.xml", XML_HEAD + f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>'
              + "".join(f'<sheet name="{esc(sh.name)}" sheetId="{i}" r:id="rId{i}"/>'
                        for i, sh in enumerate(book.sheets, 1))
              + "</sheets>" + (f"<definedNames>{names}</definedNames>" if names else "")
              + "</workbook>")
        write(zf, "xl/_rels/workbook.xml.rels", XML_HEAD + f'<Relationships xmlns="{PKG_REL}">'
              + "".join(f'<Relationship Id="rId{i}" Type="{REL}/{k}" Target="{t}"/>'
                        for i, (k, t) in enumerate(wb_rels, 1)) + "</Relationships>")
        write(zf, "xl/styles.xml", STYLES)
        for i, sh in enumerate(book.sheets, 1):
            write(zf, f"xl/worksheets/sheet{i}.xml", sheet_chunks(sh))
            if sh.rels:
                write(zf, f"xl/worksheets/_rels/sheet{i}.xml.rels", XML_HEAD
                      + f'<Relationships xmlns="{PKG_REL}">'
                      + "".join(f'<Relationship Id="rId{j}" Type="{REL}/{k}" Target="{esc(t)}"'
                                + (' TargetMode="External"' if ext else "") + "/>"
                                for j, (k, t, ext) in enumerate(sh.rels, 1))
                      + "</Relationships>")
            for part, _, text in sh.parts:
                write(zf, part, text)
        write(zf, "xl/sharedStrings.xml", XML_HEAD
              + f'<sst xmlns="{MAIN}" count="{len(book.strings)}" uniqueCount="{len(book.strings)}">'
              + "".join(f"<si><t>{esc(t)}</t></si>" for t in book.strings) + "</sst>")
    os.replace(tmp, path)


# ---- building blocks ---------------------------------------------------------

def content_row(book, r, ncols, formulas=True):
    """A row of real-looking content: a label, numbers, a formula."""
    cells = [f'<c r="A{r}" t="s"><v>{book.s("Item %d" % (r % 500))}</v></c>']
    for c in range(2, ncols + 1):
        ref = f"{COLS[c - 1]}{r}"
        if formulas and c == ncols and ncols > 2:
            cells.append(f'<c r="{ref}"><f>SUM(B{r}:{COLS[c - 2]}{r})</f><v>0</v></c>')
        else:
            cells.append(f'<c r="{ref}" s="{2 if c % 3 == 0 else 0}"><v>{(r * 31 + c * 7) % 1000}</v></c>')
    return f'<row r="{r}">' + "".join(cells) + "</row>"


def styled_row(r, first_col, last_col, style=1):
    cells = "".join(f'<c r="{COLS[c - 1]}{r}" s="{style}"/>' for c in range(first_col, last_col + 1))
    return f'<row r="{r}" spans="{first_col}:{last_col}">{cells}</row>'


def formatted_only_row(r, style=1):
    return f'<row r="{r}" s="{style}" customFormat="1"/>'


def block(book, content_rows, content_cols, fmt_rows, fmt_cols, start_row=1):
    """Content rows 1..content_rows (from start_row), styled cells out to fmt_cols,
    then styled-only rows down to fmt_rows."""
    for r in range(start_row, fmt_rows + 1):
        if r <= content_rows:
            row = content_row(book, r, content_cols)
            if fmt_cols > content_cols:
                extra = "".join(f'<c r="{COLS[c - 1]}{r}" s="1"/>' for c in range(content_cols + 1, fmt_cols + 1))
                row = row[:-6] + extra + "</row>"
            yield row
        else:
            yield styled_row(r, 1, fmt_cols)


def add_comments(book_sheet_index, sheet, refs):
    n = book_sheet_index
    comments = XML_HEAD + f'<comments xmlns="{MAIN}"><authors><author>Tess</author></authors><commentList>' \
        + "".join(f'<comment ref="{ref}" authorId="0"><text><t>Note at {ref}</t></text></comment>' for ref in refs) \
        + "</commentList></comments>"
    shapes = "".join(
        '<v:shape type="#_x0000_t202" style="position:absolute;visibility:hidden" fillcolor="#ffffe1">'
        '<x:ClientData ObjectType="Note"><x:MoveWithCells/><x:SizeWithCells/>'
        f'<x:Row>{row_of(ref) - 1}</x:Row><x:Column>{col_of(ref) - 1}</x:Column></x:ClientData></v:shape>'
        for ref in refs)
    vml = ('<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" '
           'xmlns:x="urn:schemas-microsoft-com:office:excel">'
           '<v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" path="m,l,21600r21600,l21600,xe"/>'
           + shapes + "</xml>")
    sheet.parts.append((f"xl/comments{n}.xml", CT + "spreadsheetml.comments+xml", comments))
    sheet.parts.append((f"xl/drawings/vmlDrawing{n}.vml", None, vml))
    sheet.rel("comments", f"../comments{n}.xml")
    rid = sheet.rel("vmlDrawing", f"../drawings/vmlDrawing{n}.vml")
    sheet.elements["legacyDrawing"] = f'<legacyDrawing r:id="{rid}"/>'


def add_chart(n, sheet, sheet_name, anchor_from, anchor_to, data_rows):
    C = "http://schemas.openxmlformats.org/drawingml/2006/chart"
    A = "http://schemas.openxmlformats.org/drawingml/2006/main"
    X = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing"
    chart = XML_HEAD + f'<c:chartSpace xmlns:c="{C}" xmlns:a="{A}" xmlns:r="{REL}"><c:chart><c:plotArea><c:layout/>' \
        '<c:barChart><c:barDir val="col"/><c:grouping val="clustered"/><c:ser><c:idx val="0"/><c:order val="0"/>' \
        f"<c:val><c:numRef><c:f>'{sheet_name}'!$B$1:$B${data_rows}</c:f></c:numRef></c:val></c:ser>" \
        '<c:axId val="1"/><c:axId val="2"/></c:barChart>' \
        '<c:catAx><c:axId val="1"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:axPos val="b"/><c:crossAx val="2"/></c:catAx>' \
        '<c:valAx><c:axId val="2"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:axPos val="l"/><c:crossAx val="1"/></c:valAx>' \
        "</c:plotArea></c:chart></c:chartSpace>"
    (fc, fr), (tc, tr) = anchor_from, anchor_to
    drawing = XML_HEAD + f'<xdr:wsDr xmlns:xdr="{X}" xmlns:a="{A}" xmlns:r="{REL}" xmlns:c="{C}">' \
        f'<xdr:twoCellAnchor editAs="oneCell"><xdr:from><xdr:col>{fc}</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>{fr}</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from>' \
        f'<xdr:to><xdr:col>{tc}</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>{tr}</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>' \
        '<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="2" name="Chart 1"/><xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr>' \
        '<xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">' \
        '<c:chart r:id="rId1"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor></xdr:wsDr>'
    sheet.parts.append((f"xl/charts/chart{n}.xml", CT + "drawingml.chart+xml", chart))
    sheet.parts.append((f"xl/drawings/drawing{n}.xml", CT + "drawing+xml", drawing))
    sheet.parts.append((f"xl/drawings/_rels/drawing{n}.xml.rels", None, XML_HEAD
                        + f'<Relationships xmlns="{PKG_REL}"><Relationship Id="rId1" Type="{REL}/chart" '
                        f'Target="../charts/chart{n}.xml"/></Relationships>'))
    rid = sheet.rel("drawing", f"../drawings/drawing{n}.xml")
    sheet.elements["drawing"] = f'<drawing r:id="{rid}"/>'


def add_hyperlinks(sheet, links):
    """links: (ref, external url or None, location or None)"""
    items = []
    for ref, url, loc in links:
        if url:
            rid = sheet.rel("hyperlink", url, external=True)
            items.append(f'<hyperlink ref="{ref}" r:id="{rid}"/>')
        else:
            items.append(f'<hyperlink ref="{ref}" location="{esc(loc)}" display="{esc(loc)}"/>')
    sheet.elements["hyperlinks"] = "<hyperlinks>" + "".join(items) + "</hyperlinks>"


def add_table(n, sheet, ref, columns):
    cols = "".join(f'<tableColumn id="{i}" name="{esc(c)}"/>' for i, c in enumerate(columns, 1))
    table = XML_HEAD + f'<table xmlns="{MAIN}" id="{n}" name="Table{n}" displayName="Table{n}" ref="{ref}">' \
        f'<autoFilter ref="{ref}"/><tableColumns count="{len(columns)}">{cols}</tableColumns>' \
        '<tableStyleInfo name="TableStyleMedium9" showFirstColumn="0" showLastColumn="0" showRowStripes="1" showColumnStripes="0"/></table>'
    sheet.parts.append((f"xl/tables/table{n}.xml", CT + "spreadsheetml.table+xml", table))
    rid = sheet.rel("table", f"../tables/table{n}.xml")
    sheet.elements["tableParts"] = f'<tableParts count="1"><tablePart r:id="{rid}"/></tableParts>'


def row_of(ref):
    return int("".join(ch for ch in ref if ch.isdigit()))


def col_of(ref):
    n = 0
    for ch in ref:
        if ch.isalpha():
            n = n * 26 + ord(ch.upper()) - 64
    return n


def merges(*refs):
    return f'<mergeCells count="{len(refs)}">' + "".join(f'<mergeCell ref="{r}"/>' for r in refs) + "</mergeCells>"


CF = ('<conditionalFormatting sqref="{}"><cfRule type="cellIs" dxfId="0" priority="1" operator="greaterThan">'
      "<formula>500</formula></cfRule></conditionalFormatting>")
DV = ('<dataValidations count="1"><dataValidation type="whole" operator="between" allowBlank="1" sqref="{}">'
      "<formula1>0</formula1><formula2>1000</formula2></dataValidation></dataValidations>")

# ---- the benchmark workbooks -------------------------------------------------


def big_full_height(path):
    """One sheet, 12 formatted columns down to the last row of the sheet: every
    row carries the format and its first and last cells a border of their own
    (a 100 MB sheet part, 8.5 MB compressed)."""
    book = Book()

    def rows():
        for r in range(1, MAX_ROW + 1):
            if r <= 20:
                yield content_row(book, r, 5)
            else:
                yield (f'<row r="{r}" spans="1:12" s="1" customFormat="1">'
                       f'<c r="A{r}" s="1"/><c r="L{r}" s="1"/></row>')
    sh = Sheet("Data", rows(), f"A1:L{MAX_ROW}")
    sh.elements["cols"] = '<cols><col min="1" max="12" width="12.7109375" style="1" customWidth="1"/></cols>'
    book.sheets.append(sh)
    save(book, path)


def big_100k(path, last_row=100000):
    """100,000 formatted rows: row formatting plus three styled cells each
    (50 rows of content, the rest surplus)."""
    book = Book()

    def rows():
        for r in range(1, last_row + 1):
            if r <= 50:
                yield content_row(book, r, 8)
            else:
                cells = "".join(f'<c r="{c}{r}" s="1"/>' for c in ("A", "B", "C"))
                yield f'<row r="{r}" s="3" customFormat="1">{cells}</row>'
    sh = Sheet("Rows", rows(), f"A1:H{last_row}")
    sh.elements["cols"] = '<cols><col min="1" max="8" width="12" customWidth="1"/></cols>'
    book.sheets.append(sh)
    save(book, path)


def big_real(path):
    """A real-sized workbook: several sheets with the usual features."""
    book = Book()
    s1 = Sheet("Sales", block(book, 20000, 15, 60000, 20), "A1:T60000")
    s1.elements["sheetViews"] = ('<sheetViews><sheetView workbookViewId="0"><pane ySplit="1" topLeftCell="A2" '
                                 'activePane="bottomLeft" state="frozen"/><selection pane="bottomLeft" activeCell="A2" sqref="A2"/>'
                                 "</sheetView></sheetViews>")
    s1.elements["mergeCells"] = merges("P1:Q1", "A20001:C20003")
    s1.elements["conditionalFormatting"] = CF.format("B2:O20000")
    s1.elements["dataValidations"] = DV.format("B2:B30000")
    add_hyperlinks(s1, [("A1", "https://example.com/sales", None), ("B1", None, "Summary!A1")])
    add_comments(1, s1, ["A1", "C100", "T50000"])
    add_chart(1, s1, "Sales", (16, 2), (24, 20), 100)
    s2 = Sheet("Summary", block(book, 500, 10, 5000, 52), "A1:AZ5000")
    s2.elements["cols"] = '<cols><col min="1" max="60" width="10" style="1" customWidth="1"/></cols>'
    add_table(1, s2, "A1:J500", ["Item"] + [f"Value {i}" for i in range(2, 11)])
    s3 = Sheet("Empty", iter(()), "A1")
    s4 = Sheet("Notes", block(book, 300, 6, 20000, 6), "A1:F20000")
    add_comments(4, s4, ["B10", "F19000"])
    add_hyperlinks(s4, [("A2", "https://example.com/notes", None)])
    book.sheets += [s1, s2, s3, s4]
    book.names = [("Sales_Data", None, "Sales!$A$1:$O$20000"), ("_xlnm.Print_Area", 0, "Sales!$A$1:$T$60000"),
                  ("Whole", None, "Summary!$A:$AZ"), ("Local", 3, "Notes!$B$2")]
    save(book, path)


# ---- small workbooks, one feature beyond the content each --------------------

def small_books():
    def one(name, rows, dim, setup=None, sheet_name="Sheet1"):
        book = Book()
        sh = Sheet(sheet_name, rows(book), dim)
        book.sheets.append(sh)
        if setup:
            setup(book, sh)
        return name, book

    def std(book):
        return block(book, 10, 5, 40, 12)

    def offset(book):
        # Content B3:E5, formatting out to F9: the used range does not start at A1.
        for r in range(3, 10):
            cells = "".join(f'<c r="{COLS[c - 1]}{r}"><v>{r * c}</v></c>' if r <= 5 and c <= 5
                            else f'<c r="{COLS[c - 1]}{r}" s="1"/>' for c in range(2, 7))
            yield f'<row r="{r}">{cells}</row>'

    def empty_string_formula(book):
        yield content_row(book, 1, 3)
        yield '<row r="15"><c r="D15" t="str"><f>""</f><v></v></c></row>'
        for r in range(16, 30):
            yield styled_row(r, 1, 8)

    def shared_formula(book):
        yield '<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f t="shared" ref="B1:B50" si="0">A1*2</f><v>2</v></c></row>'
        for r in range(2, 6):
            yield f'<row r="{r}"><c r="A{r}"><v>{r}</v></c><c r="B{r}"><f t="shared" si="0"/><v>{2 * r}</v></c></row>'
        for r in range(6, 51):
            yield styled_row(r, 1, 4)

    def no_r(book):
        yield "<row><c><v>1</v></c><c><v>2</v></c><c/><c s=\"1\"/></row>"
        yield '<row><c t="s"><v>' + str(book.s("x")) + "</v></c></row>"
        for _ in range(10):
            yield '<row><c s="1"/><c s="1"/><c s="1"/><c s="1"/><c s="1"/></row>'

    def row_formats(book):
        for r in range(1, 31):
            yield content_row(book, r, 4) if r <= 10 else formatted_only_row(r)

    def array_formula(book):
        yield '<row r="1"><c r="A1"><v>1</v></c><c r="B1"><f t="array" ref="B1:B3">A1:A3*2</f><v>2</v></c></row>'
        yield '<row r="2"><c r="A2"><v>2</v></c><c r="B2"><v>4</v></c></row>'
        yield '<row r="3"><c r="A3"><v>3</v></c><c r="B3"><v>6</v></c></row>'
        for r in range(4, 20):
            yield styled_row(r, 1, 6)

    def set_elements(**kw):
        def apply(book, sh):
            sh.elements.update(kw)
        return apply

    def comments(book, sh):
        add_comments(1, sh, ["B2", "H30"])

    def hyperlinks(book, sh):
        add_hyperlinks(sh, [("A1", "https://example.com/a", None), ("H25", "https://example.com/h", None),
                            ("C3", None, "Sheet1!K40")])

    def names(book, sh):
        book.names = [("Block", None, "Sheet1!$A$1:$L$40"), ("_xlnm.Print_Area", 0, "Sheet1!$A$1:$L$40"),
                      ("Beyond", None, "Sheet1!$K$35"), ("Const", None, "42")]

    def chart(book, sh):
        add_chart(1, sh, "Sheet1", (6, 12), (11, 30), 10)

    def table(book, sh):
        add_table(1, sh, "A1:E10", ["Item", "B", "C", "D", "E"])

    def cols(book, sh):
        sh.elements["cols"] = '<cols><col min="1" max="3" width="9"/><col min="4" max="13" width="11" style="1" customWidth="1"/></cols>'

    def multi(book, sh):
        book.sheets.append(Sheet("Empty", iter(()), "A1"))
        book.sheets.append(Sheet("Second", block(book, 3, 3, 25, 9), "A1:I25"))
        book.names = [("Local", 2, "Second!$C$3")]

    yield one("formatted-block.xlsx", std, "A1:L40")
    yield one("offset-start.xlsx", offset, "B3:F9")
    yield one("empty-string-formula.xlsx", empty_string_formula, "A1:H29")
    yield one("shared-formula-ref-beyond.xlsx", shared_formula, "A1:D50")
    yield one("array-formula.xlsx", array_formula, "A1:F19")
    yield one("no-row-or-cell-r.xlsx", no_r, "A1:E12")
    yield one("row-formats-beyond.xlsx", row_formats, "A1:D30")
    yield one("column-styles-beyond.xlsx", std, "A1:M40", cols)
    yield one("merge-beyond.xlsx", std, "A1:L40", set_elements(mergeCells=merges("A2:B3", "D9:G12", "H20:I22")))
    yield one("cf-dv-beyond.xlsx", std, "A1:L40",
              set_elements(conditionalFormatting=CF.format("A1:Z100"), dataValidations=DV.format("C5:C30 J2:K3")))
    yield one("comments-beyond.xlsx", std, "A1:L40", comments)
    yield one("hyperlinks-beyond.xlsx", std, "A1:L40", hyperlinks)
    yield one("names-beyond.xlsx", std, "A1:L40", names)
    yield one("chart-beyond.xlsx", std, "A1:L40", chart)
    yield one("table-autofilter.xlsx", std, "A1:L40", table)
    yield one("pane-selection-beyond.xlsx", std, "A1:L40", set_elements(sheetViews=(
        '<sheetViews><sheetView workbookViewId="0"><pane xSplit="2" ySplit="3" topLeftCell="C25" activePane="bottomRight" state="frozen"/>'
        '<selection pane="bottomRight" activeCell="J38" sqref="J38:K39"/></sheetView></sheetViews>')))
    yield one("protected-sheet.xlsx", std, "A1:L40", set_elements(sheetProtection='<sheetProtection sheet="1" objects="1" scenarios="1"/>'))
    yield one("three-sheets.xlsx", std, "A1:L40", multi)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "surplus":
        os.makedirs(os.path.dirname(os.path.abspath(sys.argv[3])), exist_ok=True)
        big_100k(sys.argv[3], 50 + int(sys.argv[2]))
        return
    if len(sys.argv) != 3 or sys.argv[1] not in ("big", "small"):
        sys.exit(__doc__)
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    if sys.argv[1] == "big":
        big_full_height(os.path.join(out, "full-height-12-columns.xlsx"))
        big_100k(os.path.join(out, "formatted-100000-rows.xlsx"))
        big_real(os.path.join(out, "real-sized.xlsx"))
    else:
        for name, book in small_books():
            save(book, os.path.join(out, name))


if __name__ == "__main__":
    main()
