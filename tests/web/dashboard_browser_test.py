#!/usr/bin/python3
"""The dashboard in a real browser: quorvane-cli monitor in server mode with --http on
127.0.0.1, a device played by this test feeding heard packets over the server port, and Debian's
headless chromium driven through Debian's chromedriver and python3-selenium (all three from one
source package pair, so the driver always matches the browser).

Checks: no console error and no request to another host; a DX reception fed after the page
loaded shows in the DX records, the best DX and the spots; markup in a packet shows as text and
runs nothing; the map and the openings chart are drawn and the period choice changes the
coverage; at 390x844 (a phone) and 1600x1000 nothing scrolls sideways and no two boxes overlap.
Screenshots go to --screenshots (docs/ when refreshing the README's pictures).
Exit status 77 (skipped) when the browser, its driver or selenium is not installed.
"""

import argparse
import datetime
import json
import os
import re
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
SKIP = 77

try:
    from selenium import webdriver
    from selenium.common.exceptions import NoAlertPresentException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.support.ui import Select
except ImportError:
    print("SKIP: python3-selenium is not installed (scripts/install-deps.sh installs it)")
    sys.exit(SKIP)

OWN_CONFIG = (
    "[OPTIONS]\r\nServer=1\r\nIpAddress=127.0.0.1\r\nIpPort=1448\r\nConnString=\r\n"
    "MonitorOnStarup=0\r\nTrace=0\r\nMyStationId=OWN1\r\nMyLocator=JO62QM\r\nMyQRG=144.800\r\n"
)
DEVICE = "DL9DEV"
# Heard days ago, replayed into the history first: outside the last 24 hours, inside 7 days.
OLD_LINES = [
    "F6DSP>APFD11,WIDE3-2,qAR,DL9DEV:=4311.37N/00259.94Ey- Narbonne Ville {UIV32N}",
    "F1MKG>WIDE1-1,WIDE2-2,qAR,DL9DEV:=4842.39N/00054.69E-Jacky {UIV32N}",
]
# Heard before the page is opened, as Dire Wolf forwards them.
EARLY_LINES = [
    "SR9NSK-1>AKLPRZ,qAR,DL9DEV:!4941.15N/01901.90E_225/027g037t030r...p...P...b08614h94",
    "SR6NKB>APMD,WIDE2-2,qAR,DL9DEV:!5015.41N/01725.74E#PHG3828 Biskupia Kopa Digi/iGate",
    "SR9KFZ>APRX29,WIDE2-2,qAR,DL9DEV:!5050.61N/01907.90E#PHG3490/VP-Digi Czestochowa",
]
# Fed once the page shows: a DX reception and a packet full of markup.
MADRID = "EA4ABC>APRS,WIDE1-1,qAR,DL9DEV:!4025.00N/00342.00W-Madrid"
MADRID_DX_LINE = " - EA4ABC in IN80DJ. 1869 km. (1160 miles) away from JO62QM"
HOSTILE_SENDER = "<script>window.pwned=1</script>"
HOSTILE_COMMENT = "\"><img src=x onerror=\"window.pwned=2\"> javascript:window.pwned=3"
HOSTILE = HOSTILE_SENDER + ">APRS,qAR,DL9DEV:>" + HOSTILE_COMMENT

CHROMIUM_FLAGS = [
    "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run",
    "--no-default-browser-check", "--disable-default-apps", "--disable-extensions",
    "--disable-dev-shm-usage", "--window-size=1600,1000",
]
# Where the page puts what stations and devices sent: each holds text only, never an element.
TEXT_HOLDERS = ", ".join(h + " *" for h in (
    ".pane", "#best", "#spot-count", "#link", "#link-since", "#callsign", "#locator", "#qrg",
    "td"))
WAIT_S = 30  # generous: the machine may be busy with other tests


def passcode(callsign):
    code = 0x73E2
    call = callsign.upper().split("-")[0]
    for i in range(0, len(call), 2):
        code ^= ord(call[i]) << 8
        if i + 1 < len(call):
            code ^= ord(call[i + 1])
    return code & 0x7FFF


def wait_until(what, check, seconds=WAIT_S):
    deadline = time.monotonic() + seconds
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


