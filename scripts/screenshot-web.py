#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Draws the page in headless Chromium to PNG files: empty, during a run, with
results, and with the pictures of where two workbooks' bytes go.

    screenshot-web.py SITE OUT_FOLDER

SITE is the built folder (build-web/site); the workbooks are tests/data's and
a generated large one, so the run lasts long enough to be seen.
"""
import os
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    site, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="tessaline-shots-")
    big = os.path.join(scratch, "Quarterly figures.xlsx")
    subprocess.run([sys.executable, os.path.join(ROOT, "scripts/make-bloated.py"), "surplus",
                    "200000", big], check=True, capture_output=True)
    data = os.path.join(ROOT, "tests/data")
    books = [os.path.join(data, n) for n in (
        "xlsxwriter-table01.xlsx", "poi-protected_passtika.xlsx", "calamine-issue444.xls",
        "poi-ExcelTables.xlsx", "openpyxl-null_file.xlsx", "sheetjs-merge_cells.xlsb")]
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts/serve-web.py"), site,
                               "--port", "0"], stdout=subprocess.PIPE, text=True)
    address = server.stdout.readline().strip()
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--window-size=1100,1300",
                "--hide-scrollbars"):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.get(address)
        while driver.execute_script("return document.body.dataset.ready") != "yes":
            time.sleep(0.2)
        driver.save_screenshot(os.path.join(out, "web-empty.png"))
        driver.find_element(By.ID, "pick-files").send_keys("\n".join([big] + books))
        while not driver.execute_script("return document.querySelector('tbody progress')"):
            time.sleep(0.05)
        time.sleep(0.5)
        driver.save_screenshot(os.path.join(out, "web-running.png"))
        while driver.execute_script("return document.body.dataset.busy") != "no":
            time.sleep(0.2)
        driver.save_screenshot(os.path.join(out, "web-results.png"))
        for button in driver.find_elements(By.CSS_SELECTOR, ".explain-button")[1:5:2]:
            button.click()
        while driver.execute_script("return document.body.dataset.explaining") != "no":
            time.sleep(0.2)
        driver.execute_script("document.querySelector('tr.explain').previousSibling.scrollIntoView()")
        driver.save_screenshot(os.path.join(out, "web-explain.png"))
    finally:
        driver.quit()
        server.terminate()
    print(out)


if __name__ == "__main__":
    main()
