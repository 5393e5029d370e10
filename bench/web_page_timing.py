#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Seconds the page in headless Chromium takes to reduce workbooks, from
handing them to its file picker to the last row's end (the engine already
loaded, as a page that has opened), with the default option.

    web_page_timing.py SITE WORKBOOK_OR_FOLDER... [--runs N]

Prints one line: the median seconds over N runs (default 1), each in a
fresh page, and how many workbooks were reduced.
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def wait_for(driver, script, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if driver.execute_script(script):
            return
        time.sleep(0.05)
    sys.exit(f"waited {seconds} s for: {script}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("books", nargs="+")
    parser.add_argument("--runs", type=int, default=1)
    args = parser.parse_args()
    books = []
    for path in args.books:
        if os.path.isdir(path):
            books += sorted(os.path.join(path, n) for n in os.listdir(path)
                            if ".xl" in n.lower() and not n.startswith("~"))
        else:
            books.append(path)
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts/serve-web.py"),
                               args.site, "--port", "0"], stdout=subprocess.PIPE, text=True)
    address = server.stdout.readline().strip()
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    seconds = []
    try:
        for _ in range(args.runs):
            driver.get(address)
            wait_for(driver, "return document.body.dataset.ready === 'yes'", 120)
            start = time.time()
            driver.find_element(By.ID, "pick-files").send_keys(
                "\n".join(os.path.abspath(b) for b in books))
            wait_for(driver, "return document.body.dataset.busy === 'no' && "
                     "document.querySelectorAll('#results tbody tr').length > 0", 7200)
            seconds.append(time.time() - start)
        reduced = driver.execute_script(
            "return document.querySelectorAll('#results tbody tr[data-state=reduced],"
            " #results tbody tr[data-state=kept]').length")
    finally:
        driver.quit()
        server.terminate()
    print(f"{statistics.median(seconds):.2f} s, {reduced} of {len(books)} reduced")


if __name__ == "__main__":
    main()
