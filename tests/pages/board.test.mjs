// The board page in a real browser engine, driven by real pointer input.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  launch, openPage, boardHtml, template, exampleLibrary, group, link,
} from './harness.mjs';

let browser, close;
before(async () => ({ browser, close } = await launch()));
after(async () => close && close());

// The board asks the app for a health check once it is drawn; that request is
// taken here so each test sees only what its own actions post.
const firstCheck = (page) => page.waitForFunction(() => window.__posted.some((m) => m.action === 'checkHealth'));

async function board(groups, opts) {
  const p = await openPage(browser, boardHtml(groups), opts);
  p.groups = groups;
  await firstCheck(p.page);
  await p.clearPosted();
  return p;
}

// Locators by position, so tests read like what a person sees.
const groupLoc = (page, gi) => page.locator('.group').nth(gi);
const rowLoc = (page, gi, li) => groupLoc(page, gi).locator('.link').nth(li);
const titlesIn = (page, gi) => groupLoc(page, gi).locator('.link-title').allTextContents();

async function center(loc) {
  const b = await loc.boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2, box: b };
}

// Press, travel in small steps, release: the way a hand drags.
async function drag(page, from, to, { steps = 12, release = true } = {}) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps });
  if (release) await page.mouse.up();
}

function assertWholeNumbers(msg, keys) {
  for (const k of keys) assert.ok(Number.isInteger(msg[k]), `${k} should be a whole number, got ${msg[k]}`);
}

