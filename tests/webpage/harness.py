"""Serves the repository to a headless chromium for the page's browser checks: the
page itself from web/page, the stand-in engine's page from tests/webpage, and the
form table it reads (form.json) made from src/ui. Also opens the browser."""
import functools
import http.server
import json
import pathlib
import threading

from fake_form import form

ROOT = pathlib.Path(__file__).resolve().parents[2]


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.split('?')[0] == '/tests/webpage/form.json':
            body = json.dumps(form(ROOT)).encode()
            self.send_response(200)
            self.send_header('Content-Type', 'application/json')
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


def serve():
    """Starts the server on a free port of 127.0.0.1; returns (server, base URL)."""
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=str(ROOT)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f'http://127.0.0.1:{server.server_address[1]}'


def browser(width, height):
    """Headless chromium with a viewport of exactly width x height, its console kept."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    opts = webdriver.ChromeOptions()
    opts.binary_location = '/usr/bin/chromium'
    for a in ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
              f'--window-size={width},{height}', '--autoplay-policy=no-user-gesture-required']:
        opts.add_argument(a)
    opts.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
    d = webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=opts)
    d.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                      {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': False})
    return d


def console_errors(d):
    return [e['message'] for e in d.get_log('browser') if e['level'] in ('SEVERE', 'ERROR')]
