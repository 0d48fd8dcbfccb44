#!/usr/bin/python3
"""The web edition in Debian's chromium, headless, against swarm-batch.

Serves build-web/ with scripts/web-serve.py on a free port of 127.0.0.1 and checks:
the page loads without console errors; its panel has every control swarm-batch lists;
Run, a rule, the population, the space, a ctrl-left-click obstacle and an arrow key
given on the page leave the world where swarm-batch replaying the page's own replay
script leaves it (the saved sessions equal byte for byte); a session opened in the page
and stepped 100 times equals swarm-batch --load-session ... --steps 100; a run link
reproduces and a damaged one says so. Screenshots go to SITE/shots/.

With --speed it measures instead: 700 agents, rule 2, render interval 1 by the page's
own counters, and rules 2, 7, 12, 20 in the page against native swarm-batch.

usage: tests/web/web_test.py --site build-web --batch build/swarm-batch [--speed]
"""
import argparse
import base64
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


class Server:
    def __init__(self, site, work):
        port_file = os.path.join(work, "port")
        env = dict(os.environ, WEB_SERVE_QUIET="1")
        self.proc = subprocess.Popen([sys.executable, os.path.join(ROOT, "scripts/web-serve.py"), "--port", "0",
                                      "--dir", site, "--port-file", port_file], env=env, stdout=subprocess.DEVNULL)
        for _ in range(200):
            if os.path.exists(port_file):
                break
            if self.proc.poll() is not None:
                raise SystemExit("web-test: the server did not start")
            time.sleep(0.05)
        with open(port_file) as f:
            self.url = "http://127.0.0.1:%s/" % f.read().strip()

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def browser(work, width, height, mobile=False):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for arg in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-dev-shm-usage",
                "--user-data-dir=" + tempfile.mkdtemp(dir=work), "--window-size=%d,%d" % (width, height)]:
        options.add_argument(arg)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver")
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_script_timeout(300)
    # The page's own size, whatever the browser's frame takes.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
    if mobile:
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
    return driver


def open_page(driver, url):
    driver.get(url)
    for _ in range(600):
        if driver.execute_script("return !!window.swarmEngine"):
            return
        time.sleep(0.1)
    raise SystemExit("web-test: the page never started its engine: " + str(driver.get_log("browser")))


def engine_call(driver, body):
    """Runs body (an async function's body, engine as `e`) in the page; its result."""
    return driver.execute_async_script(
        "const done = arguments[arguments.length - 1]; const e = window.swarmEngine;"
        "(async () => {" + body + "})().then(done, (err) => done({thrown: String(err)}));")


def saved_session(driver):
    b64 = engine_call(driver, "const b = await e.saveSession(); let s = '';"
                              "for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode(...b.subarray(i, i + 0x8000));"
                              "return btoa(s);")
    if isinstance(b64, dict):
        raise SystemExit("web-test: saveSession failed: " + str(b64))
    return base64.b64decode(b64)


def state(driver):
    return engine_call(driver, "return await new Promise((r) => { const f = (s) => r(s); e.onState(f); });")


def wait_steps(driver, at_least, tries=600):
    for _ in range(tries):
        s = state(driver)
        if s["step"] >= at_least:
            return s
        time.sleep(0.05)
    raise SystemExit("web-test: the run never reached step %d" % at_least)