describe('rendering', () => {
  it('lays out every group at its place and size, with its colours, icon, title and links', async () => {
    const lib = exampleLibrary();
    lib[1].headerColor = '#7c2d12';
    lib[1].bgColor = '#f1f5f9';
    lib[1].icon = '🖥️';
    lib[2].w = 260;
    lib[2].h = 200;
    const { page, context, errors } = await board(lib);
    const boardBox = await page.locator('#board').boundingBox();
    assert.equal(await page.locator('.group').count(), 4);
    for (const [i, g] of lib.entries()) {
      const box = await groupLoc(page, i).boundingBox();
      assert.equal(Math.round(box.x - boardBox.x), g.x, `${g.title} x`);
      assert.equal(Math.round(box.y - boardBox.y), g.y, `${g.title} y`);
      assert.equal(Math.round(box.width), g.w, `${g.title} w`);
      assert.equal(Math.round(box.height), g.h, `${g.title} h`);
      assert.equal(await groupLoc(page, i).locator('.group-title').textContent(), g.title);
      assert.deepEqual(await titlesIn(page, i), g.links.map((l) => l.title));
    }
    const servers = groupLoc(page, 1);
    assert.equal(await servers.locator('.group-icon').textContent(), '🖥️');
    assert.equal(await servers.locator('.group-header').evaluate((e) => getComputedStyle(e).backgroundColor), 'rgb(124, 45, 18)');
    assert.equal(await servers.evaluate((e) => getComputedStyle(e).backgroundColor), 'rgb(241, 245, 249)');
    // a light background gets dark text
    assert.equal(await servers.locator('.link-title').first().evaluate((e) => getComputedStyle(e).color), 'rgb(27, 30, 35)');
    assert.equal(await rowLoc(page, 0, 0).locator('.link-icon').textContent(), '📊');
    // each row's accent is its link's own colour, rows of one colour alike
    const accent = (g, l) => rowLoc(page, g, l).evaluate((e) => getComputedStyle(e, '::before').backgroundColor);
    assert.deepEqual(await Promise.all([accent(0, 0), accent(0, 1), accent(0, 2), accent(1, 3)]),
      ['rgb(59, 130, 246)', 'rgb(34, 197, 94)', 'rgb(249, 115, 22)', 'rgb(34, 197, 94)']);
    assert.equal(await page.locator('#stats').textContent(), '4 groups · 16 links');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('shows a collapsed group as its header only', async () => {
    const lib = exampleLibrary();
    lib[0].collapsed = true;
    const { page, context } = await board(lib);
    const g = groupLoc(page, 0);
    assert.equal(await g.locator('.group-body').isVisible(), false);
    assert.equal(await g.locator('.resize-handle').isVisible(), false);
    const hb = await g.locator('.group-header').boundingBox();
    const gb = await g.boundingBox();
    assert.ok(gb.height <= hb.height + 2, `collapsed height ${gb.height} vs header ${hb.height}`);
    assert.equal(await g.locator('.collapse-btn').getAttribute('aria-expanded'), 'false');
    assert.equal(await groupLoc(page, 1).locator('.group-body').isVisible(), true);
    await context.close();
  });

  it('shows an empty board with a way to add a group, for an empty library and for an unfilled template', async () => {
    for (const html of [boardHtml([]), template('main.html')]) {
      const { page, context, errors, posted } = await openPage(browser, html);
      assert.equal(await page.locator('.group').count(), 0);
      assert.equal(await page.locator('#empty').isVisible(), true);
      await firstCheck(page);
      await page.click('#empty-add-group');
      assert.deepEqual(await posted(), [{ action: 'checkHealth' }, { action: 'addGroup' }]);
      assert.deepEqual(errors, []);
      await context.close();
    }
  });

  it('keeps working without the app (no message handler)', async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.setContent(boardHtml(exampleLibrary()));
    await page.locator('.link-main').first().click();
    await page.click('#quit');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('a hostile library', () => {
  const nasty = [
    '<img src=x onerror="window.__ran.push(\'img\')">',
    '</script><script>window.__ran.push("script")</script>',
    '<!--<script>',
    '{{GROUPS_JSON}} & &amp; "quotes" \'single\' \\back\\slash',
    '🚀👩‍👩‍👧‍👦 Ünïcödé ⚙️',
    'W'.repeat(5000),
  ];
  const badColors = [
    'red; background-image: url(http://127.0.0.1:9/x)',
    'url(http://127.0.0.1:9/y)',
    '"><script>window.__ran.push("color")</script>',
    'expression(alert(1))',
    'var(--accent)',
  ];
  function hostileLibrary() {
    return nasty.map((t, i) => group(t, 10 + 200 * (i % 3), 10 + 280 * Math.floor(i / 3), [
      link(t, nasty[(i + 1) % nasty.length], badColors[i % badColors.length], 'Shell', t),
      link('plain', '🙂', '#22c55e', 'Finder', '/tmp'),
    ], { icon: t, headerColor: badColors[i % badColors.length], bgColor: badColors[(i + 1) % badColors.length] }));
  }

  it('renders every string as text, runs no script, fetches nothing and keeps the layout', async () => {
    const lib = hostileLibrary();
    const { page, context, errors, requests } = await board(lib);
    assert.equal(await page.locator('.group').count(), nasty.length);
    for (const [i, t] of nasty.entries()) {
      assert.equal(await groupLoc(page, i).locator('.group-title').textContent(), t);
      assert.equal(await groupLoc(page, i).locator('.group-icon').textContent(), t);
      assert.equal(await rowLoc(page, i, 0).locator('.link-title').textContent(), t);
      const box = await groupLoc(page, i).boundingBox();
      assert.equal(Math.round(box.width), 180, 'long text must not widen a group');
    }
    assert.equal(await page.locator('#board img, #board script').count(), 0);
    assert.deepEqual(await page.evaluate(() => window.__ran), []);
    // rejected colours leave the defaults in place
    assert.equal(await rowLoc(page, 0, 0).evaluate((e) => getComputedStyle(e, '::before').backgroundColor), 'rgba(0, 0, 0, 0)');
    const header = await groupLoc(page, 0).locator('.group-header').evaluate((e) => getComputedStyle(e));
    assert.equal(header.backgroundColor, 'rgb(26, 32, 44)');
    assert.equal(header.backgroundImage, 'none');
    assert.deepEqual(errors, []);
    assert.deepEqual(requests, []);
    await context.close();
  });

  it('posts the identifiers exactly as stored', async () => {
    const g = group('ids', 10, 10, [link('x', '', '', 'Shell', '')]);
    g.id = '</script>"\'\\ 🚀';
    g.links[0].id = '<!--<script> \\u003c';
    const { page, context, posted } = await board([g]);
    await page.locator('.link-main').click();
    await groupLoc(page, 0).hover();
    await page.locator('.add-btn').click();
    assert.deepEqual(await posted(), [
      { action: 'click', linkId: g.links[0].id },
      { action: 'addLink', groupId: g.id },
    ]);
    await context.close();
  });
});

describe('controls', () => {
  // [what a person does, the message it posts]
  const cases = [
    ['clicks a link', async (page) => rowLoc(page, 1, 2).locator('.link-main').click(),
      (lib) => ({ action: 'click', linkId: lib[1].links[2].id })],
    ['presses Enter on a focused link', async (page) => { await rowLoc(page, 0, 1).locator('.link-main').focus(); await page.keyboard.press('Enter'); },
      (lib) => ({ action: 'click', linkId: lib[0].links[1].id })],
    ['edits a link', async (page) => { await rowLoc(page, 2, 3).hover(); await rowLoc(page, 2, 3).locator('.link-edit').click(); },
      (lib) => ({ action: 'editLink', linkId: lib[2].links[3].id, groupId: lib[2].id })],
    ['edits a link from its context menu', async (page) => { await rowLoc(page, 3, 0).click({ button: 'right' }); await page.getByRole('menuitem', { name: 'Edit Link…' }).click(); },
      (lib) => ({ action: 'editLink', linkId: lib[3].links[0].id, groupId: lib[3].id })],
    ['collapses a group', async (page) => groupLoc(page, 2).locator('.collapse-btn').click(),
      (lib) => ({ action: 'toggleCollapse', groupId: lib[2].id })],
    ['double-clicks a group header', async (page) => groupLoc(page, 1).locator('.group-title').dblclick(),
      (lib) => ({ action: 'toggleCollapse', groupId: lib[1].id })],
    ['adds a link from the header', async (page) => { await groupLoc(page, 3).hover(); await groupLoc(page, 3).locator('.add-btn').click(); },
      (lib) => ({ action: 'addLink', groupId: lib[3].id })],
    ['adds a link from the group menu', async (page) => { await groupLoc(page, 1).locator('.more-btn').click(); await page.getByRole('menuitem', { name: 'Add Link…' }).click(); },
      (lib) => ({ action: 'addLink', groupId: lib[1].id })],
    ['edits a group', async (page) => { await groupLoc(page, 0).locator('.more-btn').click(); await page.getByRole('menuitem', { name: 'Edit Group…' }).click(); },
      (lib) => ({ action: 'editGroup', groupId: lib[0].id })],
    ['duplicates a group', async (page) => { await groupLoc(page, 2).locator('.more-btn').click(); await page.getByRole('menuitem', { name: 'Duplicate Group' }).click(); },
      (lib) => ({ action: 'cloneGroup', groupId: lib[2].id })],
    ['deletes a group', async (page) => { await groupLoc(page, 3).locator('.more-btn').click(); await page.getByRole('menuitem', { name: 'Delete Group…' }).click(); },
      (lib) => ({ action: 'deleteGroup', groupId: lib[3].id })],
    ['collapses a group from its context menu', async (page) => { await groupLoc(page, 1).locator('.group-title').click({ button: 'right' }); await page.getByRole('menuitem', { name: 'Collapse' }).click(); },
      (lib) => ({ action: 'toggleCollapse', groupId: lib[1].id })],
    ['works the group menu by keyboard', async (page) => {
      await groupLoc(page, 0).locator('.more-btn').focus();
      await page.keyboard.press('Enter');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Enter');
    }, (lib) => ({ action: 'cloneGroup', groupId: lib[0].id })],
    ['adds a group', async (page) => page.click('#add-group'), () => ({ action: 'addGroup' })],
    ['exports', async (page) => page.click('#export'), () => ({ action: 'exportData' })],
    ['imports', async (page) => page.click('#import'), () => ({ action: 'importData' })],
    ['imports from a browser', async (page) => page.click('#import-browser'), () => ({ action: 'importFromBrowser' })],
    ['quits', async (page) => page.click('#quit'), () => ({ action: 'quit' })],
    ['finds a link and presses Enter', async (page) => { await page.fill('#filter', 'meeting'); await page.press('#filter', 'Enter'); },
      (lib) => ({ action: 'click', linkId: lib[3].links[2].id })],
  ];

  it('each control posts exactly its message', async () => {
    const lib = exampleLibrary();
    const { page, context, posted, clearPosted, errors } = await board(lib);
    for (const [what, act, expected] of cases) {
      await clearPosted();
      await act(page);
      assert.deepEqual(await posted(), [expected(lib)], `when a person ${what}`);
      await page.keyboard.press('Escape'); // leave no menu open
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('an Escape closes the group menu without posting and gives focus back', async () => {
    const { page, context, posted } = await board(exampleLibrary());
    const more = groupLoc(page, 0).locator('.more-btn');
    await more.click();
    assert.equal(await page.locator('#menu').isVisible(), true);
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#menu').isVisible(), false);
    assert.equal(await more.evaluate((e) => e === document.activeElement), true);
    assert.deepEqual(await posted(), []);
    await context.close();
  });

  it('deletes a link directly after a confirming second click, and updates the board itself', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib);
    const row = rowLoc(page, 1, 1);
    await row.hover();
    await row.locator('.link-del').click();
    assert.deepEqual(await posted(), [], 'the first click only arms');
    await row.locator('.link-del').click();
    assert.deepEqual(await posted(), [{ action: 'deleteLinkDirect', groupId: lib[1].id, linkId: lib[1].links[1].id }]);
    assert.deepEqual(await titlesIn(page, 1), ['192.168.1.20', 'AWS Console', 'Prod Website']);
    assert.equal(await page.locator('#stats').textContent(), '4 groups · 15 links');
    await context.close();
  });

  it('Delete Link in the context menu deletes at once, asking nothing', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib);
    await rowLoc(page, 2, 0).click({ button: 'right' });
    await page.getByRole('menuitem', { name: 'Delete Link' }).click();
    assert.deepEqual(await posted(), [{ action: 'deleteLinkDirect', groupId: lib[2].id, linkId: lib[2].links[0].id }]);
    assert.deepEqual(await titlesIn(page, 2), ['Szöveg Converter', 'SQL Tool', 'Automator Script']);
    assert.equal(await page.locator('#menu').isVisible(), false);
    assert.equal(await page.evaluate(() => document.activeElement.textContent), lib[2].links[1].icon + 'Szöveg Converter', 'the keys stay in the list');
    await context.close();
  });

  it('an armed delete disarms when focus leaves it', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib);
    await rowLoc(page, 0, 0).hover();
    await rowLoc(page, 0, 0).locator('.link-del').click();
    await page.click('#filter');
    await rowLoc(page, 0, 0).hover();
    await rowLoc(page, 0, 0).locator('.link-del').click();
    assert.deepEqual(await posted(), [], 'a click after disarming arms again');
    await context.close();
  });

  it('finding lists the matches over the board, fades nothing, and Escape takes the list away', async () => {
    const { page, context } = await board(exampleLibrary());
    await page.fill('#filter', 'server');
    await page.waitForSelector('#find-results .result.selected');
    // DB Server by its title, and the links of the Servers group by its title
    assert.equal(await page.locator('#find-results .result:visible').count(), 4);
    assert.equal(await page.locator('#board .find-selected').count(), 1, 'the board marks the selected one only');
    assert.equal(await page.locator('.link:visible').count(), 16, 'nothing is hidden');
    await page.press('#filter', 'Escape');
    assert.equal(await page.locator('#find-panel').isVisible(), false);
    assert.equal(await page.locator('#board .find-selected').count(), 0);
    await context.close();
  });
});

describe('the program menu', () => {
  // As the app sends it: the tray menu's settings with their check marks.
  const items = [
    { title: 'Launch at Login', checked: false },
    { title: 'Start Hidden', checked: true },
    { title: 'Hide After Launch', checked: false },
    { title: 'Shortcut…' },
    { separator: true },
    { title: 'Quit' },
  ];
  const entries = (page) => page.locator('#menu .menu-item').evaluateAll((els) => els.map((e) => [
    e.getAttribute('role'), e.textContent.replace('✓', '').trim(), e.getAttribute('aria-checked'), e.textContent.includes('✓'),
  ]));

  it('shows the items sent, with their marks, and posts the one chosen by pointer or keys', async () => {
    const { page, context, posted, clearPosted, errors } = await board(exampleLibrary());
    const button = page.locator('#app-menu');
    assert.equal(await button.isVisible(), false, 'no button before the app sends the items');
    await page.evaluate((list) => setAppMenu(list), items);
    await button.click();
    assert.equal(await button.getAttribute('aria-expanded'), 'true');
    assert.deepEqual(await entries(page), [
      ['menuitemcheckbox', 'Launch at Login', 'false', false],
      ['menuitemcheckbox', 'Start Hidden', 'true', true],
      ['menuitemcheckbox', 'Hide After Launch', 'false', false],
      ['menuitem', 'Shortcut…', null, false],
      ['menuitem', 'Quit', null, false],
    ]);
    await page.getByRole('menuitemcheckbox', { name: 'Start Hidden' }).click();
    assert.deepEqual(await posted(), [{ action: 'menuItem', title: 'Start Hidden' }]);
    assert.equal(await page.locator('#menu').isVisible(), false);
    assert.equal(await button.getAttribute('aria-expanded'), 'false');

    // By keys alone: Tab reaches the button, the arrows the items.
    await clearPosted();
    await button.focus();
    await page.keyboard.press('Enter');
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    assert.deepEqual(await posted(), [{ action: 'menuItem', title: 'Shortcut…' }]);
    assert.equal(await button.evaluate((e) => e === document.activeElement), true, 'the focus comes back to the button');
    await page.keyboard.press('ArrowDown');
    assert.equal(await page.locator('#menu .menu-item').first().evaluate((e) => e === document.activeElement), true);
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#menu').isVisible(), false);
    assert.deepEqual(await posted(), [{ action: 'menuItem', title: 'Shortcut…' }], 'Escape posts nothing');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('renders titles as text and takes new marks when sent again', async () => {
    const { page, context, errors } = await board(exampleLibrary());
    await page.evaluate(() => setAppMenu([{ title: '<img src=x onerror="window.__ran=1">', checked: true }]));
    await page.locator('#app-menu').click();
    assert.equal(await page.locator('#menu img').count(), 0);
    assert.deepEqual((await entries(page))[0].slice(1), ['<img src=x onerror="window.__ran=1">', 'true', true]);
    await page.keyboard.press('Escape');
    await page.evaluate((list) => setAppMenu(list), items.map((it) => (it.title === 'Start Hidden' ? { ...it, checked: false } : it)));
    await page.locator('#app-menu').click();
    assert.deepEqual((await entries(page))[1], ['menuitemcheckbox', 'Start Hidden', 'false', false]);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('moving and resizing groups', () => {
  it('posts one moveGroup with whole numbers at the end of a header drag, and moves the group', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib);
    const { box } = await center(groupLoc(page, 1).locator('.group-title'));
    const from = { x: box.x + 10.3, y: box.y + 5.6 };
    await drag(page, from, { x: from.x + 100.6, y: from.y + 150.2 }, { release: false });
    assert.deepEqual(await posted(), [], 'nothing is posted while the pointer moves');
    await page.mouse.up();
    const msgs = await posted();
    assert.equal(msgs.length, 1);
    assert.equal(msgs[0].action, 'moveGroup');
    assert.equal(msgs[0].groupId, lib[1].id);
    assertWholeNumbers(msgs[0], ['x', 'y']);
    assert.ok(Math.abs(msgs[0].x - (280 + 100.6)) <= 1, `x ${msgs[0].x}`);
    assert.ok(Math.abs(msgs[0].y - (20 + 150.2)) <= 1, `y ${msgs[0].y}`);
    const boardBox = await page.locator('#board').boundingBox();
    const gb = await groupLoc(page, 1).boundingBox();
    assert.equal(Math.round(gb.x - boardBox.x), msgs[0].x);
    assert.equal(Math.round(gb.y - boardBox.y), msgs[0].y);
    await context.close();
  });

  it('keeps a group on the board when it is dragged past the top-left edge', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib);
    const c = await center(groupLoc(page, 3).locator('.group-title'));
    await drag(page, c, { x: c.x - 400, y: c.y - 600 });
    assert.deepEqual(await posted(), [{ action: 'moveGroup', groupId: lib[3].id, x: 0, y: 0 }]);
    await context.close();
  });

  it('a press on the header without travel, or a drag cancelled with Escape, posts nothing', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib);
    const c = await center(groupLoc(page, 0).locator('.group-title'));
    await drag(page, c, { x: c.x + 2, y: c.y + 1 }, { steps: 2 });
    const before = await groupLoc(page, 0).boundingBox();
    await drag(page, c, { x: c.x + 200, y: c.y + 100 }, { release: false });
    await page.keyboard.press('Escape');
    await page.mouse.up();
    assert.deepEqual(await posted(), []);
    assert.deepEqual(await groupLoc(page, 0).boundingBox(), before);
    await context.close();
  });

  it('posts one resizeGroup with whole numbers from the corner handle, never below a usable size', async () => {
    const lib = exampleLibrary();
    const { page, context, posted, clearPosted } = await board(lib);
    const handle = groupLoc(page, 0).locator('.resize-handle');
    let c = await center(handle);
    await drag(page, c, { x: c.x + 60.7, y: c.y + 40.4 }, { release: false });
    assert.deepEqual(await posted(), []);
    await page.mouse.up();
    let msgs = await posted();
    assert.equal(msgs.length, 1);
    assert.equal(msgs[0].action, 'resizeGroup');
    assert.equal(msgs[0].groupId, lib[0].id);
    assertWholeNumbers(msgs[0], ['w', 'h']);
    assert.ok(Math.abs(msgs[0].w - 240.7) <= 1 && Math.abs(msgs[0].h - 290.4) <= 1, JSON.stringify(msgs[0]));
    const gb = await groupLoc(page, 0).boundingBox();
    assert.deepEqual([Math.round(gb.width), Math.round(gb.height)], [msgs[0].w, msgs[0].h]);

    await clearPosted();
    c = await center(handle);
    await drag(page, c, { x: c.x - 500, y: c.y - 500 });
    msgs = await posted();
    assert.equal(msgs.length, 1);
    assert.ok(msgs[0].w > 100 && msgs[0].h > 60, `too small: ${JSON.stringify(msgs[0])}`);
    await context.close();
  });

  it('resizes from the keyboard on the focused handle', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib);
    await groupLoc(page, 2).locator('.resize-handle').focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowDown');
    assert.deepEqual(await posted(), [
      { action: 'resizeGroup', groupId: lib[2].id, w: 190, h: 250 },
      { action: 'resizeGroup', groupId: lib[2].id, w: 190, h: 300 },
    ]);
    await context.close();
  });
});

