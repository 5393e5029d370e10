#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""wrap-worksheet.py SHEET.xml PACKAGE.xlsx: wraps a worksheet found by the
worksheet fuzz target in a valid package, to keep it in fuzz/crashers."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "engine", "fidelity"))
import make_broken  # noqa: E402

if len(sys.argv) != 3:
    sys.exit(__doc__)
with open(sys.argv[1], "rb") as f:
    sheet = f.read()
with open(sys.argv[2], "wb") as f:
    f.write(make_broken.package(make_broken.workbook(sheet_xml=sheet)))
