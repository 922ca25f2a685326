// The link and group dialog pages in a real browser engine.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  launch, openPage, linkDialogHtml, groupDialogHtml, template, fill, link, pageJson, EDIT_BUTTONS,
  dialogShared,
} from './harness.mjs';

let browser, close;
before(async () => ({ browser, close } = await launch()));
after(async () => close && close());

const LINK_SIZE = { width: 700, height: 460 };
const GROUP_SIZE = { width: 500, height: 500 };

// The script text the app evaluates to answer a picker: each argument a
// single-quoted literal with backslashes doubled first, then single quotes escaped.
const quoted = (text) => `'${text.replace(/\\/g, '\\\\').replace(/'/g, "\\'")}'`;
const pickerCall = (fn, ...args) => `${fn}(${args.map(quoted).join(', ')})`;

const hostile = {
  title: '</script><script>window.__ran.push(1)</script> <!--<script> {{EDIT_BUTTONS}}',
  icon: '🗄️',
  color: '#ef4444',
  actionType: 'Shell',
  payload: 'echo "a/b" \'c\' \\d <img src=x onerror="window.__ran.push(2)">',
};

async function linkDialog(l) {
  return openPage(browser, linkDialogHtml(l), LINK_SIZE);
}
async function groupDialog(g) {
  return openPage(browser, groupDialogHtml(g), GROUP_SIZE);
}
const formValues = (page) => page.evaluate(() => ({
  title: document.getElementById('title').value,
  icon: document.getElementById('icon').value,
  color: document.getElementById('color').value,
  actionType: document.querySelector('input[name="actionType"]:checked').value,
  payload: document.getElementById('payload').value,
}));