def batch(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def bmp_rgba_sha256(path):
    """SHA-256 of an uncompressed 24-bit BMP's pixels as R, G, B, 255 bytes, top row first."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24:
        raise SystemExit("web-test: %s is a %d-bit BMP, not 24-bit" % (path, bits))
    stride = (width * 3 + 3) & ~3
    rows = range(abs(height)) if height < 0 else range(height - 1, -1, -1)
    out = bytearray()
    for y in rows:
        row = data[offset + y * stride: offset + y * stride + width * 3]
        rgba = bytearray(width * 4)
        rgba[0::4], rgba[1::4], rgba[2::4] = row[2::3], row[1::3], row[0::3]
        rgba[3::4] = b"\xff" * width
        out += rgba
    return hashlib.sha256(out).hexdigest()


def display_sha256(driver):
    """SHA-256 of the RGBA bytes the page's display canvas shows."""
    return driver.execute_async_script(
        "const done = arguments[arguments.length - 1]; const c = document.getElementById('display');"
        "const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
        "crypto.subtle.digest('SHA-256', d).then((h) => done(Array.from(new Uint8Array(h),"
        " (b) => b.toString(16).padStart(2, '0')).join('')));")


def console_errors(driver):
    return [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]


def world_size(driver):
    return engine_call(driver, "return [e.width, e.height];")


def test_page(driver, url, swarm_batch, work, shots):
    open_page(driver, url + "?seed=7")
    time.sleep(1)
    errors = console_errors(driver)
    check(not errors, "the page loads without console errors %s" % (errors or ""))

    listing = json.loads(batch([swarm_batch, "--list-controls", "--json"], check=True).stdout)
    names = [c["name"] for c in listing if c.get("kind") != "timer"]
    missing = [n for n in names if not driver.find_elements(By.ID, n)]
    check(not missing, "the panel has every control of the form description (%d; missing %s)" % (len(names), missing))

    # What a person does on the page, through its own controls, keys and mouse.
    width, height = world_size(driver)
    display = driver.find_element(By.ID, "display")
    driver.find_element(By.ID, "ButtonRun").click()
    wait_steps(driver, 20)
    driver.find_element(By.ID, "RadioGroupRules-7").click()
    wait_steps(driver, 40)
    driver.find_element(By.ID, "ButtonStop").click()
    time.sleep(0.3)
    population = driver.find_element(By.CSS_SELECTOR, "#TrackBarPopulation input, input#TrackBarPopulation")
    driver.execute_script("arguments[0].value = 450; arguments[0].dispatchEvent(new Event('input', {bubbles: true}));"
                          "arguments[0].dispatchEvent(new Event('change', {bubbles: true}));", population)
    driver.find_element(By.ID, "RadioGroupSpace-0").click()
    driver.find_element(By.ID, "RadioGroupObstacles-1").click()
    # A ctrl-left-click places an obstacle where the panel is not.
    ActionChains(driver).move_to_element_with_offset(display, width // 2 - 80, height // 2 - 60).key_down(
        Keys.CONTROL).click().key_up(Keys.CONTROL).perform()
    ActionChains(driver).move_to_element_with_offset(display, 0, 0).perform()
    driver.find_element(By.TAG_NAME, "body").send_keys(Keys.ARROW_LEFT)
    driver.find_element(By.ID, "ButtonStep").click()
    driver.find_element(By.ID, "ButtonRun").click()
    wait_steps(driver, 80)
    driver.find_element(By.ID, "ButtonStop").click()
    time.sleep(0.5)
    page_session = saved_session(driver)
    script = engine_call(driver, "return await e.replayScript();")
    script_file = os.path.join(work, "replay.sh")
    with open(script_file, "w") as f:
        f.write(script)
    out = os.path.join(work, "replayed.json")
    picture = os.path.join(work, "replayed.bmp")
    r = batch(["sh", script_file, "--save-session", out, "--image", picture], env=dict(os.environ, SWARM_BATCH=swarm_batch))
    same = r.returncode == 0 and open(out, "rb").read() == page_session
    check(same, "Run, rule, population, space, obstacle and arrow key on the page: swarm-batch replaying the "
                "page's replay script saves the same session byte for byte (%d bytes) %s" % (len(page_session), r.stderr.strip()))
    # The page paints the frames it is sent: once stopped, its display shows the bitmap
    # swarm-batch draws at the same point, pixel for pixel and colour for colour.
    if r.returncode == 0:
        want = bmp_rgba_sha256(picture)
        shown = None
        for _ in range(50):
            shown = display_sha256(driver)
            if shown == want:
                break
            time.sleep(0.1)
        check(shown == want, "the page's display shows the picture swarm-batch draws at the same step")
    for entry in ("--control' 'RadioGroupRules=7", "--control' 'TrackBarPopulation=450", "--gesture' 'ctrl-left@",
                  "--key' 'Left", "--control' 'RadioGroupSpace=0"):
        check(entry in script, "the page's journal holds " + entry.replace("' '", " "))

    # A session made by swarm-batch, opened in the page and stepped 100 times.
    start = os.path.join(work, "start.json")
    batch([swarm_batch, "--seed", "11", "--world", "%dx%d" % (width, height), "--control", "TrackBarPopulation=200",
           "--control", "RadioGroupRules=12", "--steps", "30", "--save-session", start], check=True)
    expected = os.path.join(work, "expected.json")
    batch([swarm_batch, "--seed", "11", "--world", "%dx%d" % (width, height), "--load-session", start, "--steps", "100",
           "--save-session", expected], check=True)
    with open(start, "rb") as f:
        b64 = base64.b64encode(f.read()).decode()
    error = engine_call(driver, "const b = Uint8Array.from(atob('%s'), (c) => c.charCodeAt(0));"
                                "return await e.openSession(b, {name: 'start.json'});" % b64)
    check(error == "", "the page opens swarm-batch's session %s" % (error or ""))
    engine_call(driver, "for (let i = 0; i < 100; i++) e.do('ButtonStep'); return 0;")
    stepped = saved_session(driver)
    check(stepped == open(expected, "rb").read(),
          "a session opened in the page and stepped 100 times equals swarm-batch --load-session --steps 100")

    # A population file read only in part, opened in the page by its name: the page says so,
    # and the replay script, run beside the file, reaches the page's session in swarm-batch.
    whole = os.path.join(work, "whole.txt")
    batch([swarm_batch, "--seed", "4", "--world", "%dx%d" % (width, height), "--control", "TrackBarPopulation=40",
           "--steps", "2", "--save", whole], check=True)
    with open(whole, "rb") as f:
        cut = f.read()
    # Cut short, with bytes that are not UTF-8, which a run link must carry as they are.
    cut = cut[:len(cut) // 2] + b"\xe9t\xe9"
    shown = engine_call(driver, "const b = Uint8Array.from(atob('%s'), (c) => c.charCodeAt(0));"
                                "const r = await e.openPopulation(b, {name: 'cut agents.txt'});"
                                "e.do('ButtonStep'); return r;" % base64.b64encode(cut).decode())
    check("read only in part" in shown and '"cut agents.txt"' in shown,
          "the page opens a population file read only in part and says so by its name: %s" % shown)
    page_session = saved_session(driver)
    script = engine_call(driver, "return await e.replayScript();")
    folder = os.path.join(work, "beside")
    os.makedirs(folder)
    with open(os.path.join(folder, "cut agents.txt"), "wb") as f:
        f.write(cut)
    shutil.copy(start, os.path.join(folder, "start.json"))
    with open(os.path.join(folder, "replay.sh"), "w") as f:
        f.write(script)
    r = batch(["sh", "replay.sh", "--save-session", "replayed.json"], cwd=folder,
              env=dict(os.environ, SWARM_BATCH=swarm_batch))
    same = r.returncode == 0 and open(os.path.join(folder, "replayed.json"), "rb").read() == page_session
    check(same and "'--load-partial' 'cut agents.txt'" in script,
          "the page's replay script names the file as picked and, run beside it, reaches the page's session %s"
          % r.stderr.strip())

    # A run link replays to the same state; a damaged one says it does not reproduce.
    link = engine_call(driver, "return await e.runLink();")
    sha_before = engine_call(driver, "return (await e.call('journal')).sha256;")
    result = engine_call(driver, "return await e.openLink(%s);" % json.dumps(link))
    sha_after = engine_call(driver, "return (await e.call('journal')).sha256;")
    check(result.get("ok") and sha_after == sha_before, "a run link reproduces its run: %s" % result)
    other = engine_call(driver, "const l = await e.runLink(); const d = JSON.parse(new TextDecoder().decode("
                                "await new Response(new Blob([Uint8Array.from(atob(l.slice(5).replace(/-/g, '+').replace(/_/g, '/')),"
                                " (c) => c.charCodeAt(0))]).stream().pipeThrough(new DecompressionStream('deflate-raw'))).arrayBuffer()));"
                                "d.sha256 = '0'.repeat(64); const p = new Uint8Array(await new Response(new Blob([JSON.stringify(d)])"
                                ".stream().pipeThrough(new CompressionStream('deflate-raw'))).arrayBuffer()); let s = '';"
                                "for (const c of p) s += String.fromCharCode(c);"
                                "return await e.openLink('#run=' + btoa(s).replace(/\\+/g, '-').replace(/\\//g, '_').replace(/=+$/, ''));")
    check(not other.get("ok") and "does not reproduce" in other.get("message", ""),
          "a link whose hash the replay does not reach says so: %s" % other.get("message"))
    # Each rule's help page shows the picture the desktop's code drew of that rule.
    rules, shown = engine_call(driver, "const items = [...document.querySelectorAll('#help .help-contents li')];"
                                       "let rules = 0, shown = 0;"
                                       "for (let i = 0; i < e.help.length; i++) { if (!(e.help[i].rule >= 0)) continue;"
                                       " rules++; items[i].click(); const img = document.querySelector('#help .help-page img');"
                                       " if (img) { await img.decode().catch(() => {}); if (img.naturalWidth > 0) shown++; } }"
                                       "return [rules, shown];")
    check(rules > 0 and shown == rules, "the help's rule pages show their pictures (%d of %d)" % (shown, rules))
    # Dragged up by its title to the page's top edge (the pointer cannot leave the page), the
    # panel stops with its title's top on the page, not half of it above.
    title = driver.find_element(By.CSS_SELECTOR, "#panel .panel-title")
    grip = driver.execute_script("const r = arguments[0].getBoundingClientRect(); return r.top + r.height / 2;", title)
    ActionChains(driver).drag_and_drop_by_offset(title, 0, -int(grip)).perform()
    top = driver.execute_script("return document.querySelector('#panel .panel-title').getBoundingClientRect().top;")
    check(0 <= top < 60, "a panel dragged above the page keeps its title on the page (top %s)" % top)

    # Exit asks, as the window does, when the world changed since the session was saved;
    # Cancel keeps the page, and once saved Exit ends it without asking.
    engine_call(driver, "e.do('ButtonStep'); await e.changedSinceSave(); return 0;")
    # Leaving the page cannot wait for the worker: it warns from what the page last
    # learned, asked again after each command given on the page.
    driver.find_element(By.ID, "ButtonStep").click()
    time.sleep(1.0)
    warned = driver.execute_script("const ev = new Event('beforeunload', {cancelable: true});"
                                   "window.dispatchEvent(ev); return ev.defaultPrevented;")
    check(warned, "leaving the page warns while the world has changed since the last save")
    driver.find_element(By.ID, "Panel1").click()
    time.sleep(0.5)
    asked = driver.find_elements(By.ID, "quit-question")
    check(bool(asked), "Exit asks before quitting a world changed since the last save")
    if asked:
        asked[0].find_element(By.CSS_SELECTOR, "button[data-answer=cancel]").click()
    time.sleep(0.3)
    check(not state(driver).get("closed"), "Cancel keeps the simulation")
    saved_session(driver)
    driver.find_element(By.ID, "Panel1").click()
    time.sleep(0.5)
    ended = driver.execute_script("return document.body.innerText.includes('The simulation has ended');")
    check(ended and not driver.find_elements(By.ID, "quit-question"), "once saved, Exit ends the simulation without asking")
    errors = console_errors(driver)
    check(not errors, "no console errors after the checks %s" % (errors or ""))


def axe_violations(driver):
    """axe-core's serious and critical findings on the page as it is now (the npm package of web/)."""
    with open(os.path.join(ROOT, "web/node_modules/axe-core/axe.min.js")) as f:
        driver.execute_script(f.read())
    found = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "axe.run(document, {resultTypes: ['violations']}).then((r) => done(r.violations.map((v) =>"
        " [v.id, v.impact, v.nodes.length, v.nodes.slice(0, 3).map((n) => n.target.join(' '))])), (e) => done([['error', String(e)]]));")
    return [v for v in found if v[1] in ("serious", "critical") or v[0] == "error"]


def focused(driver):
    return driver.execute_script("const a = document.activeElement; return [a.id, a.getAttribute('role') || a.tagName];")


def test_keyboard_and_access(driver, url):
    """Keyboard use by the usual rules, the menu as a menu, the swatch, refused values, Reset, Record, axe-core."""
    open_page(driver, url + "?seed=9")
    time.sleep(1)
    body = driver.find_element(By.TAG_NAME, "body")
    # Tab from the start of the page reaches the menu button, the world and then the panel, Run first among its buttons.
    driver.execute_script("document.activeElement.blur();")
    order = []
    for _ in range(12):
        ActionChains(driver).send_keys(Keys.TAB).perform()
        order.append(focused(driver)[0])
    check(order[:2] == ["menu-button", "display"] and "ButtonRun" in order and "ButtonClear" not in order[:order.index("ButtonRun")]
          if "ButtonRun" in order else False, "Tab goes menu button, world, then the panel from Run: %s" % order)
    reachable = driver.execute_script("return ['Panel1', 'PanelNudgeLeft', 'PanelNudgeRight'].map((id) => document.getElementById(id).tabIndex);")
    check(all(t >= 0 for t in reachable), "X, <<< and >>> are reached by Tab (tabIndex %s)" % reachable)
    label = driver.execute_script("return document.getElementById('display').getAttribute('aria-label') || '';")
    check("world" in label, "the world's canvas is labelled")

    # The arrows move within a focused radio group, and do not steer.
    rule = driver.find_element(By.ID, "RadioGroupRules-2")
    rule.click()
    time.sleep(0.3)
    keys_before = engine_call(driver, "return (await e.call('journal')).journal.filter((j) => j.includes('--key')).length;")
    ActionChains(driver).send_keys(Keys.ARROW_DOWN).perform()
    time.sleep(0.4)
    now = driver.execute_script("return document.querySelector('input[name=RadioGroupRules]:checked').value;")
    keys_after = engine_call(driver, "return (await e.call('journal')).journal.filter((j) => j.includes('--key')).length;")
    check(now == "3" and keys_after == keys_before and focused(driver)[0] == "RadioGroupRules-3",
          "ArrowDown in the rules chooses the next rule, keeps the focus there and steers nobody (rule %s, focus %s)" % (now, focused(driver)))
    # A panel update (a step) keeps the focused radio button.
    engine_call(driver, "e.do('ButtonStep'); return 0;")
    time.sleep(0.4)
    check(focused(driver)[0] == "RadioGroupRules-3", "a panel update leaves the focus where it was")
    # The world focused, the arrows steer.
    driver.execute_script("document.getElementById('display').focus();")
    ActionChains(driver).send_keys(Keys.ARROW_LEFT).perform()
    time.sleep(0.3)
    keys_now = engine_call(driver, "return (await e.call('journal')).journal.filter((j) => j.includes('--key')).length;")
    check(keys_now == keys_after + 1, "with the world focused an arrow steers agent 0")
    # Space presses the focused button: Step steps once and does not run.
    step_before = state(driver)["step"]
    driver.execute_script("document.getElementById('ButtonStep').focus();")
    ActionChains(driver).send_keys(Keys.SPACE).perform()
    time.sleep(0.5)
    s = state(driver)
    check(s["step"] == step_before + 1 and not s.get("running"), "Space on a focused Step button steps once (%d -> %d, running %s)"
          % (step_before, s["step"], s.get("running")))

    # The menu: opened from its button, its items focused and moved through with the arrows, Escape gives the focus back.
    driver.find_element(By.ID, "menu-button").click()
    time.sleep(0.3)
    first = focused(driver)
    ActionChains(driver).send_keys(Keys.ARROW_DOWN).perform()
    second = driver.execute_script("return document.activeElement.textContent;")
    roles = driver.execute_script("const p = document.getElementById('popup'); return [p.getAttribute('role'),"
                                  " p.querySelectorAll('[role=menuitem]').length, p.querySelector('.popup-item').getAttribute('aria-disabled')];")
    ActionChains(driver).send_keys(Keys.ESCAPE).perform()
    time.sleep(0.2)
    check(roles[0] == "menu" and roles[1] > 10 and roles[2] == "true" and first[1] == "menuitem" and second.startswith("Step")
          and focused(driver)[0] == "menu-button",
          "the pop-up is a menu of focusable items, its title row not choosable; arrows move, Escape returns the focus (%s %s %s)"
          % (roles, first, second))
    # Enter on a focused item chooses it: Measures opens.
    driver.find_element(By.ID, "menu-button").click()
    time.sleep(0.2)
    for _ in range(30):
        if driver.execute_script("return document.activeElement.textContent;").startswith("Measures"):
            break
        ActionChains(driver).send_keys(Keys.ARROW_DOWN).perform()
    ActionChains(driver).send_keys(Keys.ENTER).perform()
    time.sleep(0.5)
    check(driver.execute_script("const m = document.getElementById('measures'); return !!m && m.style.display !== 'none';"),
          "Enter on the menu's Measures item opens Measures")
    driver.execute_script("document.querySelectorAll('.window .close').forEach((b) => b.click());")

    # The swatch shows the colour chosen.
    engine_call(driver, "e.do('ButtonSelectColor', {value: String(0x0000ff)}); return 0;")
    time.sleep(0.5)
    swatch = driver.execute_script("return getComputedStyle(document.getElementById('ShapeColor')).backgroundColor;")
    check(swatch == "rgb(255, 0, 0)", "the colour swatch shows the colour chosen (%s)" % swatch)

    # Typed values that are refused say why and go back.
    pop = driver.find_element(By.ID, "EditPop")
    held = pop.get_attribute("value")
    pop.click()
    pop.send_keys(Keys.END, "9")
    time.sleep(1.5)
    note = driver.execute_script("const n = document.getElementById('control-note'); return n && n.style.display !== 'none' ? n.textContent : '';")
    check(pop.get_attribute("value") == held and held in note and "3..700" in note
          and not driver.find_elements(By.CSS_SELECTOR, ".message"),
          "a population the world cannot take goes back, saying why beside the box, not in a message box: %r" % note)
    pop.send_keys("x")
    note = driver.execute_script("return document.getElementById('control-note').textContent;")
    check(pop.get_attribute("value") == held and "digits" in note, "letters are refused in a number box, saying why: %r" % note)
    driver.execute_script("document.getElementById('display').focus();")

    # Reset: the iterations box reads 0 at once.
    engine_call(driver, "for (let i = 0; i < 5; i++) e.do('ButtonStep'); return 0;")
    time.sleep(0.3)
    driver.find_element(By.ID, "ButtonReset").click()
    time.sleep(0.3)
    check(driver.find_element(By.ID, "EditIterations").get_attribute("value") == "0", "after Reset the iterations box shows 0")

    # Record gives a WebM whose duration is written in: the page's recorder on a small canvas that changes
    # (headless chromium's software encoder takes seconds to start on a large one).
    duration = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "(async () => { const { Recorder } = await import('./files.js');"
        " const c = document.createElement('canvas'); c.width = 320; c.height = 240; const g = c.getContext('2d'); let n = 0;"
        " const paint = setInterval(() => { g.fillStyle = n++ % 2 ? '#f00' : '#0f0'; g.fillRect(0, 0, 320, 240); }, 30);"
        " const r = new Recorder(c); const why = r.start(); if (why) return why;"
        " await new Promise((ok) => setTimeout(ok, 2500)); const blob = await r.stop(); clearInterval(paint);"
        " const b = new Uint8Array(await blob.arrayBuffer());"
        " for (let i = 0; i + 10 < b.length && i < 4096; i++) if (b[i] === 0x44 && b[i + 1] === 0x89) {"
        "  const size = b[i + 2] & 0x7f; const v = new DataView(b.buffer, i + 3, size);"
        "  return size === 8 ? v.getFloat64(0) : v.getFloat32(0); }"
        " return 'no duration'; })().then(done, (e) => done(String(e)));")
    check(isinstance(duration, (int, float)) and duration > 500, "Record gives a WebM with its duration (%s ms)" % duration)

    found = axe_violations(driver)
    check(not found, "axe-core finds no serious or critical violation at 1280x720 %s" % found)


