#!/usr/bin/python3
"""Opens a page of the web edition in headless chromium and saves screenshots at
1920x1080 and 1280x720: the panel, the panel with the pop-up menu open, and the
Measures window after a short run. Prints the browser console's errors.
usage: shots.py URL OUTDIR"""
import sys, time, pathlib
from selenium import webdriver
from selenium.webdriver.common.by import By
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.chrome.service import Service

url, out = sys.argv[1], pathlib.Path(sys.argv[2])
out.mkdir(parents=True, exist_ok=True)
errors = 0
for w, h in [(1920, 1080), (1280, 720)]:
    opts = webdriver.ChromeOptions()
    opts.binary_location = '/usr/bin/chromium'
    for a in ['--headless=new', '--no-sandbox', '--disable-gpu', f'--window-size={w},{h}', '--hide-scrollbars']:
        opts.add_argument(a)
    opts.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    d = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=opts)
    try:
        d.set_window_size(w, h)
        d.get(url)
        for _ in range(200):
            if d.find_elements(By.ID, 'panel'):
                break
            time.sleep(0.1)
        # The page's viewport is the window less its frame; headless has none.
        d.find_element(By.ID, 'ButtonRun').click()
        time.sleep(3)
        d.save_screenshot(str(out / f'panel-{w}x{h}.png'))
        disp = d.find_element(By.ID, 'display')
        ActionChains(d).move_to_element_with_offset(disp, w // 2 - 200, h // 2 - 300).context_click().perform()
        time.sleep(0.5)
        d.save_screenshot(str(out / f'popup-{w}x{h}.png'))
        items = d.find_elements(By.CSS_SELECTOR, '#popup .popup-item')
        [m for m in items if m.text.startswith('Measures')][0].click()
        time.sleep(3)
        d.save_screenshot(str(out / f'measures-{w}x{h}.png'))
        rate = d.find_element(By.ID, 'rate')
        print(w, h, 'rate:', rate.get_attribute('data-steps-per-second'), rate.get_attribute('data-frames-per-second'),
              'controls:', len(d.find_elements(By.CSS_SELECTOR, '#panel [id]')))
        for entry in d.get_log('browser'):
            if entry['level'] in ('SEVERE', 'ERROR'):
                errors += 1
                print('console:', entry['message'])
    finally:
        d.quit()
sys.exit(1 if errors else 0)
