#!/usr/bin/python3
"""The page in headless chromium over a stand-in engine that records every command:
the panel holds every control of the form table; a change sends one command and the
core's echo sends none; gestures give the desktop's mouse codes; keys and the pop-up
reach the commands of the table; the panel drags, hides and shows; the counter reads."""
import sys
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import harness
from fake_form import form


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, base = harness.serve()
        cls.d = harness.browser(1280, 720)
        cls.d.get(base + '/tests/webpage/page.html?seed=7')
        for _ in range(300):
            if cls.d.find_elements(By.ID, 'panel'):
                break
            time.sleep(0.1)

    @classmethod
    def tearDownClass(cls):
        cls.d.quit()
        cls.server.shutdown()

    def js(self, script, *args):
        return self.d.execute_script(script, *args)

    def journal(self):
        # Commands as [name, input] pairs, the panel's drag moves left out.
        return self.js('return window.swarmEngine.journal.filter(e => e[0] !== "PanelMove")')

    def sent_after(self, action):
        before = len(self.journal())
        action()
        time.sleep(0.3)
        return self.journal()[before:]

    def test_0_loads_without_console_errors_and_holds_every_control(self):
        self.assertEqual(harness.console_errors(self.d), [])
        rows = [c for g in form(harness.ROOT)['groups'] for c in [g] + g['controls']]
        missing = [r['name'] for r in rows if not self.d.find_elements(By.ID, r['name'])]
        self.assertEqual(missing, [])
        # Captions, items, ranges, values and tooltips come from the table.
        self.assertEqual(self.d.find_element(By.ID, 'ButtonRun').text, 'Run')
        self.assertIn('Toroidal', self.d.find_element(By.ID, 'RadioGroupSpace').text)
        self.assertTrue(self.d.find_element(By.ID, 'RadioGroupSpace-1').is_selected())
        bar = self.d.find_element(By.ID, 'TrackBarPopulation')
        self.assertEqual([bar.get_attribute(a) for a in ('min', 'max', 'value')], ['3', '700', '300'])
        self.assertEqual(bar.get_attribute('title'), 'about TrackBarPopulation')
        self.assertIsNotNone(self.d.find_element(By.ID, 'display'))

    def test_a_change_sends_one_command_and_the_echo_none(self):
        # The stand-in echoes every change back as the core's state does.
        sent = self.sent_after(lambda: self.d.find_element(By.CSS_SELECTOR, 'label:has(#RadioGroupRules-5)').click())
        self.assertEqual(sent, [['RadioGroupRules', {'value': '5'}]])
        sent = self.sent_after(lambda: self.d.find_element(By.ID, 'ButtonReset').click())
        self.assertEqual(sent, [['ButtonReset', {}]])
        pop = self.d.find_element(By.ID, 'EditPop')
        sent = self.sent_after(lambda: (self.js('arguments[0].focus(); arguments[0].select()', pop), pop.send_keys('45')))
        self.assertEqual([e for e in sent if 'value' in e[1]][-1], ['EditPop', {'value': '45'}])
        self.js('document.activeElement.blur()')
        # A read-out takes no typing; one that acts on a click sends that click.
        self.assertEqual(self.d.find_element(By.ID, 'EditIterations').get_attribute('readonly'), 'true')
        sent = self.sent_after(lambda: self.d.find_element(By.ID, 'EditSetDirection').click())
        self.assertEqual(sent, [['EditSetDirection', {}]])
        self.assertEqual(self.sent_after(lambda: self.d.find_element(By.ID, 'EditSize').click()), [])
        # The core's own change shows, and nothing goes back.
        sent = self.sent_after(lambda: self.js('window.swarmEngine.change({TrackBarPopulation: {value: "512"}, '
                                               'RadioGroupSpace: {value: "3"}, Label3: {caption: "Agents"}})'))
        self.assertEqual(sent, [])
        self.assertEqual(self.d.find_element(By.ID, 'TrackBarPopulation').get_attribute('value'), '512')
        self.assertTrue(self.d.find_element(By.ID, 'RadioGroupSpace-3').is_selected())
        self.assertEqual(self.d.find_element(By.ID, 'Label3').text, 'Agents')

    def test_gestures_give_the_desktops_codes(self):
        display = self.d.find_element(By.ID, 'display')
        self.js("window.swarmEngine.change({GroupBoxControls: {visible: false}})")
        cases = [(Keys.CONTROL, 12), (Keys.SHIFT, 9), (Keys.ALT, 10), (None, 8)]
        for key, code in cases:
            def press():
                chain = ActionChains(self.d)
                if key:
                    chain.key_down(key)
                chain.move_to_element_with_offset(display, -300, -200).click()
                if key:
                    chain.key_up(key)
                chain.perform()
            gestures = [e for e in self.sent_after(press) if e[0] == 'Gesture']
            self.assertEqual(gestures[0][1]['code'], code, key)
            # The display is drawn 1:1 from the window's corner: the page's point is the world's.
            rect = display.rect
            self.assertEqual((gestures[0][1]['x'], gestures[0][1]['y']),
                             (round(rect['width'] / 2 - 300), round(rect['height'] / 2 - 200)))
        # The cursor follows the mouse as commands.
        moved = self.sent_after(lambda: ActionChains(self.d).move_to_element_with_offset(display, 10, 20).perform())
        self.assertIn('Cursor', [e[0] for e in moved])
        self.js('window.swarmEngine.change({GroupBoxControls: {visible: true}})')

    def test_wheel_click_hides_and_shows_the_panel(self):
        box = self.d.find_element(By.ID, "GroupBoxControls")
        self.assertTrue(box.is_displayed())
        wheel = ('const d = document.getElementById("display");'
                 'd.dispatchEvent(new MouseEvent("mousedown", {bubbles: true, button: 1, buttons: 4, detail: 1,'
                 ' clientX: 1200, clientY: 700}));')
        sent = self.sent_after(lambda: self.js(wheel))
        self.assertEqual([e[1]['code'] for e in sent if e[0] == 'Gesture'], [32])
        self.assertFalse(box.is_displayed())
        self.sent_after(lambda: self.js(wheel))
        self.assertTrue(box.is_displayed())

    def test_keys_reach_the_command_table(self):
        body = self.d.find_element(By.TAG_NAME, 'body')
        cases = [(Keys.ARROW_LEFT, ['Key', {'key': 'Left'}]), (Keys.ARROW_UP, ['Key', {'key': 'Up'}]),
                 (' ', ['RunOrStop', {}]), ('s', ['ButtonStep', {}])]
        for key, want in cases:
            self.assertEqual(self.sent_after(lambda: ActionChains(self.d).send_keys(key).perform()), [want], key)
        # A focused slider or radio group takes the arrows as its own, and nobody is steered; Space presses a
        # focused button instead of running.
        bar = self.d.find_element(By.ID, 'TrackBarSize')
        before = int(bar.get_attribute('value'))
        self.js('arguments[0].focus()', bar)
        self.assertEqual(self.sent_after(lambda: ActionChains(self.d).send_keys(Keys.ARROW_RIGHT).perform()),
                         [['TrackBarSize', {'value': str(before + 1)}]])
        self.js('document.getElementById("RadioGroupSpace-1").focus()')
        moved = self.sent_after(lambda: ActionChains(self.d).send_keys(Keys.ARROW_DOWN).perform())
        self.assertEqual(moved, [['RadioGroupSpace', {'value': '2'}]])
        self.js('document.getElementById("ButtonStep").focus()')
        self.assertEqual(self.sent_after(lambda: ActionChains(self.d).send_keys(' ').perform()), [['ButtonStep', {}]])
        # The world focused, the arrows steer again.
        self.js('document.getElementById("display").focus()')
        self.assertEqual(self.sent_after(lambda: ActionChains(self.d).send_keys(Keys.ARROW_DOWN).perform()),
                         [['Key', {'key': 'Down'}]])
        # A letter typed into a text box is the box's, not a step.
        edit = self.d.find_element(By.ID, 'EditAgentToTrack')
        self.js('arguments[0].focus()', edit)
        typed = self.sent_after(lambda: edit.send_keys('s'))
        self.assertNotIn('ButtonStep', [e[0] for e in typed])
        self.js('document.activeElement.blur()')
        del body

    def test_the_popup_runs_its_commands(self):
        display = self.d.find_element(By.ID, 'display')
        self.js("window.swarmEngine.change({GroupBoxControls: {visible: false}})")
        ActionChains(self.d).move_to_element_with_offset(display, 100, 0).context_click().perform()
        popup = self.d.find_element(By.ID, 'popup')
        self.assertTrue(popup.is_displayed())
        items = {i.get_attribute('data-command'): i for i in popup.find_elements(By.CSS_SELECTOR, '.popup-item[data-command]')}
        self.assertIn('Space', items['ButtonRun'].text)
        self.assertIn('Ctrl+Q', items['Panel1'].text)
        sent = self.sent_after(lambda: items['ButtonStep'].click())
        self.assertEqual(sent, [['ButtonStep', {}]])
        self.assertFalse(popup.is_displayed())
        self.js("window.swarmEngine.change({GroupBoxControls: {visible: true}})")

    def test_the_menu_and_the_panel_work_from_the_keyboard(self):
        # Tab goes through the panel as it reads, Run before the boxes beside and below it.
        order = self.js('return [...document.querySelectorAll("#panel button, #panel input, #panel [tabindex]")].map((e) => e.id)')
        self.assertLess(order.index('ButtonRun'), order.index('ButtonClear'))
        self.assertLess(order.index('ButtonRun'), order.index('Panel1'))
        # The menu button opens the pop-up as a menu with its first choosable item focused; the arrows move
        # through the items, Enter chooses one, and the focus goes back to the button.
        self.d.find_element(By.ID, 'menu-button').click()
        popup = self.d.find_element(By.ID, 'popup')
        self.assertEqual(popup.get_attribute('role'), 'menu')
        self.assertEqual(self.js('return document.activeElement.dataset.command'), 'ButtonRun')
        sent = self.sent_after(lambda: ActionChains(self.d).send_keys(Keys.ARROW_DOWN, Keys.ENTER).perform())
        self.assertEqual(sent, [['ButtonStep', {}]])
        self.assertFalse(popup.is_displayed())
        self.assertEqual(self.js('return document.activeElement.id'), 'menu-button')
        # A radio button keeps the focus through the core's updates of its group, items and all.
        self.js('document.getElementById("RadioGroupRules-4").focus()')
        self.js('window.swarmEngine.change({RadioGroupRules: {value: "4", items: window.swarmEngine.values.RadioGroupRules.items}})')
        self.assertEqual(self.js('return document.activeElement.id'), 'RadioGroupRules-4')
        # The red X and the nudges are buttons that Tab reaches and Enter presses.
        for name in ('Panel1', 'PanelNudgeLeft', 'PanelNudgeRight'):
            self.assertEqual(self.js('return document.getElementById(arguments[0]).tabIndex', name), 0)
        self.js('document.getElementById("PanelNudgeLeft").focus()')
        sent = self.sent_after(lambda: ActionChains(self.d).send_keys(Keys.ENTER).perform())
        self.assertEqual(sent, [['PanelNudgeLeft', {}]])
        self.js('document.activeElement.blur()')

    def test_the_panel_drags_by_its_background(self):
        box = self.d.find_element(By.ID, "GroupBoxControls")
        before = box.rect
        title = self.d.find_element(By.CSS_SELECTOR, '#panel .panel-title')
        drag = lambda: ActionChains(self.d).move_to_element(title).click_and_hold().move_by_offset(60, 40).release().perform()
        sent = self.js('return window.swarmEngine.journal.length')
        drag()
        time.sleep(0.3)
        names = [e[0] for e in self.js('return window.swarmEngine.journal')[sent:]]
        self.assertEqual((names[0], names[-1]), ('PanelDown', 'PanelUp'))
        self.assertIn('PanelMove', names)
        after = box.rect
        self.assertEqual((after['x'] - before['x'], after['y'] - before['y']), (60, 40))

    def test_help_opens_with_f1_and_follows_its_links(self):
        ActionChains(self.d).send_keys(Keys.F1).perform()
        help_window = self.d.find_element(By.ID, 'help')
        self.assertTrue(help_window.is_displayed())
        page = help_window.find_element(By.CLASS_NAME, 'help-page')
        self.assertIn('Agents follow a rule', page.text)
        page.find_element(By.LINK_TEXT, 'Keys').click()
        self.assertIn('Space runs or stops', page.text)
        current = help_window.find_element(By.CSS_SELECTOR, '.help-contents li.current')
        self.assertEqual(current.text, 'Keys and mouse')
        # A picture only the desktop draws is left out, not fetched in vain.
        self.assertEqual(harness.console_errors(self.d), [])
        help_window.find_element(By.CLASS_NAME, 'close').click()
        self.assertFalse(help_window.is_displayed())

    def test_the_measure_radius_lines_stand_over_the_picture_from_the_next_step(self):
        white = ('const o = document.getElementById("overlay"); const g = o.getContext("2d");'
                 'const y = Math.floor(o.height / 2) + arguments[0];'
                 'return [...g.getImageData(5, y, 1, 1).data, ...g.getImageData(5, y - 2 * arguments[0], 1, 1).data];')
        self.js('window.swarmEngine.running = false; window.swarmEngine.change({TrackBarMeasureRadius: {value: "100"}})')
        time.sleep(0.3)
        self.assertEqual(self.js(white, 100), [0] * 8)
        self.js('window.swarmEngine.do("ButtonStep")')
        time.sleep(0.3)
        self.assertEqual(self.js(white, 100), [255] * 8)
        self.js('window.swarmEngine.change({TrackBarMeasureRadius: {value: "0"}})')
        time.sleep(0.3)
        self.assertEqual(self.js(white, 100), [0] * 8)

    def test_saves_download_the_engines_bytes(self):
        import pathlib
        import tempfile
        folder = tempfile.mkdtemp(prefix='page-downloads-')
        self.d.execute_cdp_cmd('Browser.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': folder})
        self.js('window.swarmEngine.running = false')  # the same agents for the file and the comparison
        ActionChains(self.d).key_down(Keys.CONTROL).send_keys('s').key_up(Keys.CONTROL).perform()
        display = self.d.find_element(By.ID, 'display')
        self.js("window.swarmEngine.change({GroupBoxControls: {visible: false}})")
        ActionChains(self.d).move_to_element_with_offset(display, 100, 0).context_click().perform()
        self.d.find_element(By.CSS_SELECTOR, '#popup .popup-item[data-command=SaveSession1]').click()
        self.js("window.swarmEngine.change({GroupBoxControls: {visible: true}})")
        files = {}
        for _ in range(50):
            files = {p.suffix: p for p in pathlib.Path(folder).iterdir() if not p.name.endswith('.crdownload')}
            if len(files) == 2:
                break
            time.sleep(0.1)
        self.assertEqual(sorted(files), ['.json', '.txt'])
        want_population = self.d.execute_async_script(
            'const done = arguments[0]; window.swarmEngine.savePopulation().then(b => done(new TextDecoder().decode(b)))')
        self.assertEqual(files['.txt'].read_text(), want_population)
        self.assertTrue(files['.txt'].name.startswith('agents-'))
        self.assertIn('"step"', files['.json'].read_text())
        # Copy link: the engine's fragment lands in the address.
        ActionChains(self.d).move_to_element_with_offset(display, 100, 0).context_click().perform()
        [i for i in self.d.find_elements(By.CSS_SELECTOR, '#popup .popup-item') if i.text == 'Copy link to this run'][0].click()
        time.sleep(0.5)
        self.assertTrue(self.js('return location.hash').startswith('#seed=7&world='))
        for ok in self.d.find_elements(By.CSS_SELECTOR, '.message button'):
            ok.click()

    def test_the_rate_counter_reads(self):
        time.sleep(1.2)
        rate = self.d.find_element(By.ID, 'rate')
        self.assertGreater(float(rate.get_attribute('data-frames-per-second')), 0)
        float(rate.get_attribute('data-steps-per-second'))