def test_narrow(work, url, shots):
    """A 390x844 phone: the panel a sheet that folds, the page no wider than the screen, the menu on a button and a long press."""
    driver = browser(work, 390, 844, mobile=True)
    try:
        open_page(driver, url + "?seed=3")
        time.sleep(1)
        widths = driver.execute_script("return [document.documentElement.scrollWidth, innerWidth, document.documentElement.scrollHeight, innerHeight];")
        check(widths[0] <= 390 and widths[1] == 390 and widths[2] <= 844, "the page stays the phone's size (%s)" % widths)
        box = driver.execute_script("const b = document.querySelector('.panel-box').getBoundingClientRect(); return [b.left, b.width, b.top, b.height];")
        check(box[0] == 0 and box[1] <= 390 and box[2] > 300, "the panel is a sheet along the bottom (%s)" % box)
        driver.save_screenshot(os.path.join(shots, "page-390x844.png"))
        driver.find_element(By.ID, "sheet-handle").click()
        time.sleep(0.3)
        folded = driver.execute_script("return document.querySelector('.panel-box').getBoundingClientRect().height;")
        check(folded < 60, "the sheet folds to its handle (%s px)" % folded)
        driver.save_screenshot(os.path.join(shots, "page-390x844-folded.png"))
        found = axe_violations(driver)
        check(not found, "axe-core finds no serious or critical violation at 390x844 %s" % found)
        # A long press on the world opens the menu.
        from selenium.webdriver.common.actions.action_builder import ActionBuilder
        from selenium.webdriver.common.actions.pointer_input import PointerInput
        from selenium.webdriver.common.actions import interaction
        actions = ActionBuilder(driver, mouse=PointerInput(interaction.POINTER_TOUCH, "finger"))
        actions.pointer_action.move_to_location(200, 200).pointer_down().pause(0.9).pointer_up()
        actions.perform()
        time.sleep(0.3)
        check(driver.execute_script("return document.getElementById('popup').style.display !== 'none';"),
              "a long press on the world opens the menu")
        driver.save_screenshot(os.path.join(shots, "page-390x844-menu.png"))
        # The world follows the window: a larger window shows it larger, whole.
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {"width": 780, "height": 1688, "deviceScaleFactor": 1, "mobile": True})
        time.sleep(0.5)
        shown = driver.execute_script("const d = document.getElementById('display'); return [d.clientWidth, d.clientHeight, d.width, d.height];")
        check(shown[0] == 780 and shown[1] <= 1688, "a larger window shows the world larger (%s)" % shown)
    finally:
        driver.quit()


