// The shortcut dialog page in a real browser engine: recording a chord from
// key presses and what it posts.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openPage, shortcutDialogHtml, template } from './harness.mjs';

let browser, close;
before(async () => ({ browser, close } = await launch()));
after(async () => close && close());

const SIZE = { width: 480, height: 250 };
const PROMPT = 'Press the new shortcut…';
const usual = { current: 'Super+Shift+L', default: 'Super+Shift+L', problem: '' };

async function dialog(values = usual) {
  return openPage(browser, shortcutDialogHtml(values), SIZE);
}
// One page for a table of cases, each loading the dialog afresh: cheaper
// than a context per case. A new document, so its script runs anew.
async function dialogPerCase(values = usual) {
  const html = shortcutDialogHtml(values);
  const opened = await dialog(values);
  opened.load = async () => {
    await opened.page.goto('about:blank');
    await opened.page.setContent(html);
  };
  return opened;
}
const shown = (page) => page.inputValue('#chord');
const recording = (page) => page.locator('#chord').evaluate((e) => e.classList.contains('recording'));
const status = (page) => page.textContent('#status');
const focused = (page) => page.evaluate(() => document.activeElement.id);

// Key events as an engine may send them where Playwright cannot press the
// key, or sends them differently: each [type, init], to the focused element.
function send(page, events) {
  return page.evaluate((list) => {
    for (const [type, init] of list) {
      document.activeElement.dispatchEvent(new KeyboardEvent(type, { bubbles: true, cancelable: true, ...init }));
    }
  }, events);
}

