// The find box: ranked matches walked from the keyboard, in a real browser.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openPage, boardHtml, group, link } from './harness.mjs';

let browser, close;
before(async () => ({ browser, close } = await launch()));
after(async () => close && close());

const firstCheck = (page) => page.waitForFunction(() => window.__posted.some((m) => m.action === 'checkHealth'));

async function board(groups, opts) {
  const p = await openPage(browser, boardHtml(groups), opts);
  await firstCheck(p.page);
  await p.clearPosted();
  return p;
}

// Small on purpose: each title is there to collide with another in one way.
function library() {
  return [
    group('Apps', 20, 20, [
      link('Visual Studio Code', '', '', 'VS Code', 'code ~/src'),
      link('SQL Tool', '', '', 'App', '/usr/bin/sqlitebrowser'),
      link('Képernyőfotó', '', '', 'Shell', 'screencapture -i'),
      link('Straße Map', '', '', 'Chrome', 'https://maps.example.com'),
      link('Visual Utility', '', '', 'App', '/opt/vu'),
    ]),
    group('Servers', 220, 20, [
      link('DB Server', '', '', 'Terminal', 'ssh admin@db.example.com'),
      link('Backup Box', '', '', 'Terminal', 'ssh backup@vault'),
    ], { collapsed: true }),
    group('Mail', 420, 20, [
      link('Mail Work', '', '', 'Chrome', 'https://mail.example.com/work'),
      link('Mail Home', '', '', 'Chrome', 'https://mail.example.com/home'),
      link('Dev Docs', '', '', 'Chrome', 'https://developer.example.com/docs'),
      link('Jegyzetek', '', '', 'Finder', '~/Documents/Notes'),
      link('Øresund Photos', '', '', 'Finder', '~/Pictures'),
    ]),
    group('Misc', 620, 20, [
      link('Weather', '', '', 'Chrome', 'red sky box'),
      link('Ordered List', '', '', 'Finder', '~/skinny/boax'),
    ]),
  ];
}

const byTitle = (lib, title) => {
  for (const g of lib) for (const l of g.links) if (l.title === title) return { g, l };
  throw new Error(`no link ${title}`);
};
const selectedTitle = (page) => page.locator('.link.find-selected .link-title').textContent();
const status = (page) => page.locator('#find-status').textContent();

// Types a query into an empty box and waits until the board shows it.
async function search(page, query) {
  await page.fill('#filter', '');
  await page.waitForSelector('#find-status', { state: 'hidden' });
  await page.fill('#filter', query);
  await page.waitForSelector('#find-status', { state: 'visible' });
}

// Reads the ranking the way a person meets it: the selection walked with
// Down from the first result.
async function ranking(page, query) {
  await search(page, query);
  const n = await page.locator('.link.find-hit').count();
  const seen = [];
  for (let i = 0; i < n; i++) {
    seen.push(await selectedTitle(page));
    await page.press('#filter', 'ArrowDown');
  }
  return seen;
}

