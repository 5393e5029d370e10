#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Generates pictures, and workbooks holding them, with every chunk and marker kind
that carries something besides pixels.

    make-pictures.py files DIR      the PNG and JPEG files alone
    make-pictures.py workbooks DIR  .xlsx workbooks with those pictures in xl/media
                                    (some stored, some deflated) and a JPEG preview

PNGs are written chunk by chunk (fast zlib level, image data split over several
IDAT chunks) so a recompression has something to gain; JPEGs come from PIL with
its standard Huffman tables and segments spliced in. Output is deterministic.
"""
import io
import os
import struct
import sys
import zipfile
import zlib

from PIL import Image, ImageCms

REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
THUMB_REL = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail"


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def srgb_profile():
    return ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()


def gradient(width, height, channels, depth=8):
    """Raw scanlines, each with a filter byte (cycling through the five filters'
    numbers keeps them in the data the recompression must keep)."""
    top = (1 << depth) - 1
    rows = []
    for y in range(height):
        row = bytearray([y % 5 if y % 3 else 0])
        for x in range(width):
            for c in range(channels):
                value = ((x * (c + 1) * 7 + y * 3) ^ (x * y >> 4)) % (top + 1)
                row += value.to_bytes(depth // 8, "big") if depth >= 8 else bytes([value])
        rows.append(bytes(row))
    return b"".join(rows)


def png(ihdr, raw, before=(), after=(), idat_parts=3, level=1, plte=None, trns=None):
    stream = zlib.compress(raw, level)
    step = max(1, len(stream) // idat_parts + 1)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr)
    for c in before:
        out += c
    if plte:
        out += chunk(b"PLTE", plte)
    if trns:
        out += chunk(b"tRNS", trns)
    for at in range(0, len(stream), step):
        out += chunk(b"IDAT", stream[at:at + step])
    for c in after:
        out += c
    return out + chunk(b"IEND", b"")


def ihdr(width, height, depth, colour, interlace=0):
    return struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)


def packed_indices(width, height, depth):
    rows = []
    per_byte = 8 // depth
    for y in range(height):
        row = bytearray([1])
        for x in range(0, width, per_byte):
            byte = 0
            for k in range(per_byte):
                byte = (byte << depth) | (((x + k) // 3 + y // 2) % (1 << depth))
            row.append(byte)
        rows.append(bytes(row))
    return b"".join(rows)


def png_files():
    text = [chunk(b"tEXt", b"Title\x00Quarterly figures"),
            chunk(b"zTXt", b"Comment\x00\x00" + zlib.compress(b"made for the recompression tests")),
            chunk(b"iTXt", b"Author\x00\x00\x00en\x00Autor\x00M\xc3\xbcller")]
    colour = [chunk(b"sRGB", b"\x00"), chunk(b"gAMA", struct.pack(">I", 45455)),
              chunk(b"cHRM", struct.pack(">8I", 31270, 32900, 64000, 33000, 30000, 60000,
                                         15000, 6000))]
    phys = chunk(b"pHYs", struct.pack(">IIB", 5906, 5906, 1))
    iccp = chunk(b"iCCP", b"sRGB profile\x00\x00" + zlib.compress(srgb_profile()))
    time = chunk(b"tIME", struct.pack(">HBBBBB", 2024, 5, 17, 9, 30, 0))
    return {
        "rgb-colour-chunks.png": png(ihdr(120, 80, 8, 2), gradient(120, 80, 3),
                                     before=colour + [phys], after=text + [time]),
        "rgba-iccp.png": png(ihdr(96, 64, 8, 6), gradient(96, 64, 4), before=[iccp, phys],
                             idat_parts=5),
        "palette-alpha.png": png(ihdr(100, 40, 4, 3), packed_indices(100, 40, 4),
                                 before=[phys] + text[:1],
                                 plte=bytes((i * 17) % 256 for i in range(48)),
                                 trns=bytes(range(0, 256, 32))),
        "grey16-interlaced.png": png(ihdr(70, 50, 16, 0, 1), interlaced_grey16(70, 50),
                                     before=[chunk(b"gAMA", struct.pack(">I", 100000))]),
        "grey-alpha.png": png(ihdr(64, 64, 8, 4), gradient(64, 64, 2), after=text[2:]),
    }


def interlaced_grey16(width, height):
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
              (0, 1, 1, 2)]
    out = b""
    for x0, y0, dx, dy in passes:
        w = (width - x0 + dx - 1) // dx if width > x0 else 0
        h = (height - y0 + dy - 1) // dy if height > y0 else 0
        if w and h:
            out += gradient(w, h, 1, 16)
    return out


def segment(code, payload):
    return bytes([0xFF, code]) + struct.pack(">H", len(payload) + 2) + payload


def splice_after_app0(jpeg, segments):
    """Puts segments after SOI and, when there is one, PIL's JFIF APP0."""
    at = 2
    if jpeg[2:4] == b"\xff\xe0":
        at = 4 + struct.unpack(">H", jpeg[4:6])[0]
    return jpeg[:at] + b"".join(segments) + jpeg[at:]


