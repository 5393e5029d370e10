#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Renders two workbooks with LibreOffice and compares the pages pixel for pixel.

    render_compare.py BEFORE AFTER

Each workbook goes to PDF (soffice --headless), each page to a 50 dpi image
(pdftoppm), and every pair of pages through ImageMagick's compare -metric AE.
Prints OK, SKIP (a tool is missing) or what differs.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile


def pages(workbook, folder, name):
    out = os.path.join(folder, name)
    os.makedirs(out)
    copy = os.path.join(out, "book" + os.path.splitext(workbook)[1])
    shutil.copy(workbook, copy)
    profile = "file://" + os.path.join(folder, "profile")
    subprocess.run(["soffice", f"-env:UserInstallation={profile}", "--headless",
                    "--convert-to", "pdf", "--outdir", out, copy],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    subprocess.run(["pdftoppm", "-r", "50", "-png", os.path.join(out, "book.pdf"),
                    os.path.join(out, "page")], check=True)
    return sorted(glob.glob(os.path.join(out, "page*.png")))


def main(before, after):
    if not all(shutil.which(t) for t in ("soffice", "pdftoppm", "compare")):
        print("SKIP")
        return
    with tempfile.TemporaryDirectory() as folder:
        a, b = pages(before, folder, "a"), pages(after, folder, "b")
        if len(a) != len(b) or not a:
            print(f"{len(a)} pages became {len(b)}")
            return
        for i, (x, y) in enumerate(zip(a, b)):
            run = subprocess.run(["compare", "-metric", "AE", x, y, "null:"],
                                 capture_output=True, text=True)
            if run.stderr.strip() != "0":
                print(f"page {i + 1}: {run.stderr.strip()} pixels differ")
                return
    print("OK")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
