#!/usr/bin/env python3
"""The viewer's page as a browser shows it: headless Chromium, driven through
Selenium, on the built site served from this machine's loopback address.

Package files and the gauge's sample points come from web_fixtures (the shared
test support, run under node), so that nothing of the file layout or the
gauge's table is written out a second time here.

    page_test.py --site DIR --fixtures web_fixtures.js --node NODE [--shots DIR] GROUP
GROUP is Load, Messages or Page: the test classes whose names begin with it.
"""

import argparse
import base64
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import unittest

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None
TITLE = "Zubba Kibu package"
INVALID = 'Error! File "DIVODODA.DAT" does not exist or is invalid!'
# Chromium draws curves as short straight pieces: a sample pixel whose corner
# lies within a hair of the rim's edge can come out a unit or two short of
# full cover. Any real fault (a sector missing or in another colour, the rim
# or the notch gone) is off by far more.
COVER_SLACK = 4
SITE_FILES = {"/", "/index.html", "/rizaverur.js", "/rizaverur.wasm", "/rizaverur.svg"}


class Site:
    """The site folder on a loopback port of its own; every path asked for is kept."""

    def __init__(self, root):
        self.paths = []
        paths = self.paths

        class Handler(http.server.SimpleHTTPRequestHandler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=root, **kwargs)

            def do_GET(self):
                paths.append(self.path)
                super().do_GET()

            def log_message(self, *args):
                pass

        Handler.extensions_map[".wasm"] = "application/wasm"
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def start_browser(scale=1, extra=()):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ["--no-sandbox", "--headless=new", "--window-size=800,800",
                "--force-device-scale-factor=%s" % scale, *extra]:
        options.add_argument(arg)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def fixtures(*args):
    done = subprocess.run([ARGS.node, ARGS.fixtures, *map(str, args)], capture_output=True, text=True, check=True)
    return done.stdout


