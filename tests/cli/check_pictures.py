#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Reduces generated workbooks full of pictures with tessaline-cli, plainly and
recompressed, and checks the recompressed ones with compare_recompressed.py:
every picture smaller with the same pixels, chunks or segments and method,
every other part the same bytes; each output opens in openpyxl; --explain
counts the pictures zipfile finds and foresees the bytes the recompression
gives them, and says a legacy workbook's pictures are kept.

    check_pictures.py TESSALINE_CLI MAKE_PICTURES_PY LEGACY_XLS
"""
import json
import os
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare_recompressed  # noqa: E402


def picture_bytes(path):
    """Each PNG and JPEG picture part's bytes, by signature, as zipfile reads them."""
    found = {}
    with zipfile.ZipFile(path) as z:
        for name in z.namelist():
            data = z.read(name)
            if compare_recompressed.is_picture_part(name) and \
                    data.startswith((b"\x89PNG\r\n\x1a\n", b"\xff\xd8\xff")):
                found[name] = data
    return found


def explained(cli, path):
    run = subprocess.run([cli, "--explain", "--json", path], capture_output=True, text=True)
    return json.loads(run.stdout)["pictures"]


def explain_problems(cli, source, packed, legacy):
    problems = []
    for name in sorted(os.listdir(source)):
        before = picture_bytes(os.path.join(source, name))
        after = picture_bytes(os.path.join(packed, name.replace(".xlsx", "-reduced.xlsx")))
        expected = {
            "png": sum(d.startswith(b"\x89PNG") for d in before.values()),
            "jpeg": sum(d.startswith(b"\xff\xd8") for d in before.values()),
            "smaller": sum(before[n] != after[n] for n in before),
            "bytes_before": sum(len(d) for d in before.values()),
            "bytes_after": sum(len(d) for d in after.values()),
        }
        got = explained(cli, os.path.join(source, name))
        if got != expected:
            problems.append("%s: --explain says %s, the files %s" % (name, got, expected))
    if explained(cli, legacy) != {"kept_as_they_are": True}:
        problems.append("--explain does not say a legacy workbook's pictures are kept")
    return problems


def main():
    cli, generator, legacy = sys.argv[1], sys.argv[2], sys.argv[3]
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
        for problem in explain_problems(cli, source, packed, legacy):
            print(problem)
            failed = 1
    return failed


if __name__ == "__main__":
    sys.exit(main())
