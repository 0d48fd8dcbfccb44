#!/usr/bin/python3
"""Screenshots of the page in headless chromium at 1920x1080 and 1280x720: the panel
during a run, the pop-up menu open, and the Measures window. Not a test: for looking at.
usage: screenshots.py OUTDIR [URL]   (without URL: the page over the stand-in engine)"""
import sys
import pathlib
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

import harness

out = pathlib.Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
server, base = harness.serve()
url = sys.argv[2] if len(sys.argv) > 2 else base + '/tests/webpage/page.html?seed=7'
for w, h in [(1920, 1080), (1280, 720)]:
    d = harness.browser(w, h)
    try:
        d.get(url)
        for _ in range(600):
            if d.find_elements(By.ID, 'panel'):
                break
            time.sleep(0.1)
        d.find_element(By.ID, 'ButtonRun').click()
        time.sleep(4)
        d.save_screenshot(str(out / f'panel-{w}x{h}.png'))
        ActionChains(d).move_to_element_with_offset(d.find_element(By.ID, 'display'), w // 2 - 420, 0).context_click().perform()
        time.sleep(0.5)
        d.save_screenshot(str(out / f'popup-{w}x{h}.png'))
        [m for m in d.find_elements(By.CSS_SELECTOR, '#popup .popup-item') if m.text.startswith('Measures')][0].click()
        time.sleep(4)
        d.save_screenshot(str(out / f'measures-{w}x{h}.png'))
        rate = d.find_element(By.ID, 'rate')
        print(f'{w}x{h}: {rate.get_attribute("data-steps-per-second")} steps/s, '
              f'{rate.get_attribute("data-frames-per-second")} frames/s')
        for e in harness.console_errors(d):
            print('console:', e)
    finally:
        d.quit()
server.shutdown()
