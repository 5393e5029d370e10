#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""The page in headless Chromium against tessaline-cli.

    page_test.py SITE CLI DATA [CORPUS]

Serves SITE with scripts/serve-web.py, which logs every request, gives the
page the workbooks of DATA (and of CORPUS when it is there) through its file
picker, and checks that every reduced copy the page offers is byte for byte
the command line's, every failure shows the command line's sentence and
kind, the page's main thread answers while the engine works, a cancel stops
the run, and that the page asked the server for nothing once it had loaded.
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
WORKBOOK_EXTENSIONS = (".xlsx", ".xlsm", ".xltx", ".xltm", ".xlsb", ".xls", ".xlt")

SITE = CLI = DATA = CORPUS = None


def workbooks(folder):
    return sorted(os.path.join(folder, n) for n in os.listdir(folder)
                  if n.lower().endswith(WORKBOOK_EXTENSIONS) and not n.startswith("~")
                  and os.path.isfile(os.path.join(folder, n)))


def cli_outputs(paths, args, out):
    """The command line's JSON line for each workbook, by name, run in the
    workbook's folder on its bare name as the page names it."""
    lines = {}
    folders = {}
    for p in paths:
        folders.setdefault(os.path.dirname(p), []).append(os.path.basename(p))
    for folder, names in folders.items():
        run = subprocess.run([CLI, "-q", "--json", "-j", "2", "-o", out, *args, *names],
                             cwd=folder, capture_output=True, text=True, check=False)
        for line in run.stdout.splitlines():
            record = json.loads(line)
            lines[record["input"]] = record
    return lines


def byte_shares(figures):
    """Where the explain picture says the bytes go: the parts as stored, by
    kind, or a legacy workbook's sheet records; the rest is the remainder."""
    kinds = {"worksheet": "sheets", "picture": "pictures", "styles": "styles",
             "shared strings": "strings"}
    if figures["container"] == "compound file":
        # Its other streams hold pictures, styles and strings among the rest.
        shares = {"sheets": sum(s.get("record_bytes", 0) for s in figures["sheets"])}
    else:
        shares = dict.fromkeys(("sheets", "pictures", "styles", "strings"), 0)
        for part in figures["parts"]:
            if part["kind"] in kinds:
                shares[kinds[part["kind"]]] += part["compressed"]
    shares["rest"] = max(0, figures["bytes"] - sum(shares.values()))
    return shares