describe('shortcut dialog', () => {
  it('opens on the current chord with the field focused and nothing to save', async () => {
    const { page, context, posted, errors, requests } = await dialog({ current: 'Ctrl+Alt+K', default: 'Super+Shift+L', problem: '' });
    assert.equal(await page.title(), 'Shortcut');
    assert.equal(await page.textContent('h1'), 'Shortcut');
    assert.equal(await shown(page), 'Ctrl+Alt+K');
    assert.equal(await focused(page), 'chord');
    assert.equal(await recording(page), false);
    assert.ok(await page.isDisabled('#save'));
    assert.equal(await page.isVisible('#problem'), false, 'no problem, no line');
    assert.equal(await page.getByLabel('Shortcut', { exact: true }).getAttribute('id'), 'chord', 'the field is labelled');
    assert.notEqual((await page.textContent('#explain')).trim(), '');
    // few stops, the disabled Save not among them, and the focus is drawn
    const stops = [];
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press('Tab');
      stops.push(await focused(page));
    }
    assert.deepEqual(stops, ['change', 'reset', 'cancel']);
    assert.equal(await page.locator('#cancel').evaluate((e) => getComputedStyle(e).outlineStyle), 'solid');
    assert.deepEqual(await posted(), []);
    assert.deepEqual(errors, []);
    assert.deepEqual(requests, []);
    await context.close();
  });

  // [what Playwright presses once recording, the chord text, or null when refused]
  const presses = [
    ['Meta+Shift+KeyL', 'Super+Shift+L'],
    ['Control+Alt+Space', 'Ctrl+Alt+Space'],
    ['Meta+F5', 'Super+F5'],
    ['F9', 'F9'],
    ['Shift+F12', 'Shift+F12'],
    ['Shift+Alt+Control+Meta+Digit7', 'Super+Ctrl+Alt+Shift+7'],
    ['Control+Digit0', 'Ctrl+0'],
    ['Alt+KeyZ', 'Alt+Z'],
    ['Control+NumpadAdd', 'Ctrl+NumpadAdd'],
    ['Alt+Numpad5', 'Alt+Numpad5'],
    ['Control+BracketLeft', 'Ctrl+BracketLeft'],
    ['Control+Shift+Quote', 'Ctrl+Shift+Quote'],
    ['Alt+ArrowUp', 'Alt+ArrowUp'],
    ['Control+Enter', 'Ctrl+Enter'],
    ['Meta+PrintScreen', 'Super+PrintScreen'],
    ['Control+Pause', 'Ctrl+Pause'],
    ['Meta+Backspace', 'Super+Backspace'],
    ['KeyA', null],
    ['Shift+KeyA', null],
    ['Space', null],
    ['Enter', null],
    ['Shift+ArrowLeft', null],
    ['Control+ContextMenu', null],
    ['Control+AudioVolumeUp', null],
    ['Alt+NumLock', null],
  ];
  it('records a chord from the physical key and the modifiers held, or says why not', async () => {
    const { page, context, posted, errors, load } = await dialogPerCase();
    for (const [keys, expected] of presses) {
      await load();
      await page.keyboard.press('Space');
      assert.equal(await recording(page), true, keys);
      assert.equal(await status(page), PROMPT, keys);
      await page.keyboard.press(keys);
      if (expected) {
        assert.equal(await shown(page), expected, keys);
        assert.equal(await recording(page), false, `${keys}: done once a chord is taken`);
        assert.ok((await status(page)).includes(expected), keys);
        assert.ok(await page.isEnabled('#save'), keys);
        await page.keyboard.press('Enter');
        assert.deepEqual(await posted(), [{ action: 'saveShortcut', shortcut: expected }], keys);
      } else {
        assert.equal(await recording(page), true, `${keys}: still recording`);
        assert.equal(await shown(page), '', keys);
        assert.notEqual(await status(page), PROMPT, `${keys}: a hint in words`);
        assert.equal(await page.getAttribute('#chord', 'aria-invalid'), 'true', keys);
        assert.ok(await page.isDisabled('#save'), keys);
        assert.deepEqual(await posted(), [], keys);
        // the next press is still heard
        await page.keyboard.press('Control+KeyA');
        assert.equal(await shown(page), 'Ctrl+A', keys);
        assert.equal(await page.getAttribute('#chord', 'aria-invalid'), 'false', keys);
      }
      assert.deepEqual(errors, [], keys);
    }
    await context.close();
  });

  const down = (code, key, mods = {}) => ['keydown', { code, key, ...mods }];
  const up = (code, key, mods = {}) => ['keyup', { code, key, ...mods }];
  // [what happens, events sent while recording, the chord text or null]
  const events = [
    ['F13 alone', [down('F13', 'F13')], 'F13'],
    ['F24 alone', [down('F24', 'F24')], 'F24'],
    ['there is no F25', [down('F25', 'F25')], null],
    ['a German Z', [down('KeyY', 'z', { ctrlKey: true })], 'Ctrl+Y'],
    ['a French A', [down('KeyQ', 'a', { ctrlKey: true, altKey: true })], 'Ctrl+Alt+Q'],
    ['a digit that types é', [down('Digit2', 'é', { metaKey: true })], 'Super+2'],
    ['a dead key', [down('Quote', 'Dead', { altKey: true })], 'Alt+Quote'],
    // WebKitGTK on X11: Super held, yet metaKey stays false
    ['Super without metaKey', [down('MetaLeft', 'Meta'), down('KeyK', 'k')], 'Super+K'],
    ['Super let go again', [down('MetaLeft', 'Meta'), up('MetaLeft', 'Meta'), down('KeyK', 'k', { ctrlKey: true })], 'Ctrl+K'],
    ['an older engine\'s OS key', [down('OSRight', 'OS'), down('KeyE', 'e')], 'Super+E'],
    ['AltGr is not Alt', [down('AltRight', 'AltGraph'), down('KeyQ', '@')], null],
    ['a key of no name', [down('', 'Unidentified', { ctrlKey: true })], null],
    ['the key left of Z on ISO boards', [down('IntlBackslash', '<', { ctrlKey: true })], null],
  ];
  it('names keys by their position whatever the layout, and follows Super by hand', async () => {
    const { page, context, errors, load } = await dialogPerCase();
    for (const [what, list, expected] of events) {
      await load();
      await page.keyboard.press('Space');
      await send(page, list);
      if (expected) {
        assert.equal(await shown(page), expected, what);
        assert.ok(await page.isEnabled('#save'), what);
      } else {
        assert.equal(await recording(page), true, what);
        assert.notEqual(await status(page), PROMPT, `${what}: a hint in words`);
        assert.ok(await page.isDisabled('#save'), what);
      }
      assert.deepEqual(errors, [], what);
    }
    await context.close();
  });

  it('a press of a modifier alone shows what is held and takes nothing', async () => {
    const { page, context, posted } = await dialog();
    await page.keyboard.press('Space');
    await page.keyboard.down('Meta');
    assert.equal(await shown(page), 'Super+…');
    await page.keyboard.down('Shift');
    assert.equal(await shown(page), 'Super+Shift+…');
    await page.keyboard.down('Control');
    assert.equal(await shown(page), 'Super+Ctrl+Shift+…');
    await page.keyboard.up('Meta');
    assert.equal(await shown(page), 'Ctrl+Shift+…');
    await page.keyboard.up('Control');
    await page.keyboard.up('Shift');
    assert.equal(await shown(page), '');
    assert.equal(await page.getAttribute('#chord', 'placeholder'), PROMPT);
    await page.keyboard.press('CapsLock');
    await page.keyboard.press('AltGraph');
    assert.equal(await shown(page), '');
    assert.equal(await status(page), PROMPT, 'no hint for a modifier');
    assert.equal(await recording(page), true);
    assert.ok(await page.isDisabled('#save'));
    // an engine that still reports Shift on its own release
    await send(page, [down('ShiftLeft', 'Shift', { shiftKey: true })]);
    assert.equal(await shown(page), 'Shift+…');
    await send(page, [up('ShiftLeft', 'Shift', { shiftKey: true })]);
    assert.equal(await shown(page), '');
    assert.deepEqual(await posted(), []);
    await context.close();
  });

  // [how recording starts]
  const starts = [
    ['Space in the field', (page) => page.keyboard.press('Space')],
    ['a click in the field', (page) => page.click('#chord')],
    ['the Change button', (page) => page.click('#change')],
    ['Change from the keyboard', async (page) => { await page.keyboard.press('Tab'); await page.keyboard.press('Enter'); }],
  ];
  it('starts recording from the field or Change, and a chord pressed in the field records at once', async () => {
    const { page, context, posted, load } = await dialogPerCase();
    for (const [how, act] of starts) {
      await load();
      await act(page);
      assert.equal(await recording(page), true, how);
      assert.equal(await focused(page), 'chord', how);
      assert.equal(await shown(page), '', how);
      assert.equal(await status(page), PROMPT, how);
      await page.keyboard.press('Control+Alt+KeyK');
      assert.equal(await shown(page), 'Ctrl+Alt+K', how);
    }
    await load();
    await page.keyboard.press('Meta+Alt+KeyJ');
    assert.equal(await shown(page), 'Super+Alt+J');
    await page.keyboard.press('Enter');
    assert.deepEqual(await posted(), [{ action: 'saveShortcut', shortcut: 'Super+Alt+J' }]);
    await context.close();
  });

  it('Escape while recording puts back the chord shown; Escape after that cancels', async () => {
    const { page, context, posted } = await dialog();
    await page.keyboard.press('Control+Alt+KeyK');
    await page.click('#change');
    await page.keyboard.down('Meta');
    assert.equal(await shown(page), 'Super+…');
    await page.keyboard.press('Escape');
    await page.keyboard.up('Meta');
    assert.equal(await recording(page), false);
    assert.equal(await shown(page), 'Ctrl+Alt+K', 'the chord recorded before, not the current one');
    assert.ok(await page.isEnabled('#save'));
    assert.deepEqual(await posted(), []);
    await page.keyboard.press('Escape');
    assert.deepEqual(await posted(), [{ action: 'cancel' }]);
    await context.close();

    const { page: p, context: c, posted: sent } = await dialog();
    await p.keyboard.press('Space');
    await p.keyboard.press('Escape');
    assert.equal(await shown(p), 'Super+Shift+L');
    assert.deepEqual(await sent(), []);
    await c.close();
  });

  it('Tab while recording moves on and stops recording', async () => {
    const { page, context, posted } = await dialog();
    await page.keyboard.press('Space');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'change');
    assert.equal(await recording(page), false);
    assert.equal(await shown(page), 'Super+Shift+L');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'chord');
    assert.equal(await recording(page), false, 'coming back does not record by itself');
    assert.deepEqual(await posted(), []);
    await context.close();
  });

  // [how the dialog is left, what is posted]
  const leaving = [
    ['Enter with nothing new', async (page) => page.keyboard.press('Enter'), []],
    ['Escape at once', async (page) => page.keyboard.press('Escape'), [{ action: 'cancel' }]],
    ['the Cancel button after a chord', async (page) => { await page.keyboard.press('Alt+F2'); await page.click('#cancel'); }, [{ action: 'cancel' }]],
    ['Enter on Cancel after a chord', async (page) => {
      await page.keyboard.press('Alt+F2');
      await page.focus('#cancel');
      await page.keyboard.press('Enter');
    }, [{ action: 'cancel' }]],
    ['the Save button', async (page) => { await page.keyboard.press('Alt+F2'); await page.click('#save'); }, [{ action: 'saveShortcut', shortcut: 'Alt+F2' }]],
  ];
  it('posts a save only for a new chord, and cancel as asked', async () => {
    const { page, context, posted, load } = await dialogPerCase();
    for (const [how, act, expected] of leaving) {
      await load();
      await act(page);
      assert.deepEqual(await posted(), expected, how);
    }
    await context.close();
  });

  it('Reset to Default offers the default the app gives as the new chord', async () => {
    const { page, context, posted } = await dialog({ current: 'Ctrl+Alt+K', default: 'Super+Alt+Space', problem: '' });
    await page.click('#reset');
    assert.equal(await shown(page), 'Super+Alt+Space');
    assert.ok(await page.isEnabled('#save'));
    await page.click('#save');
    assert.deepEqual(await posted(), [{ action: 'saveShortcut', shortcut: 'Super+Alt+Space' }]);
    await context.close();
  });

  it('shows the problem as text, markup and all', async () => {
    const problem = 'Another <b>program</b> uses it. <img src=x onerror="window.__ran.push(1)"></script><script>window.__ran.push(2)</script> {{DIALOG_TITLE}}';
    const { page, context, errors, requests } = await dialog({ ...usual, problem });
    assert.ok(await page.isVisible('#problem'));
    assert.equal(await page.textContent('#problem'), problem);
    assert.equal(await page.locator('#problem *').count(), 0);
    assert.equal(await page.locator('body img').count(), 0);
    assert.deepEqual(await page.evaluate(() => window.__ran), []);
    assert.ok((await page.getAttribute('#chord', 'aria-describedby')).split(' ').includes('problem'), 'read with the field');
    assert.deepEqual(errors, []);
    assert.deepEqual(requests, []);
    await context.close();
  });

  it('from the unfilled template and without the app, it still works on the usual default', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.setContent(template('shortcut-dialog.html'));
    assert.equal(await shown(page), 'Super+Shift+L');
    await page.click('#reset');
    await page.click('#save');
    await page.keyboard.press('Escape');
    assert.deepEqual(errors, []);
    await context.close();
  });
  it('shown again for the next dialog, keeps nothing of a chord left unsaved', async () => {
    const { page, context, posted, clearPosted, errors } = await dialog();
    // a chord recorded but not saved, then recording again with a refused key shown
    await page.keyboard.press('Control+Alt+KeyK');
    await page.keyboard.press('Space');
    await page.keyboard.press('Backquote');
    await page.keyboard.press('Shift+Tab');
    await clearPosted();
    const problem = 'Taken by <b>another</b> program';
    await page.evaluate((text) => { parkDialog(); fillDialog(text); dialogShown(); },
      JSON.stringify({ current: 'Ctrl+Alt+J', default: 'Super+Shift+L', problem }));
    assert.deepEqual({
      shown: await shown(page), recording: await recording(page), status: await status(page),
      saveDisabled: await page.isDisabled('#save'), focus: await focused(page),
      problem: await page.textContent('#problem'), problemShown: await page.isVisible('#problem'),
    }, {
      shown: 'Ctrl+Alt+J', recording: false, status: '', saveDisabled: true, focus: 'chord',
      problem, problemShown: true,
    });
    // the keys reach one recorder: one chord, one save, one cancel
    await page.keyboard.press('Control+Alt+KeyM');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    assert.deepEqual(await posted(), [{ action: 'saveShortcut', shortcut: 'Ctrl+Alt+M' }, { action: 'cancel' }]);
    assert.deepEqual(errors, []);
    await context.close();
  });
  it('offers to take ours out of the desktop\'s settings only where they hold it, and fits', async () => {
    const place = 'GNOME Settings → Keyboard → <i>Custom</i> Shortcuts';
    const { page, context, posted, errors } = await openPage(browser,
      shortcutDialogHtml({ ...usual, desktopPlace: place }), { width: 480, height: 300 });
    const remove = page.getByRole('button', { name: "Remove from the desktop's shortcuts" });
    assert.ok(await remove.isVisible());
    assert.equal(await page.textContent('#desktop-place'), `Also in ${place}.`, 'as text');
    const fits = await page.evaluate(() => document.documentElement.scrollHeight <= innerHeight);
    assert.ok(fits, 'no scrolling at the size the program opens it');
    await remove.click();
    assert.deepEqual(await posted(), [{ action: 'removeDesktopShortcut' }]);
    // the next dialog, with nothing in the desktop's settings, has no such button
    await page.evaluate((text) => { parkDialog(); fillDialog(text); dialogShown(); }, JSON.stringify(usual));
    assert.equal(await remove.isVisible(), false);
    assert.equal(await page.isVisible('#desktop-place'), false);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