def photo(width, height, mode):
    img = Image.new("RGB", (width, height))
    img.putdata([((x * 5 + y) % 256, (x * y) % 256, (255 - y * 3) % 256)
                 for y in range(height) for x in range(width)])
    return img.convert(mode)


def jpeg(img, **options):
    out = io.BytesIO()
    img.save(out, "JPEG", quality=88, optimize=False, **options)
    return out.getvalue()


def jpeg_files():
    exif = Image.Exif()
    exif[0x010F] = "Tessaline test camera"
    exif[0x0132] = "2024:05:17 09:30:00"
    adobe = segment(0xEE, b"Adobe\x00\x64\x00\x00\x00\x00\x01")
    comment = segment(0xFE, b"a comment kept in place")
    icc = srgb_profile()
    return {
        "baseline-exif-icc-adobe.jpg": splice_after_app0(
            jpeg(photo(160, 120, "RGB"), exif=exif.tobytes(), icc_profile=icc),
            [adobe, comment]),
        "progressive-icc.jpg": splice_after_app0(
            jpeg(photo(150, 100, "RGB"), progressive=True, icc_profile=icc), [comment]),
        "grey-baseline.jpg": jpeg(photo(90, 70, "L")),
        "grey-progressive-com.jpg": splice_after_app0(
            jpeg(photo(90, 70, "L"), progressive=True), [comment]),
        "cmyk-adobe.jpg": jpeg(photo(64, 48, "CMYK")),
        "thumbnail.jpeg": jpeg(photo(256, 180, "RGB"), subsampling=2),
    }


def picture_files():
    files = png_files()
    files.update(jpeg_files())
    return files


def write_files(folder):
    os.makedirs(folder, exist_ok=True)
    for name, data in sorted(picture_files().items()):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def workbook_with(pictures, path, thumbnail=None):
    """An openpyxl workbook showing the pictures (openpyxl copies their bytes as
    they are), then rewritten with the pictures stored or deflated in turn and a
    preview added, as different writers leave them."""
    import openpyxl
    from openpyxl.drawing.image import Image as Picture

    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"] = "pictures"
    for row, data in enumerate(pictures):
        img = Picture(io.BytesIO(data))
        ws.add_image(img, "B%d" % (row * 12 + 2))
    plain = io.BytesIO()
    wb.save(plain)
    source = zipfile.ZipFile(io.BytesIO(plain.getvalue()))
    with zipfile.ZipFile(path, "w") as out:
        for n, info in enumerate(source.infolist()):
            data = source.read(info.filename)
            if info.filename == "[Content_Types].xml" and thumbnail:
                data = data.replace(b"<Default ", b'<Default Extension="jpeg" '
                                    b'ContentType="image/jpeg"/><Default ', 1)
            if info.filename == "_rels/.rels" and thumbnail:
                data = data.replace(b"</Relationships>", b'<Relationship Id="rIdThumb" Type="'
                                    + THUMB_REL.encode() + b'" Target="docProps/thumbnail.jpeg"/>'
                                    b"</Relationships>")
            method = zipfile.ZIP_DEFLATED
            if info.filename.startswith("xl/media/") and n % 2 == 0:
                method = zipfile.ZIP_STORED
            entry = zipfile.ZipInfo(info.filename, date_time=(2024, 5, 17, 9, 30, 0))
            out.writestr(entry, data, compress_type=method, compresslevel=6)
        if thumbnail:
            entry = zipfile.ZipInfo("docProps/thumbnail.jpeg", date_time=(2024, 5, 17, 9, 30, 0))
            out.writestr(entry, thumbnail, compress_type=zipfile.ZIP_STORED)


def write_workbooks(folder):
    os.makedirs(folder, exist_ok=True)
    files = picture_files()
    # Previews as spreadsheet applications write them: a few bytes after the end.
    thumbnail = files.pop("thumbnail.jpeg") + b"\0\0\0"
    pngs = [files[n] for n in sorted(files) if n.endswith(".png")]
    jpegs = [files[n] for n in sorted(files) if n.endswith(".jpg")]
    workbook_with(pngs + jpegs, os.path.join(folder, "pictures.xlsx"), thumbnail)
    workbook_with(pngs, os.path.join(folder, "png-pictures.xlsx"))
    workbook_with(jpegs, os.path.join(folder, "jpeg-pictures.xlsx"), thumbnail)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("files", "workbooks"):
        sys.exit(__doc__)
    (write_files if sys.argv[1] == "files" else write_workbooks)(sys.argv[2])


if __name__ == "__main__":
    main()