class Monitor:
    """quorvane-cli monitor with its server and its dashboard on ports it chose itself."""

    def __init__(self, cli, folder, spot_port):
        self.process = subprocess.Popen(
            [cli, "monitor", "--data-dir", folder, "--server", "--port", "0", "--listen",
             "127.0.0.1", "--http", "127.0.0.1:0", "--spot-host", "127.0.0.1:%d" % spot_port],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.err = b""
        self.server_port = int(self.told(rb"APRS server listens on port (\d+)"))
        self.url = self.told(rb"dashboard on (http://127\.0\.0\.1:\d+/)").decode()

    def told(self, pattern):
        deadline = time.monotonic() + WAIT_S
        while True:
            found = re.search(pattern, self.err)
            if found:
                return found.group(1)
            left = deadline - time.monotonic()
            if left <= 0 or self.process.poll() is not None:
                raise AssertionError("the monitor did not say %r:\n%s" % (pattern, self.err))
            ready, _, _ = select.select([self.process.stderr], [], [], left)
            if ready:
                self.err += os.read(self.process.stderr.fileno(), 4096)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Device:
    """A receiving device logged into the monitor's server, as Dire Wolf does."""

    def __init__(self, port):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=WAIT_S)
        self.send("user %s pass %d vers test 1.0" % (DEVICE, passcode(DEVICE)))
        received = b""
        deadline = time.monotonic() + WAIT_S
        while b"# logresp " + DEVICE.encode() + b" verified" not in received:
            if time.monotonic() > deadline:
                raise AssertionError("no login response: %r" % received)
            received += self.socket.recv(4096)

    def send(self, line):
        self.socket.sendall(line.encode("utf-8") + b"\r\n")


def replay_old_receptions(cli, folder):
    stamp = (datetime.datetime.now() - datetime.timedelta(days=5)).replace(microsecond=0)
    log = os.path.join(folder, "old.log")
    with open(log, "w", encoding="utf-8") as f:
        for i, line in enumerate(OLD_LINES):
            f.write("%s\t%s\n" % ((stamp + datetime.timedelta(minutes=i)).isoformat(), line))
    subprocess.run([cli, "replay", "--quiet", "--data-dir", folder, "--history",
                    os.path.join(folder, "history.sqlite"), log],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in CHROMIUM_FLAGS:
        options.add_argument(flag)
    options.add_argument("--user-data-dir=" + profile)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service(executable_path=CHROMEDRIVER), options=options)


def text_of(driver, element_id):
    return driver.execute_script("return document.getElementById(arguments[0]).textContent;",
                                 element_id)


def check_no_foreign_requests(driver, origin):
    """Every request the page made went to the dashboard (the browser's own pages aside)."""
    seen = 0
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message.get("method") != "Network.requestWillBeSent":
            continue
        params = message["params"]
        url = params["request"]["url"]
        if not params.get("documentURL", "").startswith(origin) and url.startswith("chrome:"):
            continue
        seen += 1
        assert url.startswith(origin) or url.startswith("data:"), "request to another host: " + url
    assert seen >= 5, "the page's requests were not logged"


def check_no_console_errors(driver):
    errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
    assert not errors, "console errors: %s" % errors


def check_layout(driver, width, height, mobile, screenshot):
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": 2 if mobile else 1,
        "mobile": mobile})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": mobile})
    wait_until("the layout at %dx%d" % (width, height),
               lambda: driver.execute_script("return window.innerWidth;") == width)
    time.sleep(0.3)  # one frame for the images to take their new size
    layout = driver.execute_script("""
        const page = document.documentElement;
        const boxes = [...document.querySelectorAll('.titlebar, .box')]
            .map((e) => [e.id || e.className, e.getBoundingClientRect()])
            .filter(([, r]) => r.width > 0 && r.height > 0);
        const overlaps = [];
        for (let i = 0; i < boxes.length; ++i)
            for (let j = i + 1; j < boxes.length; ++j) {
                const [a, p] = boxes[i], [b, q] = boxes[j];
                if (p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom)
                    overlaps.push(a + ' / ' + b);
            }
        const sticking_out = [...document.querySelectorAll('body *')]
            .filter((e) => { const r = e.getBoundingClientRect();
                             return r.width > 0 && r.right > page.clientWidth + 0.5; })
            .map((e) => e.id || e.tagName);
        return { scroll: page.scrollWidth, client: page.clientWidth, inner: window.innerWidth,
                 overlaps, sticking_out, boxes: boxes.length };
    """)
    # The window's width, less a desktop's vertical scroll bar.
    assert layout["inner"] == width, layout
    assert layout["scroll"] == layout["client"] > width - 20, "sideways scroll at %d: %s" % (
        width, layout)
    assert not layout["overlaps"], "boxes overlap at %d: %s" % (width, layout["overlaps"])
    assert not layout["sticking_out"], "wider than the window at %d: %s" % (width, layout)
    assert layout["boxes"] == 9, layout
    if screenshot:
        driver.save_screenshot(screenshot)


def drawn(driver, element_id):
    return driver.execute_script(
        "const i = document.getElementById(arguments[0]);"
        "return i.complete && i.naturalWidth > 0 ? i.src : '';", element_id)


def svg_of(driver, url):
    return driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "fetch(arguments[0]).then((r) => r.text()).then(done, (e) => done('failed: ' + e));", url)


def coverage_of(svg):
    return re.findall(r"<polygon points=\"[^\"]*\"", svg)