class PageCase(unittest.TestCase):
    """One browser and one server for the class; each test opens the page anew."""

    SCALE = 1

    @classmethod
    def setUpClass(cls):
        cls.site = Site(ARGS.site)
        cls.files = tempfile.TemporaryDirectory(prefix="kibu-web-")
        cls.driver = start_browser(cls.SCALE)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.site.close()
        cls.files.cleanup()

    # The page and its parts.

    def open_page(self):
        self.driver.get(self.site.url)
        return self.wait_for(lambda d: self.shown_dialog("kibu-open"), "the open dialog")

    def wait_for(self, condition, what, timeout=20):
        try:
            return WebDriverWait(self.driver, timeout).until(condition)
        except TimeoutException:
            self.fail("no %s within %d s" % (what, timeout))

    def shown_dialog(self, kind):
        found = self.driver.find_elements(By.CSS_SELECTOR, "dialog[open].%s" % kind)
        return found[0] if found else None

    def package(self, name, version="2.00", size=132, count=65, date="0000.00.00", batches=(10, 20, 0, 30, 5)):
        path = os.path.join(self.files.name, name)
        fixtures("package", path, version, size, count, date, *batches)
        return path

    def choose(self, path):
        dialog = self.wait_for(lambda d: self.shown_dialog("kibu-open"), "open dialog")
        dialog.find_element(By.CSS_SELECTOR, "input[type=file]").send_keys(path)

    def wait_for_form(self):
        return self.wait_for(lambda d: d.execute_script(
            "const f = document.querySelector('.kibu-form'); return f && !f.hidden && !document.querySelector('dialog[open]') ? f : null"),
            "viewer window")

    def boxes(self):
        return [box.get_attribute("value") for box in self.driver.find_elements(By.CSS_SELECTOR, "input.kibu-edit")]

    def message(self):
        box = self.wait_for(lambda d: self.shown_dialog("kibu-message"), "message box")
        return box.find_element(By.TAG_NAME, "h1").text, box.find_element(By.TAG_NAME, "p").text

    def confirm(self):
        self.shown_dialog("kibu-message").find_element(By.XPATH, ".//button[text()='OK']").click()

    def shot(self, name):
        if ARGS.shots:
            os.makedirs(ARGS.shots, exist_ok=True)
            self.driver.save_screenshot(os.path.join(ARGS.shots, name))

    # The gauge, read back from the canvas.

    def gauge_mismatches(self, gauge):
        """The sample points of GAUGE that the canvas gets wrong, in words."""
        page = self.driver.execute_script("""
            const form = document.querySelector('.kibu-form'), face = form.querySelector('canvas');
            const rgb = getComputedStyle(form).backgroundColor.match(/[0-9]+/g).map(Number);
            return {width: form.clientWidth, height: form.clientHeight, deviceWidth: face.width,
                    deviceHeight: face.height, face: rgb[0] << 16 | rgb[1] << 8 | rgb[2]};""")
        scale = page["deviceWidth"] / page["width"]
        samples = [line.split(" ", 3) for line in fixtures(
            "samples", page["width"], page["height"], scale, "%06x" % page["face"], gauge).splitlines()]
        self.assertGreater(len(samples), 5)
        shown = self.driver.execute_script("""
            const ctx = document.querySelector('.kibu-form canvas').getContext('2d');
            return arguments[0].map(([x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data));""",
            [[int(x), int(y)] for x, y, _, _ in samples])
        wrong = []
        for (x, y, expected, what), (r, g, b, _) in zip(samples, shown):
            want = int(expected, 16)
            if max(abs(r - (want >> 16)), abs(g - (want >> 8 & 255)), abs(b - (want & 255))) > COVER_SLACK:
                wrong.append("%s at (%s, %s): %02x%02x%02x, not %s" % (what, x, y, r, g, b, expected))
        return wrong, page, scale

    def assert_gauge(self, gauge):
        # Drawn once the loop has taken the paint: at the latest a frame later.
        try:
            WebDriverWait(self.driver, 5).until(lambda d: not self.gauge_mismatches(gauge)[0])
        except TimeoutException:
            pass
        wrong, page, scale = self.gauge_mismatches(gauge)
        self.assertEqual(wrong, [])
        self.assertEqual((page["deviceWidth"], page["deviceHeight"]),
                         (round(page["width"] * self.SCALE), round(page["height"] * self.SCALE)),
                         "the face has a pixel for every device pixel")

    def notch_stains(self):
        """Pixels in the notch not in the face colour: no fringe of the rim or a sector shows there."""
        wrong, page, scale = self.gauge_mismatches("sample-package")
        points = [list(map(int, line.split())) for line in fixtures(
            "notch", page["width"], page["height"], scale).splitlines()]
        self.assertGreater(len(points), 100)
        face = [page["face"] >> 16, page["face"] >> 8 & 255, page["face"] & 255]
        return self.driver.execute_script("""
            const ctx = document.querySelector('.kibu-form canvas').getContext('2d');
            return arguments[0].map(([x, y]) => [x, y, Array.from(ctx.getImageData(x, y, 1, 1).data)]).filter(
                ([x, y, p]) => [0, 1, 2].some(i => Math.abs(p[i] - arguments[1][i]) > arguments[2]));""",
            points, face, COVER_SLACK)

    def local_date(self, days_back):
        """The browser's local date Days back, as a package writes it."""
        return self.driver.execute_script("""
            const d = new Date(); d.setDate(d.getDate() - arguments[0]);
            const two = n => String(n).padStart(2, '0');
            return d.getFullYear() + '.' + two(d.getMonth() + 1) + '.' + two(d.getDate());""", days_back)