describe('moving links', () => {
  // Where to drop, as a fraction of a target row's height: 0.2 = its upper part.
  async function dropPoint(page, gi, li, frac) {
    const b = await rowLoc(page, gi, li).boundingBox();
    return { x: b.x + b.width / 2, y: b.y + b.height * frac };
  }

  // [case, from link, drop on (link, fraction), expected newIndex, order after]
  const reorders = [
    ['first link below the third', 0, [2, 0.8], 2, ['[Project02]', 'Config Files', 'Project01', 'Dev Docs']],
    ['first link to the end', 0, [3, 0.9], 3, ['[Project02]', 'Config Files', 'Dev Docs', 'Project01']],
    ['last link to the top', 3, [0, 0.1], 0, ['Dev Docs', 'Project01', '[Project02]', 'Config Files']],
    ['third link above the second', 2, [1, 0.2], 1, ['Project01', 'Config Files', '[Project02]', 'Dev Docs']],
  ];
  for (const [name, from, [onto, frac], newIndex, order] of reorders) {
    it(`reorders within a group: ${name}`, async () => {
      const lib = exampleLibrary();
      const { page, context, posted } = await board(lib);
      await drag(page, await center(rowLoc(page, 0, from)), await dropPoint(page, 0, onto, frac));
      const msgs = await posted();
      assert.deepEqual(msgs, [{ action: 'reorderLink', groupId: lib[0].id, linkId: lib[0].links[from].id, newIndex }]);
      assertWholeNumbers(msgs[0], ['newIndex']);
      assert.deepEqual(await titlesIn(page, 0), order);
      await context.close();
    });
  }

  it('a drag that ends where it began posts neither a reorder nor a click', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib);
    const c = await center(rowLoc(page, 0, 1));
    await page.mouse.move(c.x, c.y);
    await page.mouse.down();
    await page.mouse.move(c.x + 30, c.y + 3, { steps: 5 });
    await page.mouse.move(c.x, c.y, { steps: 5 });
    await page.mouse.up();
    assert.deepEqual(await posted(), []);
    await context.close();
  });

  it('a press with a jitter below the drag threshold is still a click', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib);
    const c = await center(rowLoc(page, 0, 1));
    await drag(page, c, { x: c.x + 2, y: c.y + 1 }, { steps: 2 });
    assert.deepEqual(await posted(), [{ action: 'click', linkId: lib[0].links[1].id }]);
    await context.close();
  });

  it('moves a link into another group at the place it is dropped, without running it', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib);
    const moved = lib[0].links[1];
    await drag(page, await center(rowLoc(page, 0, 1)), await dropPoint(page, 1, 1, 0.2));
    assert.deepEqual(await posted(), [
      { action: 'moveLink', linkId: moved.id, fromGroupId: lib[0].id, toGroupId: lib[1].id },
      { action: 'reorderLink', groupId: lib[1].id, linkId: moved.id, newIndex: 1 },
    ]);
    assert.deepEqual(await titlesIn(page, 0), ['Project01', 'Config Files', 'Dev Docs']);
    assert.deepEqual(await titlesIn(page, 1), ['192.168.1.20', '[Project02]', 'DB Server', 'AWS Console', 'Prod Website']);
    // the moved row still works where it now is
    await page.evaluate(() => { window.__posted.length = 0; });
    await rowLoc(page, 1, 1).locator('.link-main').click();
    assert.deepEqual(await posted(), [{ action: 'click', linkId: moved.id }]);
    await context.close();
  });

  it('appends a link dropped below the last one, or on a collapsed or empty group, with moveLink alone', async () => {
    for (const prepare of ['below-last', 'collapsed', 'empty']) {
      const lib = exampleLibrary();
      if (prepare === 'collapsed') lib[2].collapsed = true;
      if (prepare === 'empty') lib[2].links = [];
      const { page, context, posted } = await board(lib);
      const target = groupLoc(page, 2);
      let to;
      if (prepare === 'below-last') to = await dropPoint(page, 2, 3, 2.5);
      else { const b = await target.boundingBox(); to = { x: b.x + b.width / 2, y: b.y + (prepare === 'collapsed' ? 15 : 80) }; }
      const moved = lib[3].links[0];
      await drag(page, await center(rowLoc(page, 3, 0)), to);
      assert.deepEqual(await posted(), [{ action: 'moveLink', linkId: moved.id, fromGroupId: lib[3].id, toGroupId: lib[2].id }], prepare);
      const titles = await target.locator('.link-title').allTextContents();
      assert.equal(titles[titles.length - 1], moved.title, prepare);
      await context.close();
    }
  });

  it('a link dropped outside every group goes back and nothing is posted', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib);
    await drag(page, await center(rowLoc(page, 0, 0)), { x: 800, y: 500 });
    assert.deepEqual(await posted(), []);
    assert.deepEqual(await titlesIn(page, 0), lib[0].links.map((l) => l.title));
    assert.equal(await page.locator('.drag-ghost').count(), 0);
    await context.close();
  });

  it('reorders from the keyboard with Alt+arrows and keeps the focus on the link', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib);
    await rowLoc(page, 1, 0).locator('.link-main').focus();
    await page.keyboard.press('Alt+ArrowDown');
    await page.keyboard.press('Alt+ArrowDown');
    await page.keyboard.press('Alt+ArrowUp');
    const id = lib[1].links[0].id;
    assert.deepEqual(await posted(), [
      { action: 'reorderLink', groupId: lib[1].id, linkId: id, newIndex: 1 },
      { action: 'reorderLink', groupId: lib[1].id, linkId: id, newIndex: 2 },
      { action: 'reorderLink', groupId: lib[1].id, linkId: id, newIndex: 1 },
    ]);
    assert.equal(await page.evaluate(() => document.activeElement.textContent), '💻192.168.1.20');
    await context.close();
  });
});

