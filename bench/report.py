#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""report.py RESULTS.jsonl: the engine benchmark table, best run per workbook,
and the targets checked on the workbook whose sheet reaches the last row."""
import json
import sys

TARGET_BOOK = "full-height-12-columns.xlsx"


def main():
    best = {}
    for line in open(sys.argv[1]):
        r = json.loads(line)
        if "error" in r["trim"]:
            print(f"{r['workbook']}: {r['trim']['error']}")
            continue
        name = r["workbook"]
        if name not in best or r["trim"]["total_s"] < best[name]["trim"]["total_s"]:
            best[name] = r
    print(f"{'workbook':32} {'in MB':>7} {'out KB':>7} {'open':>6} {'find':>6} {'delete':>6} "
          f"{'save':>6} {'total':>6} {'peak MB':>7} {'floor':>6} {'tot/flr':>7} {'del/tot':>7}")
    for name, r in best.items():
        t, f = r["trim"], r["floor"]
        print(f"{name:32} {r['bytes_in'] / 1e6:7.2f} {r['bytes_out'] / 1e3:7.1f} {t['open_s']:6.3f} "
              f"{t['find_s']:6.3f} {t['delete_s']:6.3f} {t['save_s']:6.3f} {t['total_s']:6.3f} "
              f"{t['peak_rss_kb'] / 1024:7.1f} {f['floor_s']:6.3f} {t['total_s'] / f['floor_s']:7.3f} "
              f"{t['delete_s'] / t['total_s'] if t['total_s'] else 0:7.3f}")
    if TARGET_BOOK in best:
        t, f = best[TARGET_BOOK]["trim"], best[TARGET_BOOK]["floor"]
        deleted = sum(s["rows_deleted"] + s["columns_deleted"] for s in t["sheets"])
        print(f"\n{TARGET_BOOK}: {deleted} deletions; floor = inflate {f['inflate_s']:.3f} s + "
              f"deflate {f['deflate_s']:.3f} s")
        checks = [("total <= half the floor", t["total_s"] <= f["floor_s"] / 2),
                  ("peak memory < 100 MB", t["peak_rss_kb"] / 1024 < 100),
                  ("delete loop < a tenth of the total", t["delete_s"] < t["total_s"] / 10)]
        for text, ok in checks:
            print(f"  {'met ' if ok else 'MISSED'} {text}")


if __name__ == "__main__":
    main()
