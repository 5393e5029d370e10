#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Checks that the deep step left every phonetic setting naming the same font.

    check_phonetic.py LIST

LIST holds lines "BEFORE<TAB>AFTER", workbook packages (XML or binary) before
and after the step. For XML ones every phonetic setting of a sheet, an inline
or shared string or a comment must name a font with the same attributes (as
openpyxl reads the font); for binary ones each sheet's setting a font of the
same bytes. Prints OK and how many settings were checked, or the differences.
"""
import importlib.util
import os
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import compare_deep as xml  # noqa: E402

# The binary workbooks' script, whose name this folder's takes.
sys.path.append(os.path.join(HERE, "..", "xlsb"))

spec = importlib.util.spec_from_file_location(
    "binary_compare", os.path.join(HERE, "..", "xlsb", "compare_deep.py"))
binary = importlib.util.module_from_spec(spec)
spec.loader.exec_module(binary)


def main(listing):
    problems, settings = [], 0
    with open(listing, encoding="utf-8") as f:
        pairs = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    for before, after in pairs:
        with zipfile.ZipFile(before) as za, zipfile.ZipFile(after) as zb:
            name = os.path.basename(before)
            if before.lower().endswith(".xlsb"):
                a = binary.phonetic_fonts(za)
                settings += sum(len(v) for v in a.values())
                if a != binary.phonetic_fonts(zb):
                    problems.append(f"{name}: a sheet's phonetic setting names another font")
            else:
                settings += len(xml.phonetic_fonts(za))
                found = []
                xml.check_phonetic(za, zb, found)
                problems += [f"{name}: {p}" for p in found]
    print("\n".join(problems[:20]) if problems else f"OK {settings}")


if __name__ == "__main__":
    main(sys.argv[1])