describe('link dialog', () => {
  it('adds a link from presets and typed text, posting the five fields as strings', async () => {
    const { page, context, posted, errors } = await linkDialog(null);
    assert.equal(await page.textContent('h1'), 'Add New Link');
    assert.equal(await page.title(), 'Add New Link');
    assert.equal(await page.locator('.btn-delete, .btn-duplicate').count(), 0);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'title', 'the title field has the focus');
    await page.keyboard.type('  Team Wiki  ');
    await page.getByRole('radio', { name: 'Icon 🌐' }).click();
    await page.getByRole('radio', { name: 'Colour #a855f7' }).click();
    await page.getByRole('radio', { name: 'Chrome', exact: true }).click();
    await page.fill('#payload', ' https://wiki.example.com/team\n');
    await page.click('#save');
    const msgs = await posted();
    // the title is trimmed, the payload kept as typed
    assert.deepEqual(msgs, [{
      action: 'save', title: 'Team Wiki', icon: '🌐', color: '#a855f7', actionType: 'Chrome', payload: ' https://wiki.example.com/team\n',
    }]);
    for (const k of ['title', 'icon', 'color', 'actionType', 'payload']) assert.equal(typeof msgs[0][k], 'string');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('fills the form from a hostile link as text and saves it back unchanged', async () => {
    const l = { id: 'L-1', ...hostile };
    const { page, context, posted, errors, requests } = await linkDialog(l);
    assert.equal(await page.textContent('h1'), 'Edit Link');
    assert.deepEqual(await formValues(page), hostile);
    assert.equal(await page.textContent('#preview-title'), hostile.title.trim());
    assert.deepEqual(await page.evaluate(() => window.__ran), []);
    assert.equal(await page.locator('body img').count(), 0);
    await page.click('#save');
    assert.deepEqual(await posted(), [{ action: 'save', ...hostile }]);
    assert.deepEqual(errors, []);
    assert.deepEqual(requests, []);
    await context.close();
  });

  it('keeps an action type it does not know', async () => {
    const { page, context, posted } = await linkDialog(link('Odd', '❓', '#123456', 'Teleport', 'somewhere'));
    await page.click('#save');
    assert.equal((await posted())[0].actionType, 'Teleport');
    await context.close();
  });

  // [how, what it posts]
  const keys = [
    ['Enter in the title field', async (page) => page.press('#title', 'Enter'), 'save'],
    ['Enter in the icon field', async (page) => page.press('#icon', 'Enter'), 'save'],
    ['Enter in the colour field', async (page) => page.press('#color', 'Enter'), 'save'],
    ['Ctrl+Enter in the payload field', async (page) => page.press('#payload', 'Control+Enter'), 'save'],
    ['Ctrl+Enter in the title field, saving once', async (page) => page.press('#title', 'Control+Enter'), 'save'],
    ['Ctrl+Enter on an action type', async (page) => page.press('input[name="actionType"]:checked', 'Control+Enter'), 'save'],
    ['Escape in a field', async (page) => page.press('#payload', 'Escape'), 'cancel'],
    ['Escape on a button', async (page) => { await page.focus('.btn-duplicate'); await page.keyboard.press('Escape'); }, 'cancel'],
    ['the Cancel button', async (page) => page.click('#cancel'), 'cancel'],
    ['the Delete button', async (page) => page.click('.btn-delete'), 'delete'],
    ['the Duplicate button', async (page) => page.click('.btn-duplicate'), 'duplicate'],
  ];
  it('Enter saves (Ctrl+Enter from the payload), Escape cancels, and each button posts its one message', async () => {
    const l = link('Dev Docs', '📝', '#a855f7', 'Chrome', 'https://developer.example.com/docs');
    const fields = { title: l.title, icon: l.icon, color: l.color, actionType: l.actionType, payload: l.payload };
    for (const [how, act, action] of keys) {
      const { page, context, posted } = await linkDialog(l);
      await act(page);
      const expected = action === 'save' || action === 'duplicate' ? { action, ...fields } : { action };
      assert.deepEqual(await posted(), [expected], how);
      await context.close();
    }
  });

  it('Enter in the payload starts a new line and does not save', async () => {
    const { page, context, posted } = await linkDialog(link('Build', '⚙️', '#a855f7', 'Shell', 'make'));
    await page.focus('#payload');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    await page.keyboard.type('make install');
    await page.keyboard.press('Shift+Enter');
    assert.deepEqual(await posted(), []);
    assert.equal(await page.inputValue('#payload'), 'make\nmake install\n');
    await page.keyboard.press('Control+Enter');
    assert.deepEqual(await posted(), [{ action: 'save', title: 'Build', icon: '⚙️', color: '#a855f7', actionType: 'Shell', payload: 'make\nmake install\n' }]);
    await context.close();
  });

  // [what the link holds, in the fields that have to come back as they were]
  const exact = [
    ['blanks around the payload', { payload: '  ls -la  ' }],
    ['only blanks in the payload', { payload: ' \t ' }],
    ['tabs and \n line breaks', { payload: '\tcd /srv\n\tmake\n' }],
    ['\r\n and a lone \r', { payload: 'echo a\r\necho b\r\n\r\necho c\rend' }],
    ['65,536 characters, the most a payload holds', { payload: 'x'.repeat(32767) + '\n' + 'y'.repeat(32768) }],
    ['any Unicode', { title: 'Ünïcödé 🚀 日本', payload: 'notify-send "👩‍👩‍👧 ok" \u200b ﬁ \ud83d\ude80' }],
    ['blanks around the icon and colour', { icon: ' 🗄️ ', color: ' #ef4444\t' }],
    ['line breaks in the icon and colour', { icon: '📁\n', color: '#123\r\n456' }],
    ['an empty payload', { payload: '' }],
    ['blanks around a title left alone', { title: '  Job \t' }],
  ];
  it('saved unchanged, posts every field as the link holds it', async () => {
    for (const [what, fields] of exact) {
      const l = { id: 'L-9', title: 'Job', icon: '🔗', color: '#3b82f6', actionType: 'Shell', payload: 'true', ...fields };
      const { page, context, posted } = await linkDialog(l);
      await page.click('#save');
      const { id, ...expected } = l;
      const msgs = await posted();
      assert.equal(msgs.length, 1, what);
      for (const k of Object.keys(expected)) assert.ok(msgs[0][k] === expected[k], `${what}: ${k} came back changed`);
      await context.close();
    }
  });

  it('the payload field holds 600,000 characters, and grows with its lines up to a cap', async () => {
    const { page, context } = await linkDialog(link('Long', '📄', '#3b82f6', 'Shell', 'a'.repeat(600000)));
    assert.equal((await page.inputValue('#payload')).length, 600000);
    await context.close();

    const { page: p, context: c } = await linkDialog(link('Short', '📄', '#3b82f6', 'Shell', 'one line'));
    const box = () => p.locator('#payload').evaluate((e) => ({ height: e.offsetHeight, scrolls: e.scrollHeight > e.clientHeight }));
    assert.equal(await p.locator('#payload').evaluate((e) => getComputedStyle(e).resize), 'vertical');
    const start = await box();
    await p.focus('#payload');
    await p.keyboard.press('End');
    for (let i = 0; i < 5; i++) await p.keyboard.press('Enter');
    const six = await box();
    assert.ok(six.height > start.height, `taller with six lines (${start.height} -> ${six.height})`);
    await p.keyboard.insertText('\nline'.repeat(40));
    const capped = await box();
    assert.ok(capped.height > six.height && capped.height < 260, `grows to a cap, got ${capped.height}`);
    assert.ok(capped.scrolls, 'past the cap it scrolls');
    await c.close();
  });

  // [payload held, text selected (its first occurrence), what is typed over it, payload posted]
  const edits = [
    ['echo one\r\necho two\r\necho three\r\n', 'two', '2', 'echo one\r\necho 2\r\necho three\r\n'],
    ['a\r\nb\r\n', 'b', 'x\ny', 'a\r\nx\ny\r\n'],
    // a line typed right after a lone \r must not merge with it into one break
    ['a\rb', 'b', '\nb', 'a\n\nb'],
  ];
  it('an edit keeps the line breaks held outside it, and posts the edit exactly', async () => {
    for (const [was, select, typed, expected] of edits) {
      const { page, context, posted } = await linkDialog(link('Lines', '📄', '#3b82f6', 'Shell', was));
      await page.locator('#payload').evaluate((e, text) => { const at = e.value.indexOf(text); e.focus(); e.setSelectionRange(at, at + text.length); }, select);
      await page.keyboard.insertText(typed);
      await page.keyboard.press('Control+Enter');
      assert.equal((await posted())[0].payload, expected, JSON.stringify(was));
      await context.close();
    }
  });

  it('duplicates with the values as edited in the form', async () => {
    const { page, context, posted } = await linkDialog(link('Dev Docs', '📝', '#a855f7', 'Chrome', 'https://a.example.com'));
    await page.fill('#title', 'Dev Docs (staging)');
    await page.fill('#payload', 'https://staging.example.com');
    await page.click('.btn-duplicate');
    assert.deepEqual(await posted(), [{
      action: 'duplicate', title: 'Dev Docs (staging)', icon: '📝', color: '#a855f7', actionType: 'Chrome', payload: 'https://staging.example.com',
    }]);
    await context.close();
  });

  it('will not save or duplicate without a title, and says why', async () => {
    const { page, context, posted } = await linkDialog(link('x', '📝', '#a855f7', 'Shell', 'true'));
    await page.fill('#title', '   ');
    await page.press('#title', 'Enter');
    await page.click('.btn-duplicate');
    assert.deepEqual(await posted(), []);
    assert.equal(await page.getAttribute('#title', 'aria-invalid'), 'true');
    assert.notEqual((await page.textContent('#title-error')).trim(), '');
    await page.fill('#title', 'Now named');
    assert.equal(await page.textContent('#title-error'), '');
    await page.press('#title', 'Enter');
    assert.equal((await posted())[0].title, 'Now named');
    await context.close();
  });

  // [action type, what is typed, browse message or null when the type has nothing to browse]
  const browses = [
    ['Finder', '', { action: 'browse', actionType: 'Finder', path: '' }],
    ['VS Code', ' ~/Projects/o\'brien site ', { action: 'browse', actionType: 'VS Code', path: ' ~/Projects/o\'brien site ' }],
    ['Chrome', '/tmp/a "b"/ünï', { action: 'browse', actionType: 'Chrome', path: '/tmp/a "b"/ünï' }],
    ['App', 'firefox-esr', { action: 'browseApp' }],
    ['Terminal', 'ssh x', null],
    ['Shell', 'true', null],
  ];
  it('offers the right picker for each action type, at the path typed, and a hint of its own', async () => {
    const { page, context, posted, clearPosted } = await linkDialog(null);
    const hints = new Set();
    for (const [type, typed, expected] of browses) {
      await clearPosted();
      await page.getByRole('radio', { name: type, exact: true }).click();
      await page.fill('#payload', typed);
      hints.add(await page.textContent('#payload-hint'));
      const browse = page.locator('#browse');
      assert.equal(await browse.isVisible(), expected !== null, type);
      if (expected) {
        await browse.click();
        assert.deepEqual(await posted(), [expected], type);
      }
    }
    assert.equal(hints.size, browses.length, 'every type explains its payload');
    await context.close();
  });

  const awkward = [
    "/home/o'brien/My \"Files\"",
    'C:\\Users\\me\\dir\\',
    "\\'; window.__ran.push(1); '",
    '/tmp/emoji 🚀/ünï',
  ];
  it('receives picker answers with quotes and backslashes exactly, and saves them', async () => {
    for (const text of awkward) {
      const { page, context, posted } = await linkDialog(null);
      await page.getByRole('radio', { name: 'VS Code', exact: true }).click();
      await page.evaluate(pickerCall('setPath', text));
      assert.equal(await page.inputValue('#payload'), text);
      assert.notEqual(await page.inputValue('#title'), '', 'an empty title is filled from the folder name');
      await page.click('#save');
      const [msg] = await posted();
      assert.equal(msg.payload, text);
      assert.equal(msg.actionType, 'VS Code');
      assert.deepEqual(await page.evaluate(() => window.__ran), []);
      await context.close();
    }
  });

  // [title typed before, the app's arguments, payload, title after]
  const apps = [
    ['', ['org.gnome.Calculator.desktop', 'Calculator'], 'org.gnome.Calculator.desktop', 'Calculator'],
    ['Sums', ['org.gnome.Calculator.desktop', 'Calculator'], 'org.gnome.Calculator.desktop', 'Sums'],
    ['', ['firefox-esr.desktop'], 'firefox-esr.desktop', 'firefox-esr.desktop'],
    ['', ["o'brien\\tool.desktop", 'O\'Brien "Tool" \\ <b>x</b>'], "o'brien\\tool.desktop", 'O\'Brien "Tool" \\ <b>x</b>'],
  ];
  it('takes a chosen application: its entry id as the payload, its name as the title when none is typed', async () => {
    for (const [typed, args, payload, title] of apps) {
      const { page, context, posted } = await linkDialog(null);
      await page.fill('#title', typed);
      await page.evaluate(pickerCall('setAppName', ...args));
      assert.equal(await page.inputValue('#payload'), payload, args.join());
      assert.equal(await page.inputValue('#title'), title, args.join());
      await page.press('#payload', 'Control+Enter');
      const [msg] = await posted();
      assert.deepEqual([msg.actionType, msg.payload, msg.title], ['App', payload, title.trim()], args.join());
      assert.deepEqual(await page.evaluate(() => window.__ran), []);
      await context.close();
    }
  });

  it('takes an application name, switches to the App type and keeps a title already typed', async () => {
    const { page, context, posted } = await linkDialog(null);
    await page.fill('#title', 'Browser');
    await page.evaluate(pickerCall('setAppName', "it's \\ \"firefox-esr\""));
    assert.equal(await page.inputValue('#payload'), "it's \\ \"firefox-esr\"");
    await page.press('#payload', 'Control+Enter');
    assert.deepEqual(await posted(), [{
      action: 'save', title: 'Browser', icon: '🔗', color: '#3b82f6', actionType: 'App', payload: "it's \\ \"firefox-esr\"",
    }]);
    await context.close();
  });

  it('from the unfilled template and without the app, it still works as an add dialog', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    // only the shared script put in, which the page's own script is built on
    await page.setContent(fill(template('dialog.html'), { DIALOG_SCRIPT: template('dialog-common.js') }));
    await page.fill('#title', 'x');
    await page.press('#title', 'Enter');
    await page.keyboard.press('Escape');
    await page.evaluate(() => { setPath('/tmp'); setAppName('x'); });
    assert.equal(await page.inputValue('#payload'), 'x');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('group dialog', () => {
  it('adds a group from presets, posting the four fields as strings', async () => {
    const { page, context, posted, errors } = await groupDialog(null);
    assert.equal(await page.textContent('h1'), 'Add New Group');
    assert.equal(await page.title(), 'Add New Group');
    assert.equal(await page.inputValue('#headerColor'), '#1a202c');
    assert.equal(await page.inputValue('#bgColor'), '#2d3748');
    assert.equal(await page.inputValue('#icon'), '');
    await page.keyboard.type('Projects');
    await page.getByRole('radio', { name: 'Icon 💼' }).click();
    await page.locator('#header-row').getByRole('radio', { name: 'Colour #1e3a8a' }).click();
    await page.locator('#bg-row').getByRole('radio', { name: 'Colour #f1f5f9' }).click();
    await page.click('#save');
    const msgs = await posted();
    assert.deepEqual(msgs, [{ action: 'saveGroup', title: 'Projects', headerColor: '#1e3a8a', bgColor: '#f1f5f9', icon: '💼' }]);
    for (const k of ['title', 'headerColor', 'bgColor', 'icon']) assert.equal(typeof msgs[0][k], 'string');
    // the preview follows the choice, with dark text on the light background
    assert.equal(await page.locator('#preview').evaluate((e) => getComputedStyle(e).backgroundColor), 'rgb(241, 245, 249)');
    assert.equal(await page.locator('#preview-header').evaluate((e) => getComputedStyle(e).backgroundColor), 'rgb(30, 58, 138)');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('fills the form from a hostile group as text and saves it back unchanged', async () => {
    const g = { title: hostile.title, headerColor: 'red; background: url(http://127.0.0.1:9/)', bgColor: '"><script>window.__ran.push(3)</script>', icon: 'a/b 🚀' };
    const { page, context, posted, errors, requests } = await groupDialog(g);
    assert.equal(await page.textContent('h1'), 'Edit Group');
    for (const k of Object.keys(g)) assert.equal(await page.inputValue(`#${k}`), g[k], k);
    assert.equal(await page.textContent('#preview-title'), g.title.trim());
    assert.equal(await page.locator('#preview-header').evaluate((e) => getComputedStyle(e).backgroundImage), 'none');
    await page.click('#save');
    assert.deepEqual(await posted(), [{ action: 'saveGroup', ...g }]);
    assert.deepEqual(await page.evaluate(() => window.__ran), []);
    assert.deepEqual(errors, []);
    assert.deepEqual(requests, []);
    await context.close();
  });

  // [what the group holds, in the fields that have to come back as they were]
  const exact = [
    ['blanks around the colours and icon', { headerColor: ' #1a202c ', bgColor: '\t#2d3748', icon: ' 💼 ' }],
    ['line breaks in the colours and icon', { headerColor: '#1a\r\n202c', bgColor: '#2d3748\n', icon: '\n💼' }],
    ['any Unicode and 600,000 characters', { title: 'Ünïcödé 🚀 日本 👩‍👩‍👧', icon: 'é'.repeat(600000) }],
    ['an empty icon', { icon: '' }],
    ['blanks around a title left alone', { title: ' Servers  ' }],
  ];
  it('saved unchanged, posts every field as the group holds it', async () => {
    for (const [what, fields] of exact) {
      const g = { title: 'Servers', headerColor: '#1a202c', bgColor: '#2d3748', icon: '🖥️', ...fields };
      const { page, context, posted } = await groupDialog(g);
      await page.press('#title', 'Enter');
      const msgs = await posted();
      assert.equal(msgs.length, 1, what);
      for (const k of Object.keys(g)) assert.ok(msgs[0][k] === g[k], `${what}: ${k} came back changed`);
      await context.close();
    }
  });

  it('trims the title it posts, and only the title', async () => {
    const { page, context, posted } = await groupDialog(null);
    await page.fill('#title', '  Tools  ');
    await page.fill('#icon', ' 🛠️ ');
    await page.fill('#bgColor', ' #f1f5f9 ');
    await page.click('#save');
    // the icon field keeps its one glyph, not the blanks around it
    assert.deepEqual(await posted(), [{ action: 'saveGroup', title: 'Tools', headerColor: '#1a202c', bgColor: ' #f1f5f9 ', icon: '🛠️' }]);
    await context.close();
  });

  const keys = [
    ['Enter in the title field', async (page) => page.press('#title', 'Enter'), 'saveGroup'],
    ['Enter in a colour field', async (page) => page.press('#bgColor', 'Enter'), 'saveGroup'],
    ['Escape in a field', async (page) => page.press('#icon', 'Escape'), 'cancel'],
    ['the Cancel button', async (page) => page.click('#cancel'), 'cancel'],
  ];
  it('Enter saves and Escape or Cancel cancels', async () => {
    const g = { title: 'Servers', headerColor: '#1a202c', bgColor: '#2d3748', icon: '🖥️' };
    for (const [how, act, action] of keys) {
      const { page, context, posted } = await groupDialog(g);
      await act(page);
      assert.deepEqual(await posted(), [action === 'saveGroup' ? { action, ...g } : { action }], how);
      await context.close();
    }
  });

  it('will not save without a title', async () => {
    const { page, context, posted } = await groupDialog(null);
    await page.press('#title', 'Enter');
    assert.deepEqual(await posted(), []);
    assert.equal(await page.getAttribute('#title', 'aria-invalid'), 'true');
    await context.close();
  });

  it('defines the picker answers, taking the text exactly', async () => {
    for (const [fn, text, title] of [['setPath', "/srv/o'brien \\x/", "o'brien \\x"], ['setAppName', "it's \\ app", "it's \\ app"]]) {
      const { page, context } = await groupDialog(null);
      await page.evaluate(pickerCall(fn, text));
      assert.equal(await page.inputValue('#title'), title, fn);
      await context.close();
    }
  });

  it('has no edit buttons, whether adding or editing', async () => {
    const html = fill(template('group-dialog.html'), { ...dialogShared(), DIALOG_TITLE: 'Edit Group', GROUP_JSON: '{"title":"x","headerColor":"#000000","bgColor":"#ffffff","icon":""}', EDIT_BUTTONS: '' });
    const { page, context } = await openPage(browser, html, GROUP_SIZE);
    assert.equal(await page.locator('.btn-delete, .btn-duplicate').count(), 0);
    assert.deepEqual(await page.locator('.foot button').allTextContents(), ['Cancel', 'Save']);
    await context.close();
  });
});

// The app keeps a dialog's page loaded once the dialog closes (parkDialog)
// and shows the next dialog of its kind in it (fillDialog with that dialog's
// data, the text the data element would hold) instead of loading it anew.
describe('a dialog page shown again', () => {
  // the title and buttons come as the app's markup for the data-fill elements
  const showAgain = (page, data, parts) => page.evaluate(([text, p]) => { parkDialog(); fillDialog(text, p); dialogShown(); }, [data, parts]);
  const state = (page) => page.evaluate(() => ({
    heading: document.getElementById('dialog-title').textContent,
    title: document.title,
    error: document.getElementById('title-error').textContent,
    invalid: document.getElementById('title').hasAttribute('aria-invalid'),
    editButtons: document.querySelectorAll('.btn-delete, .btn-duplicate').length,
    focus: document.activeElement.id,
    // what a closed dialog's hand left on the page's own elements
    sized: [...document.querySelectorAll('textarea')].some((e) => e.style.height !== ''),
    pressed: [...document.querySelectorAll('[aria-checked="true"]')].map((e) => e.getAttribute('aria-label')),
  }));
  const blankError = { error: '', invalid: false, focus: 'title', sized: false };
  const tools = { title: 'Tools', headerColor: '#1e3a8a', bgColor: '#f1f5f9', icon: '🛠️' };

  const cases = [
    {
      name: 'an edit left with an error, a grown payload and presets pressed, then an add',
      open: () => linkDialog({ id: 'L-1', ...link('Notes', '📝', '#22c55e', 'Chrome', 'https://a.example') }),
      leave: async (page) => {
        await page.getByRole('radio', { name: 'Icon 🌐' }).click();
        await page.getByRole('radio', { name: 'Terminal', exact: true }).click();
        await page.fill('#payload', 'one\ntwo\nthree\nfour\nfive\nsix\nseven');
        await page.fill('#title', '');
        await page.keyboard.press('Control+Enter');
        await page.evaluate(() => setPath('/srv/chosen'));
      },
      data: 'null',
      parts: { title: 'Add New Link', buttons: '' },
      shows: { heading: 'Add New Link', title: 'Add New Link', editButtons: 0, ...blankError, pressed: ['Colour #3b82f6'] },
      values: { title: '', icon: '🔗', color: '#3b82f6', actionType: 'Finder', payload: '' },
      finish: async (page) => { await page.keyboard.type('Fresh'); await page.click('#save'); },
      posts: [{ action: 'save', title: 'Fresh', icon: '🔗', color: '#3b82f6', actionType: 'Finder', payload: '' }],
    },
    {
      name: 'an add with typing and a chosen app, then an edit of a link whose text looks like markup',
      open: () => linkDialog(null),
      leave: async (page) => {
        await page.keyboard.type('typed');
        await page.evaluate(() => setAppName('typed.desktop', 'Typed'));
      },
      data: pageJson({ id: 'L-2', ...hostile }),
      parts: { title: 'Edit Link', buttons: EDIT_BUTTONS },
      shows: { heading: 'Edit Link', title: 'Edit Link', editButtons: 2, ...blankError, pressed: ['Icon 🗄️', 'Colour #ef4444'] },
      values: hostile,
      finish: (page) => page.click('.btn-delete'),
      posts: [{ action: 'delete' }],
    },
    {
      name: 'a group edit left with an error, then another group',
      open: () => groupDialog({ title: 'Servers', headerColor: '#1a202c', bgColor: '#2d3748', icon: '🖥️' }),
      leave: async (page) => {
        await page.getByRole('radio', { name: 'Icon ⭐' }).click();
        await page.fill('#title', '');
        await page.press('#title', 'Enter');
      },
      data: pageJson(tools),
      parts: { title: 'Edit Group', buttons: '' },
      shows: { heading: 'Edit Group', title: 'Edit Group', editButtons: 0, ...blankError, pressed: ['Icon 🛠️', 'Colour #1e3a8a', 'Colour #f1f5f9'] },
      values: tools,
      finish: (page) => page.press('#title', 'Enter'),
      posts: [{ action: 'saveGroup', ...tools }],
    },
  ];

  it('shows the next dialog as if loaded anew, its values as text, each control acting once', async () => {
    for (const c of cases) {
      const { page, context, posted, clearPosted, errors, requests } = await c.open();
      await c.leave(page);
      await clearPosted();
      await showAgain(page, c.data, c.parts);
      assert.deepEqual(await state(page), c.shows, c.name);
      const values = await page.evaluate(() => Object.fromEntries(
        [...document.querySelectorAll('form .text')].map((e) => [e.id, e.value])
          .concat([...document.querySelectorAll('input[name="actionType"]:checked')].map((e) => ['actionType', e.value]))));
      assert.deepEqual(values, c.values, c.name);
      assert.deepEqual(await page.evaluate(() => window.__ran), [], c.name);
      await c.finish(page);
      await page.keyboard.press('Escape');
      // one listener per control and per page: nothing posted twice
      assert.deepEqual(await posted(), [...c.posts, { action: 'cancel' }], c.name);
      assert.deepEqual(errors, [], c.name);
      assert.deepEqual(requests, [], c.name);
      await context.close();
    }
  });

  it('shows nothing and answers no key while parked', async () => {
    const { page, context, posted } = await linkDialog(null);
    await page.evaluate(() => parkDialog());
    for (const shown of ['#title', '#save', 'h1']) assert.equal(await page.isVisible(shown), false, shown);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Control+Enter');
    assert.deepEqual(await posted(), []);
    await context.close();
  });
});

// The app calls targetGone when what the dialog edits was removed meanwhile.
describe('a dialog whose record was removed meanwhile', () => {
  const why = 'This link was removed <b>meanwhile</b>. \u201CAdd as New\u201D adds them to \u201C<i>Tools</i>\u201D.';
  const cases = [
    {
      name: 'link dialog',
      open: () => linkDialog({ id: 'L-1', ...link('Notes', '📝', '#22c55e', 'Chrome', 'https://a.example') }),
      type: async (page) => { await page.fill('#title', 'Typed title'); await page.fill('#payload', 'https://typed.example'); },
      kept: { title: 'Typed title', payload: 'https://typed.example', icon: '📝' },
      posts: { action: 'save', title: 'Typed title', icon: '📝', color: '#22c55e', actionType: 'Chrome', payload: 'https://typed.example' },
      next: pageJson({ id: 'L-2', ...link('Other', '🔗', '#3b82f6', 'Shell', 'true') }),
      nextPosts: { action: 'save', title: 'Other', icon: '🔗', color: '#3b82f6', actionType: 'Shell', payload: 'true' },
    },
    {
      name: 'group dialog',
      open: () => groupDialog({ title: 'Servers', headerColor: '#1a202c', bgColor: '#2d3748', icon: '🖥️' }),
      type: async (page) => { await page.fill('#title', 'Typed name'); await page.fill('#bgColor', '#f1f5f9'); },
      kept: { title: 'Typed name', bgColor: '#f1f5f9', icon: '🖥️' },
      posts: { action: 'saveGroup', title: 'Typed name', headerColor: '#1a202c', bgColor: '#f1f5f9', icon: '🖥️' },
      next: 'null',
      nextPosts: { action: 'saveGroup', title: 'Fresh', headerColor: '#1a202c', bgColor: '#2d3748', icon: '' },
    },
  ];
  it('says why as text, keeps what was typed, and offers Add as New until the next dialog', async () => {
    for (const c of cases) {
      const { page, context, posted, clearPosted, errors } = await c.open();
      assert.equal(await page.isVisible('#gone-error'), false, c.name);
      await c.type(page);
      await page.evaluate(pickerCall('targetGone', why));
      assert.equal(await page.textContent('#gone-error'), why, c.name);
      assert.equal(await page.locator('#gone-error *').count(), 0, c.name);
      assert.equal(await page.isVisible('#gone-error'), true, c.name);
      assert.equal(await page.textContent('#save'), 'Add as New', c.name);
      for (const [id, value] of Object.entries(c.kept)) assert.equal(await page.inputValue('#' + id), value, `${c.name}: ${id}`);
      await page.click('#save');
      assert.deepEqual(await posted(), [{ ...c.posts, asNew: true }], c.name);
      await clearPosted();
      await page.evaluate((text) => { parkDialog(); fillDialog(text); dialogShown(); }, c.next);
      assert.equal(await page.isVisible('#gone-error'), false, c.name);
      assert.equal(await page.textContent('#save'), 'Save', c.name);
      if (c.next === 'null') await page.fill('#title', 'Fresh');
      await page.click('#save');
      assert.deepEqual(await posted(), [c.nextPosts], c.name);
      assert.deepEqual(errors, [], c.name);
      await context.close();
    }
  });
});

// The icon is one emoji, whatever is typed or pasted into the field.
describe('the icon field', () => {
  const FAMILY = '👨\u200d👩\u200d👧\u200d👦';
  const dialogs = [['link', () => linkDialog({ id: 'L-1', ...link('Notes', '🔗', '#22c55e', 'Finder', '/srv') })],
    ['group', () => groupDialog({ title: 'Servers', headerColor: '#1a202c', bgColor: '#2d3748', icon: '🔗' })]];
  // (what is done in the field holding 🔗, what it holds then)
  const cases = [
    ['an emoji typed after the one there', (page) => page.keyboard.type('😀'), '😀'],
    ['a flag, typed half by half', (page) => page.keyboard.type('🇭🇺'), '🇭🇺'],
    ['a joined family, typed piece by piece', (page) => page.keyboard.type(FAMILY), FAMILY],
    ['a keycap and a skin tone', (page) => page.keyboard.type('👍🏽'), '👍🏽'],
    ['typed with the caret put before the glyph', async (page) => {
      await page.evaluate(() => document.getElementById('icon').setSelectionRange(0, 0));
      await page.keyboard.type('⭐');
    }, '⭐'],
    // one insertion of several, as a paste makes (this page may not read the clipboard)
    ['several pasted at once: the first', (page) => page.keyboard.insertText(' 🎉🎈 party'), '🎉'],
    ['composed with an input method: left whole while composing, then the first', async (page) => {
      const ime = await page.context().newCDPSession(page);
      await ime.send('Input.imeSetComposition', { text: 'xy', selectionStart: 2, selectionEnd: 2 });
      assert.equal(await page.inputValue('#icon'), '🔗xy', 'untouched while composing');
      await ime.send('Input.insertText', { text: '🎉🎈' });
    }, '🎉'],
    ['a blank typed: the glyph stays', (page) => page.keyboard.type(' '), '🔗'],
    ['emptied: nothing', async (page) => { await page.keyboard.press('Backspace'); await page.keyboard.press('Backspace'); }, ''],
  ];
  it('keeps one grapheme, replacing the one there on typing or pasting', async () => {
    for (const [kind, open] of dialogs) {
      for (const [name, act, holds] of cases) {
        const { page, context, errors } = await open();
        await page.click('#icon');
        assert.deepEqual(await page.evaluate(() => { const f = document.getElementById('icon'); return [f.selectionStart, f.selectionEnd]; }),
          [2, 2], `${kind}, ${name}: the caret after the glyph`);
        await act(page);
        assert.equal(await page.inputValue('#icon'), holds, `${kind}, ${name}`);
        assert.equal(await page.textContent('#preview-icon'), holds, `${kind}, ${name}: the preview`);
        assert.deepEqual(errors, [], `${kind}, ${name}`);
        await context.close();
      }
    }
  });

  it('posts the one glyph, and an icon left alone as it was', async () => {
    const { page, context, posted, clearPosted } = await linkDialog({ id: 'L-1', ...link('Notes', 'ab', '#22c55e', 'Finder', '/srv') });
    await page.click('#save');
    assert.equal((await posted())[0].icon, 'ab', 'left alone');
    await clearPosted();
    await page.click('#icon');
    await page.keyboard.type('🇩🇪');
    await page.click('#save');
    assert.equal((await posted())[0].icon, '🇩🇪');
    await context.close();
  });

  it('draws the preview of a wide icon beside the title, whole', async () => {
    // an icon stored before the field kept one glyph may be several
    for (const icon of [FAMILY, 'ABCDEF', '🔗']) {
      const { page, context } = await linkDialog({ id: 'L-1', ...link('A long title for the preview', icon, '#22c55e', 'Finder', '/srv') });
      const box = await page.evaluate(() => {
        const i = document.getElementById('preview-icon'), t = document.getElementById('preview-title');
        const a = i.getBoundingClientRect(), b = t.getBoundingClientRect();
        return { gap: b.left - a.right, cut: i.scrollWidth > i.clientWidth };
      });
      assert.ok(box.gap >= 0, `${icon}: the icon's box ends before the title (${box.gap})`);
      assert.equal(box.cut, false, `${icon}: nothing of the glyphs cut`);
      await context.close();
    }
  });
});

// The program fills the shipped templates' placeholders; the page shows
// what it was given and never decides its own title or buttons.
describe('the templates', () => {
  const shown = (page) => page.evaluate(() => ({
    heading: document.getElementById('dialog-title').textContent,
    title: document.title,
    buttons: [...document.querySelectorAll('.foot button')].map((b) => b.textContent),
  }));
  it('show an edit whose data could not be written as an edit, on load and when filled again', async () => {
    // what the program makes of an edit whose link JSON could not be written
    const html = fill(template('dialog.html'), { ...dialogShared(), DIALOG_TITLE: 'Edit Link', LINK_JSON: 'null', EDIT_BUTTONS });
    const { page, context, posted, clearPosted, errors } = await openPage(browser, html, LINK_SIZE);
    const edit = { heading: 'Edit Link', title: 'Edit Link', buttons: ['Delete', 'Duplicate', 'Cancel', 'Save'] };
    assert.deepEqual(await shown(page), edit);
    await page.click('.btn-delete');
    assert.deepEqual(await posted(), [{ action: 'delete' }]);
    const again = (data, parts) => page.evaluate(([d, p]) => { parkDialog(); fillDialog(d, p); dialogShown(); }, [data, parts]);
    await again(pageJson({ id: 'L-2', ...link('Kept', '📁', '#3b82f6', 'Finder', '/srv') }), { title: 'Add New Link', buttons: '' });
    assert.deepEqual(await shown(page), { heading: 'Add New Link', title: 'Add New Link', buttons: ['Cancel', 'Save'] });
    await again('null', { title: 'Edit Link', buttons: EDIT_BUTTONS });
    assert.deepEqual(await shown(page), edit);
    await clearPosted();
    await page.fill('#title', 'Copy');
    await page.click('.btn-duplicate');
    assert.equal((await posted()).map((m) => m.action).join(), 'duplicate', 'one listener for the buttons put in again');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('keep every placeholder the program fills', () => {
    for (const [name, names] of [['dialog.html', ['DIALOG_STYLE', 'DIALOG_SCRIPT', 'DIALOG_TITLE', 'LINK_JSON', 'EDIT_BUTTONS']],
      ['group-dialog.html', ['DIALOG_STYLE', 'DIALOG_SCRIPT', 'DIALOG_TITLE', 'GROUP_JSON', 'EDIT_BUTTONS']]]) {
      const found = [...new Set(template(name).match(/\{\{[A-Z_]+\}\}/g).map((m) => m.slice(2, -2)))].sort();
      assert.deepEqual(found, [...names].sort(), name);
    }
  });
});

// A window cut to a small screen: the fields scroll between the heading and
// the buttons, which stay in view.
describe('a dialog shorter than what it holds', () => {
  it('scrolls its fields and keeps Save and Cancel in view', async () => {
    const pages = [['link', linkDialogHtml({ id: 'L-1', ...link('Notes', '📝', '#22c55e', 'Chrome', 'a\nb\nc\nd\ne\nf') }), 700],
      ['group', groupDialogHtml(null), 500], ['narrow link', linkDialogHtml(null), 420]];
    for (const [name, html, width] of pages) {
      const { page, context } = await openPage(browser, html, { width, height: 260 });
      const shown = await page.evaluate(() => {
        const inView = (e) => { const r = e.getBoundingClientRect(); return r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth; };
        const f = document.querySelector('form');
        return { save: inView(document.getElementById('save')), cancel: inView(document.getElementById('cancel')), scrolls: f.scrollHeight > f.clientHeight, page: document.scrollingElement.scrollHeight <= innerHeight };
      });
      assert.deepEqual(shown, { save: true, cancel: true, scrolls: true, page: true }, name);
      await context.close();
    }
  });
});

// The program's own rule for texts, checked before anything is posted.
describe('texts a dialog refuses to save', () => {
  const NUL = 'A NUL character (U+0000) cannot be saved.';
  const tooLong = (n) => `At most ${n} characters can be saved here.`;
  const linkBase = { title: 'Deploy', icon: '🚀', color: '#3b82f6', actionType: 'Shell', payload: 'echo ok' };
  const groupBase = { title: 'Tools', headerColor: '#1a202c', bgColor: '#2d3748', icon: '🛠️' };
  const cases = [
    ['link', 'title', 'a\u0000b', NUL],
    // the icon field keeps one glyph, so a NUL typed after one is dropped there
    ['link', 'icon', '\u0000', NUL],
    ['link', 'color', '#3b82f6\u0000', NUL],
    ['link', 'payload', 'echo safe\u0000; touch x', NUL],
    ['link', 'title', 'x'.repeat(4097), tooLong('4,096')],
    ['link', 'title', '🚀'.repeat(4096), null], // characters, not UTF-16 units
    ['link', 'payload', 'p'.repeat(65537), tooLong('65,536')],
    ['link', 'payload', 'ő'.repeat(65536), null],
    ['group', 'title', 'T\u0000', NUL],
    ['group', 'icon', '\u0000', NUL],
    ['group', 'headerColor', '#1a202c\u0000', NUL],
    ['group', 'bgColor', '\u0000#2d3748', NUL],
    ['group', 'title', 'é'.repeat(4097), tooLong('4,096')],
    ['group', 'title', 'é'.repeat(4096), null],
  ];
  it('tells the field and posts nothing; a text within the rule is posted whole', async () => {
    for (const [kind, field, value, error] of cases) {
      const name = `${kind} ${field} ${JSON.stringify(value.slice(0, 12))}…${value.length}`;
      const base = kind === 'link' ? linkBase : groupBase;
      const { page, context, posted, errors } = await (kind === 'link' ? linkDialog({ id: 'L-1', ...base }) : groupDialog(base));
      await page.evaluate(([id, text]) => {
        const f = document.getElementById(id);
        f.value = text;
        f.dispatchEvent(new Event('input', { bubbles: true }));
      }, [field, value]);
      await page.click('#save');
      const msgs = await posted();
      if (error) {
        assert.deepEqual(msgs, [], name);
        assert.equal(await page.textContent(`#${field}-error`), error, name);
        assert.equal(await page.getAttribute(`#${field}`, 'aria-invalid'), 'true', name);
        assert.equal(await page.evaluate(() => document.activeElement.id), field, name);
        // typing in the field takes the error away
        await page.press(`#${field}`, 'End');
        await page.keyboard.type('z');
        assert.equal(await page.textContent(`#${field}-error`), '', name);
      } else {
        assert.equal(msgs.length, 1, name);
        assert.equal(msgs[0][field], value, name);
      }
      assert.deepEqual(errors, [], name);
      await context.close();
    }
  });

  it('shows a save the program refused under its field, cleared by the next dialog', async () => {
    for (const [kind, field] of [['link', 'payload'], ['link', 'title'], ['group', 'title']]) {
      const { page, context } = await (kind === 'link' ? linkDialog(null) : groupDialog(null));
      await page.evaluate(([f]) => showFieldError(f, 'At most 65,536 characters can be saved here.'), [field]);
      assert.equal(await page.textContent(`#${field}-error`), 'At most 65,536 characters can be saved here.', field);
      assert.equal(await page.evaluate(() => document.activeElement.id), field, field);
      await page.evaluate(() => fillDialog('null'));
      assert.equal(await page.textContent(`#${field}-error`), '', field);
      assert.equal(await page.getAttribute(`#${field}`, 'aria-invalid'), null, field);
      await context.close();
    }
  });
});