describe('ranking', () => {
  const cases = [
    ['accents fold away', 'kepernyo', ['Képernyőfotó']],
    ['accents in the query fold too', 'KÉPERNYŐFOTÓ', ['Képernyőfotó']],
    ['ß is typed as ss', 'strasse', ['Straße Map']],
    ['ø is typed as o', 'oresund', ['Øresund Photos']],
    ['words in any order', 'tool sql', ['SQL Tool']],
    ['initials', 'vsc', ['Visual Studio Code']],
    ['every word must match', 'sql box', []],
    ['a word prefix beats initials', 'vis', ['Visual Studio Code', 'Visual Utility']],
    ['links in a collapsed group are found', 'backup', ['Backup Box']],
    ['a group title match ranks below title matches, in board order', 'servers', ['DB Server', 'Backup Box']],
    ['an exact word beats a prefix', 'mail', ['Mail Work', 'Mail Home', 'Dev Docs', 'Jegyzetek', 'Øresund Photos']],
    ['a payload-only match ranks below a title match, even a weak one', 'vault', ['Visual Utility', 'Backup Box']],
    ['one loose title word outranks exact payload words', 'red sky box', ['Ordered List', 'Weather']],
    ['payload-only matches come last, after letters in order in a title', 'doc', ['Dev Docs', 'Visual Studio Code', 'Jegyzetek']],
  ];

  it('orders matches by quality, then board order', async () => {
    const lib = library();
    const { page, context, errors } = await board(lib);
    for (const [what, query, expected] of cases) {
      assert.deepEqual(await ranking(page, query), expected, `${what}: "${query}"`);
      assert.equal(await status(page), expected.length === 0 ? 'No links match'
        : expected.length === 1 ? '1 link matches' : `${expected.length} links match`, what);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('launch scores break ties, and a new table re-ranks a standing query keeping the selection', async () => {
    const lib = library();
    const id = (t) => byTitle(lib, t).l.id;
    const { page, context } = await board(lib);
    await page.evaluate((s) => window.setLaunchScores(s), { [id('Mail Home')]: 5, [id('Øresund Photos')]: 2, [id('SQL Tool')]: 99 });
    assert.deepEqual(await ranking(page, 'mail'), ['Mail Home', 'Mail Work', 'Øresund Photos', 'Dev Docs', 'Jegyzetek']);
    // a score never lifts a weaker match over a stronger one
    assert.deepEqual(await ranking(page, 'vsc'), ['Visual Studio Code']);

    await search(page, 'mail');
    await page.press('#filter', 'ArrowDown');
    assert.equal(await selectedTitle(page), 'Mail Work');
    await page.evaluate((s) => window.setLaunchScores(s), { [id('Mail Work')]: 10, bogus: 'x' });
    assert.equal(await selectedTitle(page), 'Mail Work', 'the selection stays on its link');
    assert.deepEqual(await ranking(page, 'mail'), ['Mail Work', 'Mail Home', 'Dev Docs', 'Jegyzetek', 'Øresund Photos']);
    await context.close();
  });
});

describe('walking and running results', () => {
  it('Enter, Shift+Enter and Ctrl+Enter post the row\'s own click and edit messages for the selection', async () => {
    const lib = library();
    const { page, context, posted, clearPosted } = await board(lib);
    const home = byTitle(lib, 'Mail Home'), work = byTitle(lib, 'Mail Work'), oresund = byTitle(lib, 'Øresund Photos');
    const steps = [
      ['Enter on the first result', [], 'Enter', { action: 'click', linkId: work.l.id }],
      ['Down then Enter', ['ArrowDown'], 'Enter', { action: 'click', linkId: home.l.id }],
      ['Tab then Enter', ['Tab'], 'Enter', { action: 'click', linkId: home.l.id }],
      ['Down, Up', ['ArrowDown', 'ArrowUp'], 'Enter', { action: 'click', linkId: work.l.id }],
      ['Up wraps to the last', ['ArrowUp'], 'Enter', { action: 'click', linkId: oresund.l.id }],
      ['Shift+Tab wraps to the last', ['Shift+Tab'], 'Enter', { action: 'click', linkId: oresund.l.id }],
      ['Shift+Enter', ['ArrowDown'], 'Shift+Enter', { action: 'editLink', linkId: home.l.id, groupId: home.g.id }],
      ['Ctrl+Enter', [], 'Control+Enter', { action: 'editLink', linkId: work.l.id, groupId: work.g.id }],
    ];
    for (const [what, moves, key, expected] of steps) {
      await page.fill('#filter', '');
      await page.fill('#filter', 'mail');
      for (const k of moves) await page.press('#filter', k);
      await clearPosted();
      await page.press('#filter', key);
      assert.deepEqual(await posted(), [expected], what);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'filter', `${what}: focus stays in the box`);
    }
    // the same click message a mouse click on that row posts
    await clearPosted();
    await page.fill('#filter', '');
    await page.locator('.link', { hasText: 'Mail Work' }).locator('.link-main').click();
    assert.deepEqual(await posted(), [{ action: 'click', linkId: work.l.id }]);
    await context.close();
  });

  it('Enter right after typing runs the new query, not the one before the pause', async () => {
    const lib = library();
    const { page, context, posted } = await board(lib);
    await page.fill('#filter', 'mail');
    await page.waitForSelector('.find-selected');
    await page.fill('#filter', 'sql');
    await page.press('#filter', 'Enter');
    assert.deepEqual(await posted(), [{ action: 'click', linkId: byTitle(lib, 'SQL Tool').l.id }]);
    await context.close();
  });

  it('Enter never runs a link deleted while the query stood', async () => {
    const lib = library();
    const { page, context, posted, clearPosted } = await board(lib);
    await search(page, 'mail');
    const work = page.locator('.link', { hasText: 'Mail Work' });
    await work.hover();
    await work.locator('.link-del').click();
    await work.locator('.link-del').click();
    await clearPosted();
    await page.focus('#filter');
    await page.press('#filter', 'Enter');
    assert.deepEqual(await posted(), [{ action: 'click', linkId: byTitle(lib, 'Mail Home').l.id }]);
    await context.close();
  });

  it('with nothing matching it says so, and Enter and the arrows do nothing', async () => {
    const { page, context, posted } = await board(library());
    await page.fill('#filter', 'zzzq');
    for (const k of ['ArrowDown', 'Tab', 'Enter', 'Shift+Enter']) await page.press('#filter', k);
    assert.equal(await page.locator('#find-status').isVisible(), true);
    assert.equal(await status(page), 'No links match');
    assert.equal(await page.locator('.find-selected').count(), 0);
    assert.equal(await page.getAttribute('#filter', 'aria-activedescendant'), null);
    assert.deepEqual(await posted(), []);
    await context.close();
  });

  it('scrolls the board to each selected result', async () => {
    const far = library();
    far[2].y = 1400;
    far[2].x = 1300;
    const { page, context } = await board(far, { width: 600, height: 400 });
    const inViewFn = (t) => {
      // a far group may have no rows yet: the page builds them when needed
      const row = [...document.querySelectorAll('.link')].find((el) => el.textContent.includes(t));
      if (!row) return false;
      const r = row.getBoundingClientRect(), s = document.getElementById('scroller').getBoundingClientRect();
      return r.top >= s.top && r.bottom <= s.bottom && r.left >= s.left && r.right <= s.right;
    };
    // the page scrolls in the frame after the mark, so wait for that frame
    const scrolledTo = (title) => page.waitForFunction(inViewFn, title, { timeout: 5000 });
    assert.equal(await page.evaluate(inViewFn, 'Dev Docs'), false);
    await page.fill('#filter', 'doc');
    await page.waitForSelector('.find-selected');
    await scrolledTo('Dev Docs');
    await page.fill('#filter', 'sql');
    await page.waitForFunction(() => document.querySelector('.find-selected .link-title')?.textContent === 'SQL Tool');
    await scrolledTo('SQL Tool');
    await context.close();
  });
});

describe('what the board shows', () => {
  it('opens collapsed groups with hits, fades the rest, marks the selection for assistive tech, and an empty box restores all', async () => {
    const lib = library();
    const { page, context, posted } = await board(lib);
    const snapshot = () => page.evaluate(() => document.getElementById('board').outerHTML);
    const before = await snapshot();
    const backup = page.locator('.link', { hasText: 'Backup Box' });
    assert.equal(await backup.isVisible(), false, 'collapsed at first');

    await page.fill('#filter', 'backup');
    await page.waitForSelector('.find-selected');
    assert.equal(await backup.isVisible(), true, 'its collapsed group opens');
    const opacity = (loc) => loc.evaluate((e) => Number(getComputedStyle(e).opacity));
    assert.equal(await opacity(backup), 1);
    assert.ok(await opacity(page.locator('.link', { hasText: 'DB Server' })) < 0.5, 'a non-match fades');
    assert.ok(await opacity(page.locator('.link', { hasText: 'SQL Tool' })) < 0.5);
    const main = backup.locator('.link-main');
    assert.equal(await main.getAttribute('aria-selected'), 'true');
    assert.equal(await page.getAttribute('#filter', 'aria-activedescendant'), await main.getAttribute('id'));
    assert.equal(await page.getAttribute('#find-status', 'aria-live'), 'polite');
    assert.equal(await status(page), '1 link matches');
    assert.equal(await page.locator('.group').nth(1).locator('.collapse-btn').getAttribute('aria-expanded'), 'false',
      'the group is still collapsed as saved');

    for (const clear of [async () => page.fill('#filter', ''), async () => page.press('#filter', 'Escape')]) {
      await page.fill('#filter', 'backup');
      await page.waitForSelector('.find-selected');
      await clear();
      await page.waitForFunction(() => !document.querySelector('.find-hit'));
      assert.equal(await backup.isVisible(), false, 'closed again');
      assert.equal(await snapshot(), before, 'the board is as it was');
      assert.equal(await page.locator('#find-status').isVisible(), false);
      assert.equal(await page.getAttribute('#filter', 'aria-activedescendant'), null);
    }
    assert.deepEqual(await posted(), [], 'opening for a search is never saved');
    await context.close();
  });

  it('shows library text as text and runs none of it', async () => {
    const bad = '<img src=x onerror="window.__ran.push(1)"><b>bold</b>';
    const lib = [group('<i>grp</i>', 20, 20, [link(bad, '', '', 'Shell', '<script>window.__ran.push(2)</script>')])];
    const { page, context, errors, requests } = await board(lib);
    for (const q of ['img', 'bold', 'grp', 'script']) {
      await search(page, q);
      assert.equal(await status(page), '1 link matches', q);
      assert.equal(await selectedTitle(page), bad, q);
    }
    assert.equal(await page.locator('#board img, #board b, #board i, #board script').count(), 0);
    assert.deepEqual(await page.evaluate(() => window.__ran), []);
    assert.deepEqual(errors, []);
    assert.deepEqual(requests, []);
    await context.close();
  });
});

describe('summoning and dismissing', () => {
  it('focusFind focuses the box and selects its text', async () => {
    const { page, context } = await board(library());
    await page.fill('#filter', 'mail');
    await page.locator('.link-main').first().focus();
    await page.evaluate(() => window.focusFind());
    assert.deepEqual(await page.evaluate(() => {
      const f = document.activeElement;
      return [f.id, f.selectionStart, f.selectionEnd];
    }), ['filter', 0, 4]);
    await page.keyboard.type('sql');
    assert.equal(await page.inputValue('#filter'), 'sql', 'typing replaces the old query');
    await context.close();
  });

  it('Escape clears the query, and a second Escape asks to hide the window', async () => {
    const { page, context, posted } = await board(library());
    await page.fill('#filter', 'mail');
    await page.press('#filter', 'Escape');
    assert.equal(await page.inputValue('#filter'), '');
    assert.deepEqual(await posted(), [], 'the first only clears');
    await page.press('#filter', 'Escape');
    assert.deepEqual(await posted(), [{ action: 'hideWindow' }]);
    await context.close();
  });

  it('Escape outside the box neither hides the window nor clears the query', async () => {
    const { page, context, posted } = await board(library());
    await page.fill('#filter', 'mail');
    await page.locator('.link-main').first().focus();
    await page.keyboard.press('Escape');
    assert.equal(await page.inputValue('#filter'), 'mail');
    await page.locator('.more-btn').first().click();
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('#menu').isVisible(), false, 'the menu takes its own Escape');
    assert.deepEqual(await posted(), []);
    await context.close();
  });

  it('Ctrl+Q quits from anywhere on the board', async () => {
    const { page, context, posted, clearPosted } = await board(library());
    const places = [
      ['the find box', () => page.focus('#filter')],
      ['a link', () => page.locator('.link-main').first().focus()],
      ['the page', () => page.evaluate(() => document.activeElement.blur())],
    ];
    for (const [where, focus] of places) {
      await focus();
      await clearPosted();
      await page.keyboard.press('Control+q');
      assert.deepEqual(await posted(), [{ action: 'quit' }], where);
    }
    await clearPosted();
    await page.keyboard.press('q');
    await page.keyboard.press('Control+Shift+q');
    assert.deepEqual(await posted(), [], 'only Ctrl+Q itself');
    await context.close();
  });
});