describe('undo and redo keys', () => {
  // a key as a layout without Latin letters gives it: the letter it prints, where it sits
  const cyrillic = (key, code, more = {}) => async (page) => page.evaluate(([k, c, m]) => {
    document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: k, code: c, ctrlKey: true, bubbles: true, cancelable: true, ...m }));
  }, [key, code, more]);
  const press = (keys) => async (page) => page.keyboard.press(keys);
  const onLink = (keys) => async (page) => { await rowLoc(page, 1, 2).locator('.link-main').focus(); await page.keyboard.press(keys); };
  // [what is pressed, how, what it posts]
  const keys = [
    ['Ctrl+Z', press('Control+z'), [{ action: 'undo' }]],
    ['Ctrl+Shift+Z', press('Control+Shift+Z'), [{ action: 'redo' }]],
    ['Ctrl+Y', press('Control+y'), [{ action: 'redo' }]],
    ['Ctrl+Z on a focused link', onLink('Control+z'), [{ action: 'undo' }]],
    ['Ctrl+Y on a focused link', onLink('Control+y'), [{ action: 'redo' }]],
    ['Ctrl+Z in a Cyrillic layout', cyrillic('я', 'KeyZ'), [{ action: 'undo' }]],
    ['Ctrl+Shift+Z in a Cyrillic layout', cyrillic('Я', 'KeyZ', { shiftKey: true }), [{ action: 'redo' }]],
    ['Z alone', press('z'), []],
    ['Ctrl+Alt+Z', press('Control+Alt+z'), []],
    ['Ctrl+Shift+Y', press('Control+Shift+Y'), []],
    ['Ctrl+X', press('Control+x'), []],
  ];
  it('Ctrl+Z asks for undo, Ctrl+Shift+Z and Ctrl+Y for redo, and nothing else does', async () => {
    const { page, context, posted, clearPosted, errors } = await board(exampleLibrary());
    for (const [what, act, expected] of keys) {
      await page.evaluate(() => document.activeElement && document.activeElement.blur());
      await clearPosted();
      await act(page);
      assert.deepEqual(await posted(), expected, what);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('in the find box the keys undo the typing and post nothing', async () => {
    const { page, context, posted } = await board(exampleLibrary());
    await page.click('#filter');
    // typed at a person's pace, so the find runs between the keystrokes
    await page.keyboard.type('server', { delay: 150 });
    await page.keyboard.press('Control+z');
    assert.equal(await page.inputValue('#filter'), '', 'the field undid its typing');
    for (const k of ['Control+Shift+Z', 'Control+y']) await page.keyboard.press(k);
    assert.equal(await page.inputValue('#filter'), 'server', 'and redid it');
    assert.deepEqual(await posted(), []);
    await context.close();
  });

  it('an open menu or a drag holds the keys, and Escape still closes or cancels it', async () => {
    const { page, context, posted } = await board(exampleLibrary());
    await rowLoc(page, 0, 1).click({ button: 'right' });
    await page.keyboard.press('Control+z');
    assert.equal(await page.locator('#menu').isVisible(), true);
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#menu').isVisible(), false);

    const c = await center(groupLoc(page, 0).locator('.group-title'));
    const before = await groupLoc(page, 0).boundingBox();
    await drag(page, c, { x: c.x + 200, y: c.y + 100 }, { release: false });
    await page.keyboard.press('Control+z');
    await page.keyboard.press('Control+y');
    await page.keyboard.press('Escape');
    await page.mouse.up();
    assert.deepEqual(await groupLoc(page, 0).boundingBox(), before);
    assert.deepEqual(await posted(), []);
    await page.keyboard.press('Control+z');
    assert.deepEqual(await posted(), [{ action: 'undo' }], 'and afterwards they work again');
    await context.close();
  });
});

describe('notices', () => {
  const notices = (page) => page.locator('#notices .notice');
  const texts = (page) => page.locator('#notices .notice-title').allTextContents();
  const show = (page, n) => page.evaluate((v) => showNotice(v), n);

  it('shows title and detail as text, never as markup, keeping the detail\'s lines', async () => {
    const { page, context, errors, requests } = await board(exampleLibrary());
    const title = '<img src=x onerror="window.__ran.push(\'title\')">';
    const detail = 'first line\n<b>second</b> line\n</div><script>window.__ran.push("detail")</script>';
    await show(page, { kind: 'error', title, detail });
    const n = notices(page);
    assert.equal(await n.locator('.notice-title').textContent(), title);
    assert.equal(await n.locator('.notice-detail').textContent(), detail);
    assert.equal(await page.locator('#notices img, #notices b, #notices script').count(), 0);
    const d = await n.locator('.notice-detail').evaluate((e) => ({ h: e.clientHeight, line: parseFloat(getComputedStyle(e).lineHeight) }));
    assert.ok(d.h >= 3 * d.line - 1, `three lines of detail shown on three lines (height ${d.h}, line ${d.line})`);
    assert.deepEqual(await page.evaluate(() => window.__ran), []);
    assert.deepEqual(errors, []);
    assert.deepEqual(requests, []);
    await context.close();
  });

  it('caps a long detail and lets it scroll inside the notice', async () => {
    const { page, context } = await board(exampleLibrary(), { height: 500 });
    await show(page, { kind: 'error', title: 'Could not start', detail: Array.from({ length: 60 }, (_, i) => `stderr line ${i}`).join('\n') });
    const d = await page.locator('.notice-detail').evaluate((e) => ({ client: e.clientHeight, scroll: e.scrollHeight }));
    assert.ok(d.client < 150, `detail height ${d.client}`);
    assert.ok(d.scroll > d.client, 'the rest of the detail can be scrolled to');
    const box = await notices(page).boundingBox();
    assert.ok(box.y > 48, 'the notice stays below the toolbar');
    await context.close();
  });

  // [what the app passes, as page code; title and detail shown, or null for no notice]
  const inputs = [
    ['null', null],
    ["'just a string'", null],
    ['{ kind: "error" }', null],
    ['{ title: {}, detail: [] }', null],
    ['{ title: { toString() { window.__ran.push("toString"); return "x"; } } }', null],
    ['{ title: 404, detail: false }', ['404', 'false']],
    ['{ title: "Saved", detail: { a: 1 } }', ['Saved', '']],
    ['{ title: null, detail: "Only a detail" }', ['', 'Only a detail']],
  ];
  it('takes only strings, numbers and booleans as text, and ignores a call with nothing to show', async () => {
    const { page, context, errors } = await board(exampleLibrary());
    for (const [arg, expected] of inputs) {
      await page.evaluate(() => { document.getElementById('notices').replaceChildren(); });
      await page.evaluate(`showNotice(${arg})`);
      if (expected === null) {
        assert.equal(await notices(page).count(), 0, arg);
      } else {
        assert.equal(await notices(page).count(), 1, arg);
        assert.equal(await notices(page).locator('.notice-title').textContent(), expected[0], arg);
        assert.equal(await notices(page).locator('.notice-detail').textContent(), expected[1], arg);
      }
    }
    assert.deepEqual(await page.evaluate(() => window.__ran), []);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('announces errors as alerts and the rest as status, in a live region', async () => {
    const { page, context } = await board(exampleLibrary());
    await show(page, { kind: 'error', title: 'Could not save', detail: 'Disk full' });
    await show(page, { kind: 'info', title: 'Link deleted', detail: '' });
    await show(page, { kind: 'shout', title: 'Odd kind', detail: '' });
    assert.equal(await page.getByRole('alert').innerText(), 'Could not save\nDisk full');
    assert.deepEqual(await page.getByRole('status').allInnerTexts(), ['Link deleted', 'Odd kind']);
    assert.equal(await page.locator('#notices').getAttribute('aria-live'), 'polite');
    await context.close();
  });

  it('stacks newest last, replaces a notice with the same id in its place, and keeps a few at most', async () => {
    const { page, context } = await board(exampleLibrary());
    await show(page, { kind: 'info', title: 'one', detail: '', id: 'a' });
    await show(page, { kind: 'error', title: 'two', detail: '' });
    await show(page, { kind: 'info', title: 'three', detail: '', id: 'b' });
    assert.deepEqual(await texts(page), ['one', 'two', 'three']);
    const boxes = await notices(page).evaluateAll((els) => els.map((e) => e.getBoundingClientRect().top));
    assert.ok(boxes[0] < boxes[1] && boxes[1] < boxes[2], 'the newest is lowest');
    await show(page, { kind: 'error', title: 'one again', detail: 'now an error', id: 'a' });
    assert.deepEqual(await texts(page), ['one again', 'two', 'three']);
    assert.equal(await notices(page).first().getAttribute('role'), 'alert');
    for (const t of ['four', 'five', 'six']) await show(page, { kind: 'info', title: t, detail: '' });
    const shown = await texts(page);
    assert.ok(shown.length >= 2 && shown.length <= 5, `${shown.length} notices at once`);
    assert.equal(shown[shown.length - 1], 'six');
    assert.equal(shown.includes('one again'), false, 'the oldest went first');
    await context.close();
  });

  // [how a person dismisses the notice]
  const dismissals = [
    ['its close button', async (page) => page.locator('.notice-close').click()],
    ['Escape on its close button', async (page) => { await page.locator('.notice-close').focus(); await page.keyboard.press('Escape'); }],
    ['Escape on its action button', async (page) => { await page.locator('.notice-action').focus(); await page.keyboard.press('Escape'); }],
  ];
  it('is dismissed by its close button or by Escape inside it, posting nothing', async () => {
    const { page, context, posted } = await board(exampleLibrary());
    for (const [how, act] of dismissals) {
      await show(page, { kind: 'error', title: 'Could not open', detail: 'x', action: { label: 'Retry', message: { action: 'retry' } } });
      await act(page);
      assert.equal(await notices(page).count(), 0, how);
    }
    assert.deepEqual(await posted(), []);
    await context.close();
  });

  it('an Escape elsewhere leaves it be', async () => {
    const { page, context } = await board(exampleLibrary());
    await show(page, { kind: 'error', title: 'Could not open', detail: 'x' });
    await rowLoc(page, 0, 0).locator('.link-main').focus();
    await page.keyboard.press('Escape');
    await page.fill('#filter', 'docs');
    await page.press('#filter', 'Escape');
    assert.equal(await notices(page).count(), 1);
    await context.close();
  });

  it('its action posts the message given and dismisses the notice', async () => {
    const { page, context, posted } = await board(exampleLibrary());
    const message = { action: 'undo', token: 7, what: '<b>x</b>' };
    await show(page, { kind: 'info', title: 'Link deleted', detail: '', id: 'undo', action: { label: 'Undo', message } });
    await show(page, { kind: 'info', title: 'Other', detail: '', action: { label: 'Bad', message: 'not an object' } });
    assert.equal(await page.locator('.notice-action:visible').count(), 1, 'a message that is not an object gives no button');
    await page.getByRole('button', { name: 'Undo' }).click();
    assert.deepEqual(await posted(), [message]);
    assert.deepEqual(await texts(page), ['Other']);
    await context.close();
  });

  it('blocks no click on the board outside the notices', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib, { height: 460 });
    await show(page, { kind: 'error', title: 'one', detail: '' });
    await show(page, { kind: 'error', title: 'two', detail: '' });
    // measured where they come to rest, not while they slide in
    await page.evaluate(() => Promise.all(document.getAnimations().map((an) => an.finished)));
    const [a, b] = await notices(page).evaluateAll((els) => els.map((e) => e.getBoundingClientRect().toJSON()));
    // beside the notices, and in the gap between them, the board is what the pointer meets
    const spots = [[a.left - 8, a.top + 5], [a.right + 8, a.top + 5], [a.left + 40, (a.bottom + b.top) / 2]];
    for (const [x, y] of spots) {
      assert.equal(await page.evaluate(([px, py]) => document.getElementById('notices').contains(document.elementFromPoint(px, py)), [x, y]), false, `${x},${y}`);
    }
    await rowLoc(page, 3, 0).locator('.link-main').click();
    assert.deepEqual(await posted(), [{ action: 'click', linkId: lib[3].links[0].id }]);
    await context.close();
  });

  // [kind, still shown after (ms), gone after (ms)]
  const lifetimes = [['info', 5000, 6500], ['error', 11000, 12500]];
  it('goes away by itself: info after about 6 s, errors after about 12 s', async () => {
    for (const [kind, stays, gone] of lifetimes) {
      const { page, context } = await board(exampleLibrary(), { clock: true });
      await show(page, { kind, title: kind, detail: '' });
      await page.clock.runFor(stays);
      assert.equal(await notices(page).count(), 1, `${kind} at ${stays} ms`);
      await page.clock.runFor(gone - stays);
      assert.equal(await notices(page).count(), 0, `${kind} at ${gone} ms`);
      await context.close();
    }
  });

  // [what holds the notice, how it is let go]
  const holds = [
    ['the pointer', async (page) => page.locator('.notice-title').hover(), async (page) => page.mouse.move(5, 200)],
    ['the focus', async (page) => page.locator('.notice-close').focus(), async (page) => page.locator('#filter').focus()],
  ];
  it('waits while the pointer is over it or the focus is in it', async () => {
    for (const [what, hold, release] of holds) {
      const { page, context } = await board(exampleLibrary(), { clock: true });
      await show(page, { kind: 'info', title: 'Link deleted', detail: '' });
      await page.clock.runFor(3000);
      await hold(page);
      await page.clock.runFor(30000);
      assert.equal(await notices(page).count(), 1, `held by ${what}`);
      await release(page);
      await page.clock.runFor(1500);
      assert.equal(await notices(page).count(), 1, `a moment after ${what} leaves`);
      await page.clock.runFor(6000);
      assert.equal(await notices(page).count(), 0, `in time after ${what} leaves`);
      await context.close();
    }
  });
});

describe('notices with an Undo', () => {
  const notices = (page) => page.locator('#notices .notice');
  const undo = { kind: 'info', title: 'Deleted the group', detail: '', id: 'undo', action: { label: 'Undo', message: { action: 'undo', change: 3 } } };

  it('stays at least 10 s, and while the pointer is on it', async () => {
    const { page, context } = await board(exampleLibrary(), { clock: true });
    await page.evaluate((n) => showNotice(n), undo);
    await page.clock.runFor(9500);
    assert.equal(await notices(page).count(), 1, 'still up after 9.5 s');
    await page.locator('.notice-action').hover();
    await page.clock.runFor(60000);
    assert.equal(await notices(page).count(), 1, 'held by the pointer');
    await page.mouse.move(5, 200);
    await page.clock.runFor(2500);
    assert.equal(await notices(page).count(), 0, 'gone a moment after the pointer left');
    await context.close();
  });

  it('a click landing where it just vanished runs nothing; a later one runs the link', async () => {
    // a group under the notices, so what lies beneath one is a link
    const lib = [group('Under', 300, 380, [link('Beneath', '🔗', '#3b82f6', 'Shell', 'true')], { w: 300, h: 250 })];
    const { page, context, posted } = await board(lib, { height: 520, clock: true });
    await page.evaluate((n) => showNotice(n), undo);
    const box = await notices(page).boundingBox();
    const row = await rowLoc(page, 0, 0).boundingBox();
    const x = row.x + 20, y = row.y + row.height / 2;
    assert.ok(x > box.x && y > box.y && y < box.y + box.height, 'the row lies under the notice');
    await page.evaluate(() => hideNotice('undo'));
    await page.mouse.click(x, y);
    assert.deepEqual(await posted(), [], 'the click meant for the notice ran nothing');
    await page.clock.runFor(600);
    await page.mouse.click(x, y);
    assert.deepEqual(await posted(), [{ action: 'click', linkId: lib[0].links[0].id }]);
    await context.close();
  });
});

describe('rows that read in full', () => {
  const cases = [
    ['Finder', '~/Documents', 'Opens ~/Documents'],
    ['Finder', '', 'Opens the home folder'],
    ['App', 'firefox-esr', 'Starts the application firefox-esr'],
    ['VS Code', '~/Projects/site', 'Opens ~/Projects/site in the code editor'],
    ['Chrome', 'https://example.com/a', 'Opens https://example.com/a in the web browser'],
    ['Terminal', 'ssh admin@db', 'Runs in a terminal: ssh admin@db'],
    ['Shell', 'notify-send "Hi"', 'Runs: notify-send "Hi"'],
  ];
  it('a row\'s tooltip gives its whole title and what it opens, its description what it opens', async () => {
    const long = 'A title far too long for its narrow group to show in full';
    const lib = [group('Kinds', 20, 20, cases.map(([type, payload], i) => link(i ? 'Row ' + i : long, '🔗', '#3b82f6', type, payload)), { w: 160, h: 400 })];
    const { page, context } = await board(lib);
    for (const [i, [type, , opens]] of cases.entries()) {
      const main = rowLoc(page, 0, i).locator('.link-main');
      assert.equal(await main.getAttribute('title'), lib[0].links[i].title + '\n' + opens, type);
      assert.equal(await main.getAttribute('aria-description'), opens, type);
    }
    assert.ok(await rowLoc(page, 0, 0).locator('.link-title').evaluate((e) => e.scrollWidth > e.clientWidth), 'the long title is cut on screen');
    await context.close();
  });

  it('hover buttons leave a short title whole, and hover ends when the pointer leaves the window', async () => {
    const lib = [group('G', 20, 20, [link('Proj', '🔗', '#3b82f6', 'Finder', '/tmp')], { w: 180 })];
    const { page, context } = await board(lib);
    const title = rowLoc(page, 0, 0).locator('.link-title');
    const before = await title.boundingBox();
    await rowLoc(page, 0, 0).hover();
    assert.equal(await rowLoc(page, 0, 0).locator('.link-edit').isVisible(), true);
    assert.deepEqual(await title.boundingBox(), before, 'the title keeps its room');
    assert.equal(await title.evaluate((e) => e.scrollWidth <= e.clientWidth), true, 'nothing of it is cut');
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.equal(await rowLoc(page, 0, 0).locator('.link-edit').isVisible(), false, 'no row looks hovered once the window is left');
    await context.close();
  });

  it('a right-to-left title keeps its beginning and is cut at its own end', async () => {
    const rtl = 'שלום עולם זהו כותרת ארוכה מאוד שלא נכנסת בקבוצה';
    const lib = [group('G', 20, 20, [link(rtl, '🔗', '#3b82f6', 'Finder', '/tmp')], { w: 150 })];
    const { page, context } = await board(lib);
    const seen = await rowLoc(page, 0, 0).locator('.link-title').evaluate((e) => {
      const r = e.getBoundingClientRect();
      const range = document.createRange();
      range.setStart(e.firstChild, 0);
      range.setEnd(e.firstChild, 1);
      const first = range.getBoundingClientRect();
      return { dir: getComputedStyle(e).direction, cut: e.scrollWidth > e.clientWidth, firstInside: first.left >= r.left - 1 && first.right <= r.right + 1 };
    });
    assert.deepEqual(seen, { dir: 'rtl', cut: true, firstInside: true });
    await context.close();
  });
});

describe('focus the program gives back', () => {
  it('tells where the focus goes on the board, and restoreFocus finds the link, its group, or the find box', async () => {
    const lib = exampleLibrary();
    const { page, context, focusTold } = await board(lib);
    await rowLoc(page, 1, 1).locator('.link-main').focus();
    await groupLoc(page, 2).locator('.collapse-btn').focus();
    await page.locator('#filter').focus();
    assert.deepEqual(await focusTold(), [
      { action: 'focusAt', linkId: lib[1].links[1].id, groupId: lib[1].id },
      { action: 'focusAt', linkId: '', groupId: lib[2].id },
      { action: 'focusAt', linkId: '', groupId: '' },
    ]);
    const at = () => page.evaluate(() => {
      const a = document.activeElement;
      return a.id || (a.classList.contains('link-main') ? a.querySelector('.link-title').textContent : a.closest('.group').querySelector('.group-title').textContent + ' header');
    });
    const cases = [
      [{ linkId: lib[1].links[2].id, groupId: lib[1].id }, lib[1].links[2].title],
      [{ linkId: lib[1].links[2].id, groupId: 'gone' }, lib[1].links[2].title],
      [{ linkId: 'deleted', groupId: lib[0].id }, lib[0].title + ' header'],
      [{ linkId: '', groupId: '' }, 'filter'],
      [null, 'filter'],
    ];
    for (const [where, expected] of cases) {
      await page.evaluate((w) => restoreFocus(w), where);
      assert.equal(await at(), expected, JSON.stringify(where));
    }
    await context.close();
  });
});

describe('health marks', () => {
  const marks = (page) => page.locator('.link:has(.health-mark) .link-title').allTextContents();

  it('marks exactly the links named, with the reason as tooltip and in the accessible name, and clears them', async () => {
    const lib = exampleLibrary();
    const { page, context, errors } = await board(lib);
    const hostile = '<img src=x onerror="window.__ran.push(1)"> not installed';
    await page.evaluate((m) => setHealth(m), {
      [lib[0].links[0].id]: 'code editor is not installed',
      [lib[1].links[1].id]: hostile,
      'no-such-link': 'whatever',
    });
    assert.deepEqual(await marks(page), ['Project01', 'DB Server']);
    const mark = rowLoc(page, 0, 0).locator('.health-mark');
    assert.equal(await mark.isVisible(), true);
    assert.equal(await mark.getAttribute('title'), 'Cannot start: code editor is not installed');
    assert.match(await rowLoc(page, 0, 0).locator('.link-main').getAttribute('title'), /\nCannot start: code editor is not installed$/);
    assert.equal(await page.getByRole('button', { name: 'Project01 — cannot start: code editor is not installed', exact: true }).count(), 1);
    assert.equal(await page.getByRole('button', { name: `DB Server — cannot start: ${hostile}`, exact: true }).count(), 1);
    assert.equal(await page.locator('#board img').count(), 0);

    // a new report replaces the old one
    await page.evaluate((m) => setHealth(m), { [lib[1].links[1].id]: 'ssh is not installed' });
    assert.deepEqual(await marks(page), ['DB Server']);
    assert.equal(await page.getByRole('button', { name: 'Project01', exact: true }).count(), 1);
    assert.equal(await rowLoc(page, 0, 0).locator('.link-main').getAttribute('title'), 'Project01\nOpens /Users in the code editor');
    assert.equal(await rowLoc(page, 1, 1).locator('.health-mark').getAttribute('title'), 'Cannot start: ssh is not installed');

    for (const empty of [{}, null, [], 'x']) {
      await page.evaluate((m) => setHealth({ [m]: '' }), lib[2].links[0].id);
      await page.evaluate((m) => setHealth(m), empty);
      assert.deepEqual(await marks(page), [], JSON.stringify(empty));
    }
    assert.deepEqual(await page.evaluate(() => window.__ran), []);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('moves nothing on the row it marks', async () => {
    const lib = exampleLibrary();
    const { page, context } = await board(lib);
    const row = rowLoc(page, 0, 0);
    const boxes = async () => ({
      row: await row.boundingBox(), icon: await row.locator('.link-icon').boundingBox(), title: (await row.locator('.link-title').boundingBox()).x,
    });
    const before = await boxes();
    assert.equal(await row.locator('.health-mark').count(), 0, 'no room is kept on a healthy row');
    await page.evaluate((id) => setHealth({ [id]: 'gone' }), lib[0].links[0].id);
    assert.deepEqual(await boxes(), before);
    const m = await row.locator('.health-mark').boundingBox();
    const r = before.row;
    assert.ok(m.x > before.icon.x && m.x + m.width <= r.x + r.width && m.y >= r.y && m.y + m.height <= r.y + r.height, 'the mark sits inside its row');
    await context.close();
  });

  it('keeps the marks when the page moves links itself', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib);
    await page.evaluate((m) => setHealth(m), { [lib[0].links[0].id]: 'a', [lib[1].links[1].id]: 'b' });
    // drag Project01 to the end of its group, then DB Server into the first group
    await drag(page, await center(rowLoc(page, 0, 0)), await (async () => { const b = await rowLoc(page, 0, 3).boundingBox(); return { x: b.x + b.width / 2, y: b.y + b.height * 0.9 }; })());
    await drag(page, await center(rowLoc(page, 1, 1)), await (async () => { const b = await rowLoc(page, 0, 0).boundingBox(); return { x: b.x + b.width / 2, y: b.y + b.height * 0.2 }; })());
    await rowLoc(page, 0, 0).locator('.link-main').focus();
    await page.keyboard.press('Alt+ArrowDown');
    assert.deepEqual((await posted()).map((m) => m.action), ['reorderLink', 'moveLink', 'reorderLink', 'reorderLink']);
    assert.deepEqual(await titlesIn(page, 0), ['[Project02]', 'DB Server', 'Config Files', 'Dev Docs', 'Project01']);
    assert.deepEqual(await marks(page), ['DB Server', 'Project01']);
    assert.equal(await page.getByRole('button', { name: 'DB Server — cannot start: b', exact: true }).count(), 1);
    await page.evaluate(() => setHealth({}));
    assert.deepEqual(await marks(page), []);
    await context.close();
  });

  it('a marked link still runs when clicked, on its mark too', async () => {
    const lib = exampleLibrary();
    const { page, context, posted } = await board(lib);
    const id = lib[2].links[1].id;
    await page.evaluate((i) => setHealth({ [i]: 'not found' }), id);
    await rowLoc(page, 2, 1).locator('.link-title').click();
    await rowLoc(page, 2, 1).locator('.health-mark').click();
    assert.deepEqual(await posted(), [{ action: 'click', linkId: id }, { action: 'click', linkId: id }]);
    await context.close();
  });
});

describe('asking for health checks', () => {
  // the number of groups on the board when each check was asked for
  const watchChecks = () => {
    const h = window.webkit.messageHandlers.vantarel;
    const postMessage = h.postMessage;
    window.__checks = [];
    h.postMessage = (body) => {
      if (body && body.action === 'checkHealth') window.__checks.push(document.querySelectorAll('#board .group').length);
      postMessage(body);
    };
  };
  const setVisibility = (page, state) => page.evaluate((s) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => s });
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
  const checks = (page) => page.evaluate(() => window.__checks.length);

  it('asks once when the board is first drawn', async () => {
    const { page, context, posted } = await openPage(browser, boardHtml(exampleLibrary()), { init: watchChecks });
    await page.waitForFunction(() => window.__checks.length > 0);
    await page.waitForTimeout(300);
    assert.deepEqual(await page.evaluate(() => window.__checks), [4], 'one request, made with the groups on the board');
    assert.deepEqual(await posted(), [{ action: 'checkHealth' }]);
    await context.close();
  });

  it('asks again each time the window comes into view, at most once a second, the last request kept', async () => {
    const { page, context } = await openPage(browser, boardHtml(exampleLibrary()), { init: watchChecks, clock: true });
    await page.clock.runFor(100);
    assert.equal(await checks(page), 1, 'after the first frame');
    await page.clock.pauseAt(await page.evaluate(() => Date.now() + 2000));
    // [visibility, how long after, requests by then]
    const steps = [['hidden', 0, 1], ['visible', 0, 2], ['hidden', 100, 2], ['visible', 100, 2], ['visible', 300, 2], ['visible', 1000, 3], ['hidden', 2000, 4]];
    for (const [state, wait, expected] of steps) {
      if (wait) await page.clock.runFor(wait);
      await setVisibility(page, state);
      assert.equal(await checks(page), expected, `${state} after ${wait} ms`);
    }
    await context.close();
  });
});