class Server:
    def __init__(self, log):
        self.log = log
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "scripts/serve-web.py"), SITE, "--port", "0",
             "--log", log], stdout=subprocess.PIPE, text=True)
        self.address = self.process.stdout.readline().strip()

    def requests(self):
        with open(self.log, encoding="utf-8") as f:
            return f.read().splitlines()

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def browser():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--window-size=1200,900", "--no-first-run", "--disable-extensions",
                "--disable-background-networking", "--disable-component-update"):
        options.add_argument(arg)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="tessaline-page-test-")
        cls.server = Server(os.path.join(cls.scratch, "requests.log"))
        cls.driver = browser()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def open_page(self):
        self.driver.get(self.server.address)
        self.wait_for("return document.body.dataset.ready === 'yes'", 120)
        return len(self.server.requests())

    def wait_for(self, script, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if self.driver.execute_script(script):
                return
            time.sleep(0.2)
        self.fail(f"waited {seconds} s for: {script}")

    def choose(self, mode, deep):
        d = self.driver
        d.find_element(By.CSS_SELECTOR, f"input[name=mode][value='{mode}']").click()
        box = d.find_element(By.ID, "deep")
        if box.is_selected() != deep:
            box.click()

    def give(self, paths):
        # The picker takes several files at once, one path a line.
        self.driver.find_element(By.ID, "pick-files").send_keys("\n".join(paths))

    def rows(self):
        return self.driver.execute_script("""
            return [...document.querySelectorAll('#results tbody tr')].map((tr) => ({
                name: tr.dataset.name, state: tr.dataset.state, kind: tr.dataset.kind || null,
                text: tr.querySelector('.state').textContent,
                href: (tr.querySelector('a[download]') || {}).href || null,
                download: (tr.querySelector('a[download]') || {}).download || null}));""")

    def page_bytes(self, href):
        encoded = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch(arguments[0]).then((r) => r.arrayBuffer()).then((b) => {
                let s = ''; const u = new Uint8Array(b);
                for (let i = 0; i < u.length; i += 0x8000) s += String.fromCharCode(...u.subarray(i, i + 0x8000));
                done(btoa(s));
            });""", href)
        return base64.b64decode(encoded)

    def run_and_compare(self, paths, mode, deep, args):
        loaded = self.open_page()
        self.choose(mode, deep)
        out = os.path.join(self.scratch, f"cli-{mode}-{deep}")
        os.makedirs(out, exist_ok=True)
        expected = cli_outputs(paths, args, out)
        self.give(paths)
        self.wait_for("return document.body.dataset.busy === 'no' && "
                      "document.querySelectorAll('#results tbody tr').length > 0", 1800)
        rows = self.rows()
        self.assertEqual(len(rows), len(paths))
        for row in rows:
            with self.subTest(workbook=row["name"], mode=mode, deep=deep):
                line = expected[row["name"]]
                if line["status"] == "reduced":
                    self.assertIn(row["state"], ("reduced", "kept"), row["text"])
                    base, ext = os.path.splitext(row["name"])
                    self.assertEqual(row["download"], f"{base}-reduced{ext}")
                    with open(os.path.join(out, row["download"]), "rb") as f:
                        self.assertEqual(self.page_bytes(row["href"]), f.read())
                    for sheet in line["sheets_kept"]:
                        self.assertIn(sheet["reason"], row["text"])
                else:
                    self.assertEqual(row["state"], "failed")
                    self.assertEqual(row["kind"], line["kind"])
                    self.assertIn(line["error"], row["text"])
        # Everything the page needed came before it said it was ready.
        self.assertEqual(self.server.requests()[loaded:], [])
        return rows

    def test_data_by_default_and_trimmed_deeply(self):
        small = os.path.join(self.scratch, "small")
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts/make-bloated.py"), "small",
                        small], check=True, capture_output=True)
        paths = workbooks(DATA) + [os.path.join(small, "protected-sheet.xlsx")]
        for mode, deep, args in (("default", False, []), ("trim-only", True, ["--trim-only", "--deep"])):
            rows = self.run_and_compare(paths, mode, deep, args)
            states = {r["state"] for r in rows}
            # Damaged and protected workbooks are among them.
            self.assertTrue({"failed", "kept", "reduced"} <= states, states)

    def test_corpus_sweep(self):
        if not CORPUS or not os.path.isdir(CORPUS):
            self.skipTest("no ../shared/corpus beside the project")
        self.run_and_compare(workbooks(CORPUS), "default", False, [])

    def test_answers_while_reducing_and_cancels(self):
        # Large enough that the reduction outlasts the checks below on a busy machine.
        big = os.path.join(self.scratch, "big.xlsx")
        subprocess.run([sys.executable, os.path.join(ROOT, "scripts/make-bloated.py"), "surplus", "1000000", big],
                       check=True, capture_output=True)
        self.open_page()
        self.choose("best", True)
        self.give([big, os.path.join(DATA, "xlsxwriter-table01.xlsx")])
        self.wait_for("return document.querySelector('#results tbody tr progress') !== null", 60)
        # The main thread answers at once while the worker works.
        start = time.time()
        for _ in range(20):
            self.driver.execute_script("return document.title")
        self.assertLess(time.time() - start, 5)
        self.assertEqual(self.rows()[0]["state"], "reducing")
        self.driver.find_element(By.ID, "cancel").click()
        self.wait_for("return document.body.dataset.busy === 'no'", 30)
        self.assertEqual([r["state"] for r in self.rows()], ["cancelled", "cancelled"])
        # The next workbook is reduced by the new worker.
        self.choose("default", False)
        self.give([os.path.join(DATA, "xlsxwriter-table01.xlsx")])
        self.wait_for("return document.body.dataset.busy === 'no'", 120)
        self.assertEqual(self.rows()[2]["state"], "reduced")

    def test_explain_picture_gives_the_command_lines_figures(self):
        names = ("poi-56644.xlsx", "poi-15375.xls", "sheetjs-merge_cells.xlsb")
        loaded = self.open_page()
        self.give([os.path.join(DATA, n) for n in names])
        self.wait_for("return document.body.dataset.busy === 'no'", 300)
        for button in self.driver.find_elements(By.CSS_SELECTOR, ".explain-button"):
            button.click()
        self.wait_for("return document.body.dataset.explaining === 'no' && "
                      "document.querySelectorAll('tr.explain[data-state=done]').length === 3", 600)
        pictures = self.driver.execute_script("""
            const figures = (box, selector) => Object.fromEntries([...box.querySelectorAll(selector)]
                .map((e) => [e.dataset.segment || e.dataset.option, e.dataset.bytes]));
            return [...document.querySelectorAll('tr.explain')].map((tr) => ({
                legend: figures(tr, '.explain-legend li'), options: figures(tr, '.explain-options li'),
                widths: Object.fromEntries([...tr.querySelectorAll('.explain-bar .segment')]
                    .map((e) => [e.dataset.segment, parseFloat(e.style.width)])),
                text: tr.textContent}));""")
        for name, picture in zip(names, pictures):
            with self.subTest(workbook=name):
                run = subprocess.run([CLI, "--explain", "--json", name], cwd=DATA,
                                     capture_output=True, text=True, check=True)
                figures = json.loads(run.stdout)
                shares = byte_shares(figures)
                self.assertEqual({k: int(v) for k, v in picture["legend"].items()}, shares)
                for key, width in picture["widths"].items():
                    self.assertAlmostEqual(width, 100 * shares[key] / figures["bytes"], delta=0.001)
                expected = {"trim-only": figures["bytes_trimmed"], "default": figures["bytes_default"],
                            "best": figures["bytes_recompressed"]}
                expected["deep"] = figures["deep"]["bytes_after"] if figures["deep"] else None
                self.assertEqual({k: int(v) if v else None for k, v in picture["options"].items()},
                                 expected)
                if figures["deep_error"]:
                    self.assertIn(figures["deep_error"], picture["text"])
        self.assertEqual(self.server.requests()[loaded:], [])

    def test_workbook_over_the_limit_is_refused_with_the_limit_named(self):
        huge = os.path.join(self.scratch, "huge.xlsx")
        with open(huge, "wb") as f:
            f.truncate(1024 * 1024 * 1024 + 1)  # sparse: no disk used
        self.open_page()
        self.give([huge])
        self.wait_for("return document.body.dataset.busy === 'no'", 30)
        row = self.rows()[0]
        self.assertEqual((row["state"], row["kind"]), ("failed", "limit_exceeded"))
        self.assertIn("4 GiB", row["text"])


if __name__ == "__main__":
    SITE, CLI, DATA = (os.path.abspath(a) for a in sys.argv[1:4])
    CORPUS = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else None
    unittest.main(argv=sys.argv[:1], verbosity=2)
