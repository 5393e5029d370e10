#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""xls_report.py RESULTS.jsonl: the .xls benchmark table, best run per
workbook (engine and ssconvert each at their best), and the targets."""
import json
import sys


def main():
    engine, peer = {}, {}
    rows = {}
    for line in open(sys.argv[1]):
        r = json.loads(line)
        name = r["workbook"]
        if "error" in r["trim"]:
            print(f"{name}: {r['trim']['error']}")
            continue
        rows[name] = r
        if name not in engine or r["trim"]["total_s"] < engine[name]["total_s"]:
            engine[name] = r["trim"]
        if name not in peer or r["peer_s"] < peer[name][0]:
            peer[name] = (r["peer_s"], r["peer_kb"])
    print(f"{'workbook':26} {'in MB':>6} {'out KB':>7} {'open':>6} {'find':>6} {'delete':>6} "
          f"{'save':>6} {'total':>6} {'peak MB':>7} {'ssconvert':>9} {'peak MB':>7} {'faster':>6}")
    for name, t in engine.items():
        r = rows[name]
        p_s, p_kb = peer[name]
        print(f"{name:26} {r['bytes_in'] / 1e6:6.2f} {r['bytes_out'] / 1e3:7.1f} {t['open_s']:6.3f} "
              f"{t['find_s']:6.3f} {t['delete_s']:6.3f} {t['save_s']:6.3f} {t['total_s']:6.3f} "
              f"{t['peak_rss_kb'] / 1024:7.1f} {p_s:9.2f} {p_kb / 1024:7.1f} "
              f"{p_s / t['total_s']:6.1f}")
    print()
    for name, t in engine.items():
        r = rows[name]
        limit = 30 + 2 * r["bytes_in"] / 2**20
        deleted = sum(s["rows_deleted"] + s["columns_deleted"] for s in t["sheets"])
        print(f"{name}: {deleted} deletions")
        for text, ok in [("at least ten times faster than ssconvert",
                          peer[name][0] >= 10 * t["total_s"]),
                         (f"peak memory under {limit:.1f} MB", t["peak_rss_kb"] / 1024 < limit)]:
            print(f"  {'met ' if ok else 'MISSED'} {text}")


if __name__ == "__main__":
    main()