class LoadTest(PageCase):
    def test_the_open_dialog_comes_at_once(self):
        dialog = self.open_page()
        self.shot("open-dialog.png")
        self.assertEqual(dialog.find_element(By.TAG_NAME, "h1").text, "Open")
        self.assertEqual(len(dialog.find_elements(By.CSS_SELECTOR, "input[type=file]")), 1)
        self.assertEqual([b.text for b in dialog.find_elements(By.TAG_NAME, "button")], ["Cancel"])
        self.assertEqual(self.driver.title, TITLE)
        self.assertFalse(self.driver.find_element(By.CSS_SELECTOR, ".kibu-form").is_displayed(),
                         "the dialog comes before the window")

    def test_packages_chosen_show_caption_boxes_and_gauge(self):
        for name, kwargs, caption, boxes, gauge in [
            ("2.00", dict(), "Zubba Kibu package V2.00", ["65", "0"], "sample-package"),
            ("1.10", dict(version="1.10", size=82, count=10, batches=()), "Zubba Kibu package V1.10", ["10", "0"],
             "one-stage-4"),
        ]:
            with self.subTest(name):
                self.open_page()
                self.choose(self.package(name + ".dat", **kwargs))
                self.wait_for_form()
                self.assertEqual(self.driver.title, caption)
                self.assertEqual(self.boxes(), boxes)
                self.assert_gauge(gauge)
                self.assertEqual(self.notch_stains(), [])
                # The window's first box has the focus, its text selected as on entering it.
                self.assertEqual(self.driver.execute_script(
                    "const a = document.activeElement; return [a.className, a.selectionStart, a.selectionEnd]"),
                    ["kibu-edit", 0, len(boxes[0])])
                self.shot("page-%s-%sx.png" % (name, self.SCALE))

    def test_days_open_count_from_the_local_clock(self):
        self.open_page()
        self.choose(self.package("ten-days.dat", date=self.local_date(10)))
        self.wait_for_form()
        self.assertEqual(self.boxes(), ["65", "10"])

    def test_a_file_dropped_on_the_page_is_chosen(self):
        self.open_page()
        with open(self.package("dropped.dat"), "rb") as f:
            data = base64.b64encode(f.read()).decode()
        self.driver.execute_script("""
            const bytes = Uint8Array.from(atob(arguments[0]), c => c.charCodeAt(0));
            const files = new DataTransfer();
            files.items.add(new File([bytes], 'dropped.dat'));
            document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: files, bubbles: true, cancelable: true}));""",
            data)
        self.wait_for_form()
        self.assertEqual(self.driver.title, "Zubba Kibu package V2.00")

    def test_a_file_that_is_no_package_asks_again(self):
        self.open_page()
        self.choose(self.not_a_package())
        # A new dialog, and no message between.
        self.wait_for(lambda d: d.execute_script(
            "const open = document.querySelector('dialog[open].kibu-open input'); return open && !open.value"),
            "second open dialog")
        self.assertIsNone(self.shown_dialog("kibu-message"))
        self.choose(self.package("good.dat"))
        self.wait_for_form()
        self.assertEqual(self.driver.title, "Zubba Kibu package V2.00")

    def not_a_package(self):
        path = os.path.join(self.files.name, "notes.txt")
        with open(path, "w") as f:
            f.write("RIRUZOZ TeO is not enough\n" * 4)
        return path

    def test_window_follows_the_browser_window(self):
        self.open_page()
        self.choose(self.package("resize.dat"))
        self.wait_for_form()
        self.driver.execute_script("document.querySelectorAll('input.kibu-edit').forEach(b => b.select())")
        self.driver.set_window_size(700, 600)
        self.wait_for(lambda d: d.execute_script("return innerWidth") == 700, "smaller window")
        self.assert_gauge("sample-package")
        bounds = self.driver.execute_script("""
            const form = document.querySelector('.kibu-form');
            return [form.clientWidth, form.clientHeight].concat(Array.from(
                document.querySelectorAll('input.kibu-edit'), b => [b.offsetLeft, b.offsetTop, b.offsetWidth,
                    b.offsetHeight, b.selectionEnd - b.selectionStart]));""")
        width, height, first, second = bounds
        self.assertEqual((width, height), tuple(self.driver.execute_script("return [innerWidth, innerHeight]")))
        # The design's distances: left 120 and right 45, bottom 5, each 33 by 21; no text left selected.
        self.assertEqual(first, [120, height - 26, 33, 21, 0])
        self.assertEqual(second, [width - 45 - 33, height - 26, 33, 21, 0])
        # Below the least size the window keeps it and the page scrolls.
        self.driver.set_window_size(800, 300)
        self.wait_for(lambda d: d.execute_script("return innerHeight") < 246, "low window")
        self.assertEqual(self.driver.execute_script(
            "return document.querySelector('.kibu-form').clientHeight"), 246)
        self.assertGreater(self.driver.execute_script("return document.scrollingElement.scrollHeight"),
                           self.driver.execute_script("return innerHeight"))
        self.driver.set_window_size(800, 800)