def run(cli, screenshots):
    work = tempfile.mkdtemp(prefix="quorvane-web-")
    monitor = driver = None
    collector = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        folder = os.path.join(work, "data")
        os.makedirs(folder)
        with open(os.path.join(folder, "config.ini"), "w", newline="") as f:
            f.write(OWN_CONFIG)
        replay_old_receptions(cli, folder)
        collector.bind(("127.0.0.1", 0))
        monitor = Monitor(cli, folder, collector.getsockname()[1])
        device = Device(monitor.server_port)
        for line in EARLY_LINES:
            device.send(line)

        driver = start_browser(os.path.join(work, "profile"))
        driver.set_script_timeout(WAIT_S)
        driver.get_log("performance")  # the browser's own start page is none of the page's
        driver.get(monitor.url)
        wait_until("the page's first state", lambda: text_of(driver, "callsign") == "OWN1")
        wait_until("the live stream", lambda: text_of(driver, "connection") == "Live")
        assert text_of(driver, "locator") == "JO62QM"
        assert "144.800" in text_of(driver, "qrg")
        wait_until("the device's login in the link",
                   lambda: "Device logged in as DL9DEV, verified" in text_of(driver, "link"))
        assert re.match(r"\d\d/\w+/\d{4} \d\d:\d\d:\d\d$", text_of(driver, "link-since"))
        wait_until("the early receptions",
                   lambda: "SR9KFZ" in text_of(driver, "pane-dx"))

        # Live: a DX reception after the page loaded.
        device.send(MADRID)
        wait_until("Madrid in the DX records", lambda: MADRID_DX_LINE in text_of(driver, "pane-dx"))
        wait_until("Madrid as the best DX", lambda: "EA4ABC" in text_of(driver, "best")
                   and "1869 km" in text_of(driver, "best"))
        wait_until("Madrid's spot", lambda: MADRID_DX_LINE in text_of(driver, "pane-spots"))
        wait_until("the spot counter", lambda: "spots sent since" in text_of(driver, "spot-count"))

        # Markup from a sender is text.
        device.send(HOSTILE)
        wait_until("the markup packet in the raw pane",
                   lambda: HOSTILE_SENDER in text_of(driver, "pane-raw")
                   and HOSTILE_COMMENT in text_of(driver, "pane-raw"))
        time.sleep(1)  # would a script run, it would have by now
        assert driver.execute_script("return window.pwned;") is None
        assert driver.execute_script(
            "return document.querySelectorAll(arguments[0]).length;", TEXT_HOLDERS) == 0
        try:
            driver.switch_to.alert
            raise AssertionError("a script from a packet opened an alert")
        except NoAlertPresentException:
            pass

        # The drawings, and the period choice.
        wait_until("the map", lambda: drawn(driver, "map-image"))
        wait_until("the openings chart", lambda: drawn(driver, "openings-image"))
        origin = monitor.url.rstrip("/")
        day = svg_of(driver, origin + "/map.svg?period=day")
        assert "EA4ABC" in day and "F6DSP" not in day, day
        Select(driver.find_element("id", "period")).select_by_value("week")
        wait_until("the week's map", lambda: "period=week" in drawn(driver, "map-image"))
        week = svg_of(driver, origin + "/map.svg?period=week")
        assert coverage_of(week) and coverage_of(week) != coverage_of(day), (day, week)
        assert "last 7 days" in week
        wait_until("the old day in the best DX per day",
                   lambda: "F6DSP" in text_of(driver, "best-days-rows"))
        assert "F6DSP" in text_of(driver, "best-stations-rows")
        # Beyond the monitor's DX distance (told in its first state), a distance is marked.
        assert "1869" in [cell.text for cell in driver.find_elements(
            "css selector", "#best-stations-rows td.dx")]

        check_layout(driver, 390, 844, True,
                     screenshots and os.path.join(screenshots, "dashboard-phone.png"))
        check_layout(driver, 1600, 1000, False,
                     screenshots and os.path.join(screenshots, "dashboard-desktop.png"))
        check_no_console_errors(driver)
        check_no_foreign_requests(driver, origin)
        print("PASS: the dashboard in chromium")
        return 0
    finally:
        if driver is not None:
            driver.quit()
        if monitor is not None:
            monitor.stop()
            if monitor.process.returncode not in (0, None):
                print(monitor.err.decode(errors="replace"), file=sys.stderr)
        collector.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True, help="the quorvane-cli to test")
    parser.add_argument("--screenshots", default="", help="folder for the two screenshots")
    arguments = parser.parse_args()
    for needed in (CHROMIUM, CHROMEDRIVER):
        if not os.access(needed, os.X_OK):
            print("SKIP: %s is not installed (scripts/install-deps.sh installs it)" % needed)
            return SKIP
    if arguments.screenshots:
        os.makedirs(arguments.screenshots, exist_ok=True)
    return run(arguments.cli, arguments.screenshots)


if __name__ == "__main__":
    sys.exit(main())