# A link made in the page from a run's fields (a JSON value, or text taken as it is).
MAKE_LINK = ("const pack = async (text) => { const p = new Uint8Array(await new Response(new Blob([text]).stream()"
             ".pipeThrough(new CompressionStream('deflate-raw'))).arrayBuffer()); let s = '';"
             "for (let i = 0; i < p.length; i += 0x8000) s += String.fromCharCode(...p.subarray(i, i + 0x8000));"
             "return '#run=' + btoa(s).replace(/\\+/g, '-').replace(/\\//g, '_').replace(/=+$/, ''); };")


def open_link(driver, run):
    """Opens a link of run (a dict, or JSON text) through the page's engine; its result."""
    text = run if isinstance(run, str) else json.dumps(run)
    return engine_call(driver, MAKE_LINK + "return await e.openLink(await pack(%s));" % json.dumps(text))


def message_texts(driver):
    return driver.execute_script("return [...document.querySelectorAll('#messages .message-text')].map((m) => m.textContent);")


def close_messages(driver):
    driver.execute_script("for (const b of document.querySelectorAll('#messages .message button')) b.click();")


def test_links(driver, url, shots):
    """Links from anyone: refused field by field with the world kept, replayed in view with
    Cancel, and a plain word on what each did."""
    open_page(driver, url + "?seed=7")
    engine_call(driver, "e.do('TrackBarPopulation', {value: '60'}); e.do('ButtonStep'); return 0;")
    time.sleep(0.3)
    kept = engine_call(driver, "return (await e.call('journal')).sha256;")
    seed = engine_call(driver, "return e.seed;")
    good = {"v": 1, "seed": 7, "width": 320, "height": 240, "journal": [["--control", "TrackBarPopulation=30"], ["--steps", "3"]]}
    deep = '{"v":1,"seed":7,"width":320,"height":240,"journal":' + "[" * 100000 + "]" * 100000 + "}"
    refused = [
        ("a file name holding a command", dict(good, journal=[["--load-partial", "x\ntouch /tmp/PWNED\n#"]]),
         "not a file the link carries"),
        ("the same name carried as a file", dict(good, journal=[["--load-partial", "x\ntouch /tmp/PWNED\n#"]],
                                                 files={"x\ntouch /tmp/PWNED\n#": "3\r\n"}), "by plain names"),
        ("a name with a newline carried as a file", dict(good, journal=[["--load", "a\nb"]], files={"a\nb": "3\r\n"}),
         "control character"),
        ("endless steps", dict(good, journal=[["--steps", "2147483647"]]), "more than 100000 steps"),
        ("endless passes", dict(good, journal=[["--run", "0"], ["--pass", "99999"], ["--pass", "99999"]]), "more than 100000"),
        ("a world of 1000000", dict(good, width=1000000), "field width"),
        ("a width of 0", dict(good, width=0), "1..16384"),
        ("a width of -100", dict(good, width=-100), "field width"),
        ("a width of \"wide\"", dict(good, width="wide"), "field width"),
        ("a journal entry that is a number", dict(good, journal=[9714496]), "field journal, entry 1"),
        ("a journal entry holding a number", dict(good, journal=[["--steps", 5]]), "not text"),
        ("a journal entry holding an object", dict(good, journal=[["--steps", {"n": 1}]]), "nests deeper"),
        ("a file that is a number", dict(good, files={"a.txt": 5}), "not the text of a file"),
        ("a file name of 256 bytes", dict(good, files={"n" * 256: "3\r\n"}), "a name longer than 255 bytes"),
        ("another version", dict(good, v=2), "field v"),
        ("a seed of -1", dict(good, seed=-1), "field seed"),
        ("deep nesting", deep, "nests deeper"),
        ("40 MB of text", 40, "larger than 32 MB"),
        ("20 MB of files", 20, "the files take more than 16 MB"),
        ("a damaged link", "#run=!!!", "damaged"),
    ]
    for what, run, words in refused:
        if isinstance(run, int):
            result = engine_call(driver, MAKE_LINK + "return await e.openLink(await pack(JSON.stringify({v: 1, seed: 7, width: 320,"
                                 " height: 240, journal: [], files: {'a.txt': 'x'.repeat(%d << 20)}})));" % run)
        elif what == "a damaged link":
            result = engine_call(driver, "return await e.openLink('#run=!!!');")
        else:
            result = open_link(driver, run)
        now = engine_call(driver, "return [(await e.call('journal')).sha256, e.seed];")
        check(not result.get("ok") and words in result.get("message", "") and now == [kept, seed],
              "a link with %s is refused, saying why, and the world stays as it was: %s" % (what, result.get("message")))
    # A world the browser may have no room for: refused or opened, never a dead page.
    result = open_link(driver, dict(good, width=16384, height=16384))
    alive = engine_call(driver, "e.do('ButtonStep'); return (await e.call('journal')).sha256.length;")
    check(alive == 64 and result.get("message"), "a 16384x16384 link ends in a message and a working page: %s" % result.get("message"))
    if not result.get("ok"):
        check(engine_call(driver, "return e.seed;") == seed, "a refused link leaves the seed the menu shows")

    # What a link did, in words: checked, not checked, or the two hashes.
    result = open_link(driver, good)
    check(result.get("ok") and "carries no hash: the run was not checked" in result["message"],
          "a link without a hash says the run was not checked: %s" % result.get("message"))
    driver.get(url + "?seed=7")
    open_page(driver, url + "?seed=7")
    engine_call(driver, "e.do('ButtonRun'); return 0;")
    wait_steps(driver, 2378, tries=6000)
    engine_call(driver, "e.do('ButtonStop'); return 0;")
    time.sleep(0.5)
    honest = engine_call(driver, "return await e.runLink();")
    honest_sha = engine_call(driver, "return (await e.call('journal')).sha256;")
    steps = state(driver)["step"]

    # The honest link opened from the address: the replay in view, then the word.
    driver.get(url + "?seed=1" + honest)
    for _ in range(600):
        if driver.execute_script("return !!document.getElementById('replay-progress')"):
            break
        time.sleep(0.05)
    started = time.time()
    shown = ""
    for _ in range(600):
        shown = driver.execute_script("const b = document.getElementById('replay-progress'); return b ? b.textContent : '';")
        if "replaying: step" in shown:
            break
        time.sleep(0.05)
    check("replaying: step" in shown and "Cancel" in shown, "the replay shows how far it came, with Cancel: %s" % shown)
    check("#run=" not in driver.current_url, "the fragment is out of the address while the link replays")
    driver.save_screenshot(os.path.join(shots, "link-replaying.png"))
    # A step given meanwhile is dropped, not made once the replay has finished.
    driver.execute_script("document.getElementById('ButtonStep').click();")
    for _ in range(12000):
        if not driver.execute_script("return !!document.getElementById('replay-progress')"):
            break
        time.sleep(0.05)
    seconds = time.time() - started
    texts = message_texts(driver)
    check(any("Reproduced: SHA-256 checked" in t for t in texts), "an honest link says it reproduced: %s" % texts)
    reached = engine_call(driver, "return [(await e.call('journal')).sha256, e.seed];")
    check(reached == [honest_sha, 7] and state(driver)["step"] == steps,
          "the honest link reaches its hash and seed, and the step given meanwhile was not made")
    check("#run=" in driver.current_url, "a link that replayed is in the address again")
    print("measure: an honest link of %d steps replays in %.1f s (from the first progress shown)" % (steps, seconds))
    driver.save_screenshot(os.path.join(shots, "link-reproduced.png"))

    # Cancel: answered within a slice, the world as it was, and a reload opens no link.
    driver.get(url + "?seed=3")
    open_page(driver, url + "?seed=3")
    before = engine_call(driver, "return (await e.call('journal')).sha256;")
    driver.execute_script("location.hash = arguments[0];", honest)
    for _ in range(200):
        if "replaying: step" in driver.execute_script(
                "const b = document.getElementById('replay-progress'); return b ? b.textContent : '';"):
            break
        time.sleep(0.05)
    time.sleep(0.5)
    cancel_ms = driver.execute_async_script(
        "const done = arguments[arguments.length - 1]; const t = performance.now();"
        "document.querySelector('#replay-progress button').click();"
        "const poll = () => document.getElementById('replay-progress') ? setTimeout(poll, 1) : done(performance.now() - t); poll();")
    texts = message_texts(driver)
    check(any("cancelled" in t for t in texts), "Cancel stops the replay and says so: %s" % texts)
    check(engine_call(driver, "return (await e.call('journal')).sha256;") == before, "a cancelled link leaves the world as it was")
    print("measure: Cancel answered in %.0f ms" % cancel_ms)
    driver.save_screenshot(os.path.join(shots, "link-cancelled.png"))
    driver.refresh()
    open_page(driver, driver.current_url)
    time.sleep(1)
    check(not driver.find_elements(By.ID, "replay-progress") and "#run=" not in driver.current_url,
          "a reload after Cancel opens no link")

    # A hash the replay does not reach: both hashes said.
    other = json.loads(json.dumps(good))
    other["sha256"] = "0" * 64
    result = open_link(driver, other)
    check(not result.get("ok") and "0" * 64 in result.get("message", "") and
          engine_call(driver, "return (await e.call('journal')).sha256;") in result.get("message", ""),
          "a link whose hash the replay does not reach gives both hashes: %s" % result.get("message"))
    # Leaving a changed world asks first (beforeunload): chromium logs that it held the question back.
    errors = [e for e in console_errors(driver) if e.get("source") != "intervention"]
    check(not errors, "no console errors after the links %s" % (errors or ""))

    # Opened as a file, the page says in view that it must be served, and how.
    driver.get("file://" + os.path.join(os.path.dirname(shots), "index.html"))
    time.sleep(1)
    text = driver.find_element(By.ID, "loading").text
    check("must be served" in text and "make web-serve" in text, "opened as a file, the page says to serve it: %s" % text)
    driver.save_screenshot(os.path.join(shots, "file-url.png"))