class LoadTestAt2x(PageCase):
    SCALE = 2

    def test_gauge_in_the_device_pixels(self):
        self.open_page()
        self.choose(self.package("sample.dat"))
        self.wait_for_form()
        self.assert_gauge("sample-package")
        self.assertEqual(self.notch_stains(), [])
        self.shot("page-2.00-%sx.png" % self.SCALE)


class LoadTestAt1_5x(LoadTestAt2x):
    SCALE = 1.5


class MessagesTest(PageCase):
    def test_each_failure_gives_its_message_and_end(self):
        for name, answer, heading, text, ends, caption, boxes in [
            ("wrong version", lambda: self.choose(self.package("v305.dat", version="3.05")),
             "Error", 'Error! File "DIVODODA.DAT" has wrong version number: "3.05"', True, None, None),
            ("cancel", self.cancel, "Error", INVALID, True, None, None),
            ("escape", self.escape, "Error", INVALID, True, None, None),
            ("127-byte 2.00 file", lambda: self.choose(self.package("short.dat", size=127)),
             TITLE, "Stream read error.", False, TITLE, ["", ""]),
            ("bad date", lambda: self.choose(self.package("bad-date.dat", count=31, date="2026.1x.06")),
             TITLE, "'1x' is not a valid integer value.", False, "Zubba Kibu package V2.00", ["31", ""]),
        ]:
            with self.subTest(name):
                self.open_page()
                answer()
                self.assertEqual(self.message(), (heading, text))
                self.assertEqual(self.driver.switch_to.active_element.text, "OK")
                self.shot("message-%s.png" % name.replace(" ", "-"))
                self.confirm()
                if ends:
                    self.assert_closed()
                    continue
                self.wait_for_form()
                self.assertEqual(self.driver.title, caption)
                self.assertEqual(self.boxes(), boxes)
                self.assert_gauge("empty")

    def cancel(self):
        self.wait_for(lambda d: self.shown_dialog("kibu-open"), "open dialog")
        self.driver.find_element(By.XPATH, "//dialog[@open]//button[text()='Cancel']").click()

    def escape(self):
        self.wait_for(lambda d: self.shown_dialog("kibu-open"), "open dialog")
        ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()

    def assert_closed(self):
        notice = self.wait_for(lambda d: d.find_element(By.ID, "kibu-closed").is_displayed(), "closed notice")
        self.assertTrue(notice)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, ".kibu-form"), [], "the window is gone")
        self.assertIn("The viewer has closed.", self.driver.find_element(By.ID, "kibu-closed").text)
        self.assertEqual(self.driver.title, TITLE)
        self.shot("closed.png")
        # Another package: the page starts over with its dialog.
        self.driver.find_element(By.ID, "kibu-open-another").click()
        self.wait_for(lambda d: self.shown_dialog("kibu-open"), "open dialog after the close")