class FreshPageTest(unittest.TestCase):
    """What a page shows as it starts: a link that does not reproduce, a browser without sound."""

    def setUp(self):
        self.server, self.base = harness.serve()
        self.d = harness.browser(1280, 720)

    def tearDown(self):
        self.d.quit()
        self.server.shutdown()

    def load(self, url):
        self.d.get(url)
        for _ in range(300):
            if self.d.find_elements(By.ID, 'panel'):
                break
            time.sleep(0.1)

    def test_a_link_that_does_not_reproduce_says_so(self):
        self.load(self.base + '/tests/webpage/page.html?seed=7#bad-link')
        time.sleep(0.5)
        messages = [m.text for m in self.d.find_elements(By.CSS_SELECTOR, '.message.error')]
        self.assertEqual(len(messages), 1)
        self.assertIn('does not reproduce', messages[0])

    def test_music_without_sound_says_so_in_the_panel(self):
        self.d.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument',
                               {'source': 'delete window.AudioContext; delete window.webkitAudioContext;'})
        self.load(self.base + '/tests/webpage/page.html?seed=7')
        note = self.d.find_element(By.CSS_SELECTOR, '#no-sound') if self.d.find_elements(By.ID, 'no-sound') else None
        self.assertTrue(note is None or not note.is_displayed())
        self.d.find_element(By.CSS_SELECTOR, 'label:has(#RadioGroupSound-1)').click()
        time.sleep(0.8)
        note = self.d.find_element(By.ID, 'no-sound')
        self.assertTrue(note.is_displayed())
        self.assertEqual(note.text, 'Music is on but makes no sound (point here for why)')
        self.assertIn('no Web Audio', note.get_attribute('title'))
        self.d.find_element(By.CSS_SELECTOR, 'label:has(#RadioGroupSound-0)').click()
        time.sleep(0.8)
        self.assertFalse(note.is_displayed())


if __name__ == '__main__':
    sys.exit(unittest.main(argv=[sys.argv[0], '-v'], exit=False).result.wasSuccessful() is False)