def screenshots(work, url, shots):
    os.makedirs(shots, exist_ok=True)
    for width, height in ((1920, 1080), (1280, 720)):
        driver = browser(work, width, height)
        try:
            open_page(driver, url + "?seed=3")
            engine_call(driver, "e.do('TrackBarPopulation', {value: '500'}); e.do('ButtonRun'); return 0;")
            time.sleep(3)
            display = driver.find_element(By.ID, "display")
            # The Measures window from the pop-up, then the pop-up itself left open.
            ActionChains(driver).move_to_element_with_offset(display, width // 2 - 100, height // 2 - 100).context_click().perform()
            time.sleep(0.3)
            measures = [el for el in driver.find_elements(By.CSS_SELECTOR, "#popup .popup-item")
                        if el.text.strip().startswith("Measures")]
            check(bool(measures), "the pop-up menu offers Measures")
            if measures:
                measures[0].click()
                time.sleep(6)
            # Near the top right corner, where neither the panel nor the Measures window is.
            ActionChains(driver).move_to_element_with_offset(display, width // 2 - 20, -height // 2 + 20).context_click().perform()
            time.sleep(0.5)
            path = os.path.join(shots, "page-%dx%d.png" % (width, height))
            driver.save_screenshot(path)
            check(os.path.getsize(path) > 0, "screenshot " + path)
        finally:
            driver.quit()


def page_rates(driver):
    """The page's own counters of the last second: steps the core reported, frames the page painted."""
    r = driver.execute_script("const d = document.getElementById('rate').dataset;"
                              "return [Number(d.stepsPerSecond), Number(d.framesPerSecond)];")
    return r[0], r[1]


def speed(work, url, swarm_batch):
    """The page's own counters at 700 agents, rule 2, render interval 1; rules in the page against native."""
    driver = browser(work, 1920, 1080)
    try:
        open_page(driver, url + "?seed=5")
        engine_call(driver, "e.do('TrackBarPopulation', {value: '700'}); e.do('RadioGroupRules', {value: '2'});"
                            "e.do('RadioGroupRenderInterval', {value: '0'}); e.do('ButtonRun'); return 0;")
        time.sleep(4)
        samples = []
        for _ in range(6):
            time.sleep(1.1)
            samples.append(page_rates(driver))
        engine_call(driver, "e.do('ButtonStop'); return 0;")
        print("speed: 700 agents, rule 2, render interval 1, %dx%d: steps/s %s, frames/s %s" % (
            *world_size(driver), [round(a, 1) for a, _ in samples], [round(b, 1) for _, b in samples]))
        width, height = world_size(driver)
        for rule in (2, 7, 12, 20):
            session = os.path.join(work, "rule-%d.json" % rule)
            batch([swarm_batch, "--seed", "5", "--world", "%dx%d" % (width, height), "--control", "TrackBarPopulation=700",
                   "--control", "RadioGroupRules=%d" % rule, "--steps", "5", "--save-session", session], check=True)
            steps = 300
            native = batch([swarm_batch, "--seed", "5", "--world", "%dx%d" % (width, height), "--always-draw",
                            "--load-session", session, "--steps", str(steps), "--time"], check=True).stdout.strip()
            with open(session, "rb") as f:
                b64 = base64.b64encode(f.read()).decode()
            error = engine_call(driver, "const b = Uint8Array.from(atob('%s'), (c) => c.charCodeAt(0));"
                                        "const r = await e.openSession(b); e.do('ButtonRun'); return r;" % b64)
            time.sleep(3)
            rates = []
            for _ in range(4):
                time.sleep(1.1)
                rates.append(page_rates(driver)[0])
            engine_call(driver, "e.do('ButtonStop'); return 0;")
            print("speed: rule %d, 700 agents, render interval 1: page %s steps/s %s; native swarm-batch (drawing): %s" % (
                rule, rates, error, native))
            if rule in (2, 20):
                # The same with Record on, started and stopped from the menu as a person would.
                def menu_item(prefix):
                    driver.find_element(By.ID, "menu-button").click()
                    time.sleep(0.3)
                    for item in driver.find_elements(By.CSS_SELECTOR, "#popup .popup-item"):
                        if item.text.strip().startswith(prefix):
                            item.click()
                            return True
                    return False
                engine_call(driver, "e.do('ButtonRun'); return 0;")
                started = menu_item("Record")
                time.sleep(3)
                recorded = []
                for _ in range(4):
                    time.sleep(1.1)
                    recorded.append(page_rates(driver))
                menu_item("Stop Recording")
                engine_call(driver, "e.do('ButtonStop'); return 0;")
                print("speed: rule %d, 700 agents, render interval 1, Record on (%s): steps/s %s, frames/s %s" % (
                    rule, "started" if started else "NOT started", [round(a, 1) for a, _ in recorded],
                    [round(b, 1) for _, b in recorded]))
    finally:
        driver.quit()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--site", default="build-web")
    p.add_argument("--batch", default="build/swarm-batch")
    p.add_argument("--speed", action="store_true")
    a = p.parse_args()
    site = os.path.abspath(a.site)
    swarm_batch = os.path.abspath(a.batch)
    work = tempfile.mkdtemp(prefix="web-test-")
    server = Server(site, work)
    try:
        if a.speed:
            speed(work, server.url, swarm_batch)
            return 0
        driver = browser(work, 1280, 720)
        try:
            test_page(driver, server.url, swarm_batch, work, os.path.join(site, "shots"))
        finally:
            driver.quit()
        driver = browser(work, 1280, 720)
        try:
            test_keyboard_and_access(driver, server.url)
        finally:
            driver.quit()
        driver = browser(work, 1280, 720)
        try:
            os.makedirs(os.path.join(site, "shots"), exist_ok=True)
            test_links(driver, server.url, os.path.join(site, "shots"))
        finally:
            driver.quit()
        screenshots(work, server.url, os.path.join(site, "shots"))
        test_narrow(work, server.url, os.path.join(site, "shots"))
    finally:
        server.stop()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("web-test: %d failed" % len(failures))
        return 1
    print("web-test: every check passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