class PageTest(PageCase):
    def test_accessible_names(self):
        self.open_page()
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "dialog[open] input[type=file]").accessible_name,
                         "Open")
        self.choose(self.package("named.dat"))
        self.wait_for_form()
        boxes = self.driver.find_elements(By.CSS_SELECTOR, "input.kibu-edit")
        self.assertEqual([b.accessible_name for b in boxes],
                         ["The number of Kibu fruit remaining is", "The Kibu package has been open for"])
        self.assertEqual([b.get_attribute("readonly") for b in boxes], ["true", "true"])
        face = self.driver.find_element(By.CSS_SELECTOR, ".kibu-form canvas")
        self.assertEqual((face.aria_role, face.accessible_name), ("image", "Ripeness"))

    def test_the_gauge_is_described_stage_by_stage(self):
        """The shared table of descriptions, each row a package loaded, read from the accessibility tree."""
        for row in json.loads(fixtures("descriptions")):
            with self.subTest(row["name"]):
                self.open_page()
                if row["version"] == "1.10":
                    path = self.package("row.dat", version="1.10", size=82, count=row["batches"][4], batches=(),
                                        date=self.local_date(row["days"]))
                else:
                    path = self.package("row.dat", count=0, date=self.local_date(row["days"]), batches=row["batches"])
                self.choose(path)
                self.wait_for_form()
                self.assertEqual(self.image_description("Ripeness"), row["text"])

    def image_description(self, name):
        tree = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        for node in tree:
            if node.get("role", {}).get("value") == "image" and node.get("name", {}).get("value") == name:
                return node.get("description", {}).get("value")
        self.fail("no image named %s in the accessibility tree" % name)

    def test_boxes_take_no_typing_and_tab_moves_between_them(self):
        self.open_page()
        self.choose(self.package("keys.dat"))
        self.wait_for_form()
        first, second = self.driver.find_elements(By.CSS_SELECTOR, "input.kibu-edit")
        first.send_keys("123")
        self.assertEqual(first.get_attribute("value"), "65")
        first.send_keys(Keys.TAB)
        self.assertEqual(self.driver.execute_script(
            "const a = document.activeElement; return [a === arguments[0], a.selectionStart, a.selectionEnd]",
            second), [True, 0, 1])

    def test_nothing_is_stored_and_nothing_leaves_the_machine(self):
        self.driver.get_log("performance")  # what came before
        self.site.paths.clear()
        self.open_page()
        self.choose(self.package("private.dat"))
        self.wait_for_form()
        stored = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            Promise.all([indexedDB.databases(), caches.keys()]).then(([databases, cached]) => done({
                cookies: document.cookie, local: localStorage.length, session: sessionStorage.length,
                databases: databases.length, caches: cached.length}));""")
        self.assertEqual(stored, {"cookies": "", "local": 0, "session": 0, "databases": 0, "caches": 0})
        asked = set(path.split("?")[0] for path in self.site.paths)
        self.assertTrue(asked <= SITE_FILES, "asked for %s" % sorted(asked - SITE_FILES))
        requests = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                requests.append(message["params"]["request"]["url"])
        self.assertTrue(any(url.endswith("rizaverur.wasm") for url in requests), requests)
        outside = [url for url in requests if not url.startswith(self.site.url) and not url.startswith("data:")]
        self.assertEqual(outside, [])

    def test_a_browser_without_webassembly_is_told_so(self):
        # A browser without it, as far as the page can tell.
        script = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                             {"source": "delete globalThis.WebAssembly"})
        try:
            self.driver.get(self.site.url)
            notice = self.wait_for(lambda d: d.find_element(By.ID, "kibu-no-wasm").is_displayed() and
                                   d.find_element(By.ID, "kibu-no-wasm"), "WebAssembly notice")
            self.assertIn("needs WebAssembly", notice.text)
            self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "dialog[open]"), [])
            self.shot("no-webassembly.png")
        finally:
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", script)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--node", required=True)
    parser.add_argument("--shots", help="a folder for screenshots of the page and each message")
    parser.add_argument("group", choices=["Load", "Messages", "Page"])
    ARGS = parser.parse_args()
    loader = unittest.TestLoader()
    module = sys.modules[__name__]
    suite = unittest.TestSuite(loader.loadTestsFromTestCase(cls) for name, cls in vars(module).items()
                               if isinstance(cls, type) and issubclass(cls, PageCase) and name.startswith(ARGS.group))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