describe('a large library (1,000 groups, 10,000 links)', () => {
  function bigLibrary() {
    const icons = ['📊', '🌐', '💻', '🚀', '📄', '⚙️'];
    return Array.from({ length: 1000 }, (_, gi) => group(`Group ${gi} ✨`, 20 + (gi % 25) * 200, 20 + Math.floor(gi / 25) * 280,
      Array.from({ length: 10 }, (_, li) => link(`Link ${gi}.${li} ${'·'.repeat(li)}`, icons[li % icons.length], '#3b82f6', 'Chrome', `https://example.com/${gi}/${li}`)),
      { h: 420 }));
  }

  // What a drag costs in layout here is a figure: bench/pages/drag_layout_figure.mjs
  it('renders, and a group drag and a link drag each post their one move', async () => {
    const lib = bigLibrary();
    const { page, context, posted, errors } = await board(lib, { width: 1200, height: 800 });
    assert.equal(await page.locator('#stats').textContent(), '1000 groups · 10000 links');
    // rows cost the page memory: groups far off have (almost) none yet
    assert.equal(await groupLoc(page, 0).locator('.link').count(), 10);
    assert.ok(await page.locator('.link').count() < 3000);

    const c = await center(groupLoc(page, 26).locator('.group-title'));
    await drag(page, c, { x: c.x + 300, y: c.y + 200 }, { steps: 60 });
    const msgs = await posted();
    assert.equal(msgs.length, 1);
    assert.equal(msgs[0].action, 'moveGroup');

    // a link drag across groups as well
    await page.evaluate(() => { window.__posted.length = 0; });
    await drag(page, await center(rowLoc(page, 27, 0)), await center(rowLoc(page, 28, 4)), { steps: 60 });
    assert.equal((await posted())[0].action, 'moveLink');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('builds the rows of a far group and of a long list as they come into view, and find reaches any link', async () => {
    const lib = bigLibrary();
    lib[0].links = Array.from({ length: 2000 }, (_, li) => link(`Long ${li}`, '📄', '#3b82f6', 'Chrome', `https://example.com/long/${li}`));
    lib[0].h = 250; // clear of the group below it
    const { page, context, posted, errors } = await board(lib, { width: 1200, height: 800 });
    const countIn = (gi) => page.evaluate((i) => document.querySelectorAll('.group')[i].querySelectorAll('.link').length, gi);
    assert.ok(await countIn(0) < 200, 'a long list starts with the rows it shows');
    const last = groupLoc(page, 999);
    assert.ok(await countIn(999) < 10);
    await last.scrollIntoViewIfNeeded();
    await page.waitForFunction(() => document.querySelectorAll('.group')[999].querySelectorAll('.link').length === 10);
    assert.deepEqual((await titlesIn(page, 999)).slice(-1), ['Link 999.9 ·········']);

    // the long list, scrolled to its end, ends with its last link, and its
    // height was the whole list's from the start
    const [before, after] = await page.evaluate(() => {
      document.getElementById('scroller').scrollTo(0, 0);
      const body = document.querySelector('.group .group-body');
      const h = body.scrollHeight;
      body.scrollTop = h;
      return [h, body.scrollHeight];
    });
    await page.waitForFunction(() => document.querySelector('.group').querySelectorAll('.link').length === 2000);
    assert.ok(Math.abs(after - before) < 2000 * 0.1, `list height ${before} px before, ${after} px once built`);
    await rowLoc(page, 0, 1999).hover();
    await rowLoc(page, 0, 1999).locator('.link-edit').click();
    assert.deepEqual(await posted(), [{ action: 'editLink', linkId: lib[0].links[1999].id, groupId: lib[0].id }]);

    // find selects and shows a link whose group was never near the view
    await page.locator('#filter').fill('Link 640.3');
    const hit = page.locator('.link.find-selected');
    await hit.waitFor();
    assert.equal(await hit.locator('.link-title').textContent(), 'Link 640.3 ···');
    assert.ok(await hit.isVisible());
    assert.deepEqual(errors, []);
    await context.close();
  });
});
