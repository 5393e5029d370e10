#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Reduces generated workbooks full of pictures with tessaline-cli, plainly and
recompressed, and checks the recompressed ones with compare_recompressed.py:
every picture smaller with the same pixels, chunks or segments and method,
every other part the same bytes; each output opens in openpyxl.

    check_pictures.py TESSALINE_CLI MAKE_PICTURES_PY
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_recompressed  # noqa: E402


def main():
    cli, generator = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        source, plain, packed = (os.path.join(tmp, d) for d in ("in", "plain", "packed"))
        subprocess.run([sys.executable, generator, "workbooks", source], check=True)
        inputs = [os.path.join(source, n) for n in sorted(os.listdir(source))]
        usage = subprocess.run([cli, "--help"], capture_output=True, text=True).stdout
        trim_only = ["--trim-only"] if "--trim-only" in usage else []
        for folder, flags in ((plain, trim_only), (packed, ["--recompress"])):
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
    return failed


if __name__ == "__main__":
    sys.exit(main())
