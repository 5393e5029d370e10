#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""tessaline-cli --best (with and without --deep) against a general zip
re-compressor: advzip -z -4 -i 5 (zopfli on every entry) run on the
--trim-only output of the same workbooks. Fails when --best is larger on any
workbook; prints each workbook's bytes.

    best_vs_advzip.py [--generate SCRIPT:ARG]... [--skip NAME]... CLI PATH...

--generate runs `python3 SCRIPT ARG FOLDER` (a workbook generator of the
project) and adds the workbooks it writes. --skip leaves out the workbook of
that file name (one whose zopfli passes take minutes, measured by a benchmark
instead). Workbooks the program refuses
(damaged, encrypted) have no --trim-only output and are left out. Exit 0 when
--best is never larger, 1 when it is, 77 (skipped) when advzip is not
installed or a PATH is missing (the shared corpus is optional), 2 on a usage
error.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import time

ADVZIP = shutil.which("advzip")
# Workbooks are reduced and re-compressed as many at a time as there are
# processors: zopfli's passes are nearly all of the time.
JOBS = os.cpu_count() or 2
PACKAGES = (".xlsx", ".xlsm", ".xltx", ".xltm", ".xlsb")


def reduce(cli, folder, options, paths):
    start = time.monotonic()
    # Exit status 1 is expected on a corpus holding damaged workbooks.
    run = subprocess.run([cli, "-q", "-j", str(JOBS), "-o", folder] + options + paths,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=False)
    if run.returncode not in (0, 1):
        sys.exit(f"{cli} {' '.join(options)} failed: {run.stderr.decode(errors='replace')}")
    return time.monotonic() - start


def advzip(path):
    subprocess.run([ADVZIP, "-q", "-z", "-4", "-i", "5", path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def listed(paths, skip):
    """The paths, with a folder's workbooks named one by one where some are
    to be left out."""
    if not skip:
        return list(paths)
    kept = []
    for path in paths:
        names = sorted(os.listdir(path)) if os.path.isdir(path) else [""]
        for name in names:
            full = os.path.join(path, name) if name else path
            wanted = os.path.isdir(full) or ".xl" in os.path.splitext(full)[1].lower()
            if wanted and os.path.basename(full) not in skip:
                kept.append(full)
    return kept


def main():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("--generate", action="append", default=[])
    parser.add_argument("--skip", action="append", default=[])
    parser.add_argument("cli")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    if not ADVZIP:
        print("skipped: advzip is not installed (Debian package advancecomp)")
        return 77
    missing = [p for p in args.paths if not os.path.exists(p)]
    if missing:
        print(f"skipped: {', '.join(missing)} not there")
        return 77
    with tempfile.TemporaryDirectory() as work:
        paths = listed(args.paths, args.skip)
        for i, generator in enumerate(args.generate):
            script, arg = generator.split(":", 1)
            folder = os.path.join(work, f"generated{i}")
            subprocess.run([sys.executable, script, arg, folder], check=True,
                           stdout=subprocess.DEVNULL)
            paths.append(folder)
        return compare(args.cli, work, paths)


def compare(cli, work, paths):
    modes = ("trim-only", "default", "best", "best-deep", "advzip")
    folders = {m: os.path.join(work, m) for m in modes}
    seconds = {
        "trim-only": reduce(cli, folders["trim-only"], ["--trim-only"], paths),
        "default": reduce(cli, folders["default"], [], paths),
        "best": reduce(cli, folders["best"], ["--best"], paths),
        "best-deep": reduce(cli, folders["best-deep"], ["--best", "--deep"], paths),
    }
    names = sorted(n for n in os.listdir(folders["trim-only"]) if n.lower().endswith(PACKAGES))
    os.makedirs(folders["advzip"])
    for name in names:
        shutil.copyfile(os.path.join(folders["trim-only"], name),
                        os.path.join(folders["advzip"], name))
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
        list(pool.map(advzip, [os.path.join(folders["advzip"], n) for n in names]))
    seconds["advzip"] = time.monotonic() - start

    totals = dict.fromkeys(folders, 0)
    larger = []
    columns = ("trim-only", "default", "advzip", "best", "best-deep")
    print(f"{'workbook':46}" + "".join(f" {m:>10}" for m in columns))
    for name in names:
        size = {m: os.path.getsize(os.path.join(f, name)) for m, f in folders.items()}
        for mode, value in size.items():
            totals[mode] += value
        print(f"{name[:46]:46}" + "".join(f" {size[m]:10}" for m in columns))
        for mode in ("best", "best-deep"):
            if size[mode] > size["advzip"]:
                larger.append(f"{name}: --{mode} {size[mode]} > advzip {size['advzip']}")
    print(f"{'total (' + str(len(names)) + ' workbooks)':46}" +
          "".join(f" {totals[m]:10}" for m in columns))
    # advzip's seconds come on top of the --trim-only run it starts from.
    print(f"{'wall seconds, ' + str(JOBS) + ' at a time':46}" + "".join(f" {seconds[m]:10.1f}" for m in columns))
    for line in larger:
        print("LARGER", line)
    return 1 if larger or not names else 0


if __name__ == "__main__":
    sys.exit(main())
