#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Reduces generated workbooks full of pictures with tessaline-cli, plainly and
recompressed, and checks the recompressed ones with compare_recompressed.py:
every picture smaller with the same pixels, chunks or segments and method,
every other part the same bytes; each output opens in openpyxl; --explain
counts the pictures zipfile finds and gives the bytes they take in the
package before and after a default save, as zipfile finds them in the
trimmed and the default output (a PNG bomb too, which only deflating the
part makes smaller), and says a legacy workbook's pictures are kept.

    check_pictures.py TESSALINE_CLI MAKE_PICTURES_PY LEGACY_XLS
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_recompressed  # noqa: E402

BOMB = "png-bomb.xlsx"
PACKAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data",
                       "sheetjs-merge_cells.xlsx")


def picture_parts(path):
    """Each PNG and JPEG picture part, by signature, as zipfile reads it: its
    kind and the bytes it takes in the package."""
    found = {}
    with zipfile.ZipFile(path) as z:
        for info in z.infolist():
            data = z.read(info)
            if compare_recompressed.is_picture_part(info.filename) and \
                    data.startswith((b"\x89PNG\r\n\x1a\n", b"\xff\xd8\xff")):
                found[info.filename] = (data[:1], info.compress_size)
    return found


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def write_png_bomb(path, base):
    """A workbook whose one picture is a sound PNG of 6000 x 6000 16-bit RGBA
    zeros: 288 MB of image data in 280 KB, which the picture step leaves as
    it is and deflating the part brings down to a few hundred bytes."""
    width = height = 6000
    z = zlib.compressobj(6)
    row = bytes(1 + width * 8)
    stream = b"".join(z.compress(row) for _ in range(height)) + z.flush()
    png = b"\x89PNG\r\n\x1a\n" + \
        chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 16, 6, 0, 0, 0)) + \
        chunk(b"IDAT", stream) + chunk(b"IEND", b"")
    with zipfile.ZipFile(base) as src, \
            zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for info in src.infolist():
            out.writestr(info, src.read(info))
        out.writestr("xl/media/image1.png", png, zipfile.ZIP_STORED)


def explained(cli, path):
    run = subprocess.run([cli, "--explain", "--json", path], capture_output=True, text=True)
    return json.loads(run.stdout)["pictures"]


def explain_problems(cli, source, plain, standard, legacy):
    problems = []
    for name in sorted(os.listdir(source)):
        output = name.replace(".xlsx", "-reduced.xlsx")
        before = picture_parts(os.path.join(plain, output))
        after = picture_parts(os.path.join(standard, output))
        expected = {
            "png": sum(kind == b"\x89" for kind, _ in before.values()),
            "jpeg": sum(kind == b"\xff" for kind, _ in before.values()),
            "smaller": sum(after[n][1] < before[n][1] for n in before),
            "bytes_before": sum(size for _, size in before.values()),
            "bytes_after": sum(size for _, size in after.values()),
        }
        got = explained(cli, os.path.join(source, name))
        if got != expected:
            problems.append("%s: --explain says %s, the files %s" % (name, got, expected))
        if name == BOMB and not (got["smaller"] == 1 and got["bytes_after"] * 100 < got["bytes_before"]):
            problems.append("--explain does not see the PNG bomb made smaller: %s" % got)
    if explained(cli, legacy) != {"kept_as_they_are": True}:
        problems.append("--explain does not say a legacy workbook's pictures are kept")
    return problems


def main():
    cli, generator, legacy = sys.argv[1], sys.argv[2], sys.argv[3]
    with tempfile.TemporaryDirectory() as tmp:
        source, plain, packed = (os.path.join(tmp, d) for d in ("in", "plain", "packed"))
        subprocess.run([sys.executable, generator, "workbooks", source], check=True)
        write_png_bomb(os.path.join(source, BOMB), PACKAGE)
        inputs = [os.path.join(source, n) for n in sorted(os.listdir(source))]
        usage = subprocess.run([cli, "--help"], capture_output=True, text=True).stdout
        trim_only = ["--trim-only"] if "--trim-only" in usage else []
        standard = os.path.join(tmp, "default")
        for folder, flags in ((plain, trim_only), (packed, ["--recompress"]), (standard, [])):
            os.makedirs(folder)
            subprocess.run([cli, "-q"] + flags + ["-o", folder] + inputs, check=True)
        sys.argv = ["compare_recompressed.py", plain, packed]
        failed = compare_recompressed.main()
        pictures = compare_recompressed.PICTURES
        if pictures["png"] < 10 or pictures["jpeg"] < 8 or pictures["after"] >= pictures["before"]:
            print("too few pictures made smaller: %s" % pictures)
            failed = 1
        import openpyxl
        for name in sorted(os.listdir(packed)):
            openpyxl.load_workbook(os.path.join(packed, name))
        for problem in explain_problems(cli, source, plain, standard, legacy):
            print(problem)
            failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main())
