// The find box: ranked links and applications in the list under it, walked
// from the keyboard, in a real browser.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openPage, boardHtml, group, link } from './harness.mjs';

let browser, close;
before(async () => ({ browser, close } = await launch()));
after(async () => close && close());

const firstCheck = (page) => page.waitForFunction(() => window.__posted.some((m) => m.action === 'checkHealth'));

async function board(groups, opts = {}) {
  const p = await openPage(browser, boardHtml(groups), opts);
  await firstCheck(p.page);
  if (opts.apps) await p.page.evaluate((a) => window.setApplications(a), opts.apps);
  await p.clearPosted();
  return p;
}

// Small on purpose: each title is there to collide with another in one way.
function library() {
  return [
    group('Apps', 20, 20, [
      link('Visual Studio Code', '🧩', '', 'VS Code', 'code ~/src'),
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

// As the program sends them: desktop id, name, generic name, keywords, command, icon.
const APPS = [
  { id: 'org.gnome.Calculator.desktop', name: 'Calculator', generic: 'Calculator', keywords: ['math', 'arithmetic'],
    exec: 'gnome-calculator', icon: 'vantarel-icon://app/org.gnome.Calculator.desktop' },
  { id: 'firefox-esr.desktop', name: 'Firefox ESR', generic: 'Web Browser', keywords: ['internet', 'www', 'mail'],
    exec: '/usr/lib/firefox-esr/firefox-esr %u', icon: '' },
  { id: 'thunderbird.desktop', name: 'Thunderbird', generic: 'Mail Client', keywords: ['email'], exec: 'thunderbird %u', icon: '' },
  { id: 'mailspring.desktop', name: 'Mailspring', generic: '', keywords: [], exec: 'mailspring', icon: 'https://evil.example/x.png' },
];

const byTitle = (lib, title) => {
  for (const g of lib) for (const l of g.links) if (l.title === title) return { g, l };
  throw new Error(`no link ${title}`);
};
const selectedTitle = (page) => page.locator('#find-results .result.selected .result-title').textContent();
const status = (page) => page.locator('#find-status').textContent();
// The rows as shown, top to bottom.
const rows = (page) => page.evaluate(() => [...document.querySelectorAll('#find-results .result')]
  .filter((r) => !r.hidden).map((r) => ({
    title: r.querySelector('.result-title').textContent,
    opens: r.querySelector('.result-opens').textContent,
    where: r.querySelector('.result-where').textContent,
    glyph: r.querySelector('.result-glyph').hidden ? null : r.querySelector('.result-glyph').textContent,
    img: r.querySelector('img').hidden ? null : r.querySelector('img').getAttribute('src'),
    add: !r.querySelector('.result-add').hidden,
    selected: r.getAttribute('aria-selected') === 'true',
  })));
const titles = async (page) => (await rows(page)).map((r) => r.title);

// Types a query into an empty box and waits until the list shows it.
async function search(page, query) {
  await page.fill('#filter', '');
  await page.waitForSelector('#find-panel', { state: 'hidden' });
  await page.fill('#filter', query);
  await page.waitForSelector('#find-panel', { state: 'visible' });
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
    ['an exact word beats a prefix; applications rank by the same rules, after links on a tie',
      'mail', ['Mail Work', 'Mail Home', 'Mailspring', 'Dev Docs', 'Jegyzetek', 'Øresund Photos', 'Firefox ESR', 'Thunderbird']],
    ['a payload-only match ranks below a title match, even a weak one', 'vault', ['Visual Utility', 'Backup Box']],
    ['one loose title word outranks exact payload words', 'red sky box', ['Ordered List', 'Weather']],
    ['payload-only matches come last, after letters in order in a title', 'doc', ['Dev Docs', 'Visual Studio Code', 'Jegyzetek']],
    ['an application by its keywords', 'arithmetic', ['Calculator']],
    ['an application by its generic name, words in any order', 'browser web', ['Firefox ESR']],
    ['an application by its command', 'gnome', ['Calculator']],
  ];

  it('lists matches by quality, then board order, the first selected', async () => {
    const { page, context, errors } = await board(library(), { apps: APPS });
    for (const [what, query, expected] of cases) {
      await search(page, query);
      assert.deepEqual(await titles(page), expected, `${what}: "${query}"`);
      assert.equal(await status(page), expected.length === 0 ? 'No matches'
        : expected.length === 1 ? '1 match' : `${expected.length} matches`, what);
      if (expected.length) assert.equal(await selectedTitle(page), expected[0], what);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('launch scores break ties, links by id and applications as app:<id>, and a new table keeps the selection', async () => {
    const lib = library();
    const id = (t) => byTitle(lib, t).l.id;
    const { page, context } = await board(lib, { apps: APPS });
    await page.evaluate((s) => window.setLaunchScores(s),
      { [id('Mail Home')]: 5, [id('Øresund Photos')]: 2, 'app:thunderbird.desktop': 3, [id('SQL Tool')]: 99 });
    await search(page, 'mail');
    assert.deepEqual(await titles(page), ['Mail Home', 'Mail Work', 'Mailspring', 'Thunderbird', 'Øresund Photos', 'Dev Docs', 'Jegyzetek', 'Firefox ESR']);
    // a score never lifts a weaker match over a stronger one
    await search(page, 'vsc');
    assert.deepEqual(await titles(page), ['Visual Studio Code']);

    await search(page, 'mail');
    await page.press('#filter', 'ArrowDown');
    assert.equal(await selectedTitle(page), 'Mail Work');
    await page.evaluate((s) => window.setLaunchScores(s), { [id('Mail Work')]: 10, bogus: 'x' });
    assert.equal(await selectedTitle(page), 'Mail Work', 'the selection stays on its link');
    assert.deepEqual((await titles(page)).slice(0, 3), ['Mail Work', 'Mail Home', 'Mailspring']);
    await context.close();
  });

  it('applications that come and go change a standing query in place', async () => {
    const { page, context } = await board(library(), { apps: APPS });
    await search(page, 'thunder');
    assert.deepEqual(await titles(page), ['Thunderbird']);
    await page.evaluate(() => window.changeApplications({
      upsert: [{ id: 'thunderbolt.desktop', name: 'Thunderbolt Settings', generic: '', keywords: [], exec: 'tbt', icon: '' },
        { id: 'thunderbird.desktop', name: 'Thunderbird Mail', generic: 'Mail Client', keywords: [], exec: 'thunderbird', icon: '' }],
      remove: ['nothing-such.desktop'],
    }));
    assert.deepEqual(await titles(page), ['Thunderbird Mail', 'Thunderbolt Settings'], 'renamed in place, the new one after it');
    await page.evaluate(() => window.changeApplications({ remove: ['thunderbird.desktop'] }));
    assert.deepEqual(await titles(page), ['Thunderbolt Settings']);
    // damaged entries are dropped, never shown
    await page.evaluate(() => window.setApplications([null, { name: 'no id' }, { id: 'x.desktop', name: 'Thunder X', keywords: 'nope' }]));
    assert.deepEqual(await titles(page), ['Thunder X']);
    await context.close();
  });
});

describe('the rows', () => {
  it('show icon, title, what each opens and where it lives', async () => {
    const lib = library();
    const { page, context, requests } = await board(lib, { apps: APPS });
    await search(page, 'vsc');
    assert.deepEqual(await rows(page), [{ title: 'Visual Studio Code', opens: 'code ~/src', where: 'Apps', glyph: '🧩', img: null, add: false, selected: true }]);
    await search(page, 'sql');
    const sql = (await rows(page))[0];
    assert.equal(sql.opens, '/usr/bin/sqlitebrowser');
    // no icon of its own: the program's automatic icon, here failing to the glyph the board shows
    const img = page.locator('#find-results .result').first().locator('img');
    assert.equal(await img.getAttribute('src'), `vantarel-icon://link/${encodeURIComponent(byTitle(lib, 'SQL Tool').l.id)}?s=22`);
    await page.waitForFunction(() => document.querySelector('#find-results .result img').hidden);
    assert.deepEqual(await rows(page).then((r) => [r[0].glyph, r[0].img]), ['', null], 'the empty icon box the board shows');

    await search(page, 'calc');
    const [calc] = await rows(page);
    assert.deepEqual({ ...calc, img: undefined, glyph: undefined },
      { title: 'Calculator', opens: 'gnome-calculator', where: 'Application', img: undefined, glyph: undefined, add: true, selected: true });
    assert.equal(await img.getAttribute('src'), APPS[0].icon);
    await search(page, 'firefox');
    assert.equal((await rows(page))[0].opens, '/usr/lib/firefox-esr/firefox-esr', 'the field codes dropped');
    await search(page, 'mailspring');
    assert.equal(await img.getAttribute('src'), null, 'an icon from anywhere but the program is never loaded');

    const long = 'ssh -t admin@a-very-long-host-name.internal.example.com "tail -f /var/log/syslog | grep --line-buffered error"';
    await page.evaluate((p) => window.changeApplications({ upsert: [{ id: 'long.desktop', name: 'Long Tail', generic: '', keywords: [], exec: p, icon: '' }] }), long);
    await search(page, 'long tail');
    const opens = (await rows(page))[0].opens;
    assert.ok(opens.length <= 64 && opens.includes('…'), opens);
    assert.ok(opens.startsWith('ssh -t admin@') && opens.endsWith('--line-buffered error"'), `cut in the middle: ${opens}`);
    assert.equal(await page.locator('#find-results .result').first().getAttribute('title'), `Long Tail\n${long}`);
    assert.deepEqual(requests.filter((r) => !r.startsWith('vantarel-icon:')), []);
    await context.close();
  });

  it('show library and application text as text and run none of it', async () => {
    const bad = '<img src=x onerror="window.__ran.push(1)"><b>bold</b>';
    const lib = [group('<i>grp</i>', 20, 20, [link(bad, '', '', 'Shell', '<script>window.__ran.push(2)</script>')])];
    const apps = [{ id: '<x>.desktop', name: '<img src=y onerror="window.__ran.push(3)">App', generic: '<u>g</u>', keywords: [], exec: '<s>run</s>', icon: '' }];
    const { page, context, errors } = await board(lib, { apps });
    for (const q of ['img', 'bold', 'grp', 'script']) {
      await search(page, q);
      assert.equal(await selectedTitle(page), bad, q);
    }
    await search(page, 'push 3');
    assert.deepEqual((await rows(page)).map((r) => [r.title, r.opens]), [[apps[0].name, '<s>run</s>']]);
    await search(page, 'grp');
    assert.equal((await rows(page))[0].where, '<i>grp</i>');
    assert.equal(await page.locator('#board img, #board b, #board i, #board script, #find-results b, #find-results s, #find-results u').count(), 0);
    assert.equal(await page.locator('#find-results img[src]').count(), 0);
    assert.deepEqual(await page.evaluate(() => window.__ran), []);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('walking and running results', () => {
  it('the keys walk the list; Enter, Shift+Enter and Ctrl+Enter post each row\'s own message', async () => {
    const lib = library();
    const { page, context, posted, clearPosted } = await board(lib, { apps: APPS, height: 400 });
    const home = byTitle(lib, 'Mail Home'), work = byTitle(lib, 'Mail Work'), oresund = byTitle(lib, 'Øresund Photos');
    const click = (r) => ({ action: 'click', linkId: r.l.id });
    const launchApp = (appId) => ({ action: 'launchApp', appId });
    // 'mail': Mail Work, Mail Home, Mailspring, Dev Docs, Jegyzetek, Øresund Photos, Firefox ESR, Thunderbird; five rows fit
    const steps = [
      ['Enter on the first result', [], 'Enter', click(work)],
      ['Down then Enter', ['ArrowDown'], 'Enter', click(home)],
      ['Tab then Enter', ['Tab'], 'Enter', click(home)],
      ['Down, Up', ['ArrowDown', 'ArrowUp'], 'Enter', click(work)],
      ['Up wraps to the last', ['ArrowUp'], 'Enter', launchApp('thunderbird.desktop')],
      ['Shift+Tab wraps to the last', ['Shift+Tab'], 'Enter', launchApp('thunderbird.desktop')],
      ['PageDown goes a page on', ['PageDown'], 'Enter', click(oresund)],
      ['PageDown stops at the last', ['PageDown', 'PageDown'], 'Enter', launchApp('thunderbird.desktop')],
      ['PageUp stops at the first', ['ArrowDown', 'PageUp'], 'Enter', click(work)],
      ['an application', ['ArrowDown', 'ArrowDown'], 'Enter', launchApp('mailspring.desktop')],
      ['Shift+Enter on a link edits it', ['ArrowDown'], 'Shift+Enter', { action: 'editLink', linkId: home.l.id, groupId: home.g.id }],
      ['Ctrl+Enter on a link edits it', [], 'Control+Enter', { action: 'editLink', linkId: work.l.id, groupId: work.g.id }],
    ];
    for (const [what, moves, key, expected] of steps) {
      await search(page, 'mail');
      for (const k of moves) await page.press('#filter', k);
      await clearPosted();
      await page.press('#filter', key);
      assert.deepEqual(await posted(), [expected], what);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'filter', `${what}: focus stays in the box`);
    }

    // the list scrolls with the selection, a fixed set of rows
    await search(page, 'mail');
    assert.deepEqual(await titles(page), ['Mail Work', 'Mail Home', 'Mailspring', 'Dev Docs', 'Jegyzetek']);
    for (let i = 0; i < 6; i++) await page.press('#filter', 'ArrowDown');
    assert.deepEqual(await titles(page), ['Mailspring', 'Dev Docs', 'Jegyzetek', 'Øresund Photos', 'Firefox ESR']);
    assert.equal(await selectedTitle(page), 'Firefox ESR');
    assert.equal(await page.locator('#find-results .result').count(), 9, 'rows are made once, never more');

    // a mouse click on a row runs that row, and the focus stays in the box
    await search(page, 'mail');
    await clearPosted();
    await page.locator('#find-results .result', { hasText: 'Mail Home' }).click();
    assert.deepEqual(await posted(), [click(home)]);
    await page.locator('#find-results .result', { hasText: 'Mailspring' }).click();
    assert.deepEqual((await posted()).slice(1), [launchApp('mailspring.desktop')]);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'filter');
    await context.close();
  });

  it('Ctrl+Enter and the row\'s button add an application or a typed address or path to the focused group, else the one under the pointer, else one asked for', async () => {
    const lib = library();
    const { page, context, posted, clearPosted } = await board(lib, { apps: APPS });
    const addApp = (g) => ({ action: 'addApp', appId: 'org.gnome.Calculator.desktop', groupId: lib[g].id });

    // focused: a link of Mail had the focus, and typing there went to the box
    await page.locator('.link', { hasText: 'Mail Work' }).locator('.link-main').focus();
    await page.keyboard.type('calc');
    assert.equal(await page.inputValue('#filter'), 'calc');
    await clearPosted();
    await page.keyboard.press('Control+Enter');
    assert.deepEqual(await posted(), [addApp(2)], 'the focused group');

    // summoned afresh: the group under the pointer
    await page.locator('.group').nth(3).hover();
    await page.evaluate(() => window.focusFind());
    await search(page, 'calc');
    await clearPosted();
    await page.keyboard.press('Control+Enter');
    assert.deepEqual(await posted(), [addApp(3)], 'the group under the pointer');

    // neither: a menu of the groups, and the one picked
    await page.mouse.move(5, 5);
    await page.evaluate(() => window.focusFind());
    await search(page, 'calc');
    await clearPosted();
    await page.locator('#find-results .result').first().locator('.result-add').click();
    assert.equal(await page.locator('#menu').isVisible(), true);
    await page.getByRole('menuitem', { name: 'Servers' }).click();
    assert.deepEqual(await posted(), [addApp(1)]);

    // typed addresses and paths: a row of their own after the matches
    await page.locator('.link', { hasText: 'Weather' }).locator('.link-main').focus();
    const typedCases = [
      ['~/Projects/new', [['~/Projects/new', 'Typed']]],
      ['~/Documents', [['Jegyzetek', 'Mail'], ['~/Documents', 'Typed']]],
      ['https://example.org/a?b=1', [['https://example.org/a?b=1', 'Typed']]],
      ['news.example.com', [['news.example.com', 'Typed']]],
    ];
    for (const [q, expected] of typedCases) {
      await search(page, q);
      assert.deepEqual((await rows(page)).map((r) => [r.title, r.where]), expected, q);
      await page.press('#filter', 'Shift+Tab');
      await clearPosted();
      await page.press('#filter', 'Control+Enter');
      assert.deepEqual(await posted(), [{ action: 'addTyped', text: q, groupId: lib[3].id }], `${q}: to the group focused last`);
    }
    for (const q of ['v1.2', 'mail work', 'a.b']) {
      await search(page, q);
      assert.equal((await rows(page)).some((r) => r.where === 'Typed'), false, `${q} is no address`);
    }
    await context.close();
  });

  it('Enter right after typing runs the new query, not the one before the pause', async () => {
    const lib = library();
    const { page, context, posted } = await board(lib);
    await page.fill('#filter', 'mail');
    await page.waitForSelector('.result.selected');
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
    // the list is the box's: with the focus elsewhere it leaves the board free
    await work.locator('.link-main').focus();
    assert.equal(await page.locator('#find-panel').isVisible(), false);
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
    for (const k of ['ArrowDown', 'Tab', 'PageDown', 'Enter', 'Shift+Enter', 'Control+Enter']) await page.press('#filter', k);
    assert.equal(await page.locator('#find-status').isVisible(), true);
    assert.equal(await status(page), 'No matches');
    assert.deepEqual(await rows(page), []);
    assert.equal(await page.locator('.find-selected').count(), 0);
    assert.equal(await page.getAttribute('#filter', 'aria-activedescendant'), null);
    assert.deepEqual(await posted(), []);
    await context.close();
  });
});

describe('what the board shows', () => {
  it('the selected link alone, its group scrolled into view, and a query matching 90 links in scrolled groups lists the best first', async () => {
    // 30 groups, each a long scrolled list holding three "Reports" links
    // deep down; the one exact word is in a far group, at the end of its list
    const lib = Array.from({ length: 30 }, (_, gi) => group(`Team ${gi}`, 20 + (gi % 6) * 200, 20 + Math.floor(gi / 6) * 300,
      Array.from({ length: 40 }, (_, li) => link(li >= 37 ? `Reports ${gi}.${li} draft` : `Note ${gi}.${li}`, '', '', 'Finder', `/srv/${gi}/${li}`))));
    lib[27].links[39].title = 'Report';
    const { page, context } = await board(lib, { width: 700, height: 500 });
    await search(page, 'report');
    assert.equal(await status(page), '90 matches');
    const shown = await titles(page);
    assert.equal(shown[0], 'Report');
    assert.deepEqual(shown.slice(1, 3), ['Reports 0.37 draft', 'Reports 0.38 draft'], 'then board order');
    assert.equal((await rows(page))[0].where, 'Team 27');
    const marked = page.locator('#board .find-selected');
    assert.equal(await marked.count(), 1);
    assert.equal(await marked.locator('.link-title').textContent(), 'Report');
    // in view, in its group's scrolled list, and not under the list of results
    await page.waitForFunction(() => {
      const row = document.querySelector('#board .find-selected');
      const r = row.getBoundingClientRect(), b = row.closest('.group-body').getBoundingClientRect();
      const s = document.getElementById('scroller').getBoundingClientRect();
      const p = document.getElementById('find-panel').getBoundingClientRect();
      const clear = r.bottom <= p.top || r.top >= p.bottom || r.right <= p.left || r.left >= p.right;
      return clear && r.top >= b.top && r.bottom <= b.bottom && r.top >= s.top && r.bottom <= s.bottom && r.left >= s.left && r.right <= s.right;
    }, null, { timeout: 5000 });
    await page.press('#filter', 'PageDown');
    assert.equal(await marked.count(), 1, 'the mark moves, one row at a time');
    assert.equal(await marked.locator('.link-title').textContent(), await selectedTitle(page));
    await context.close();
  });

  it('a keystroke changes the list and one row of the board, nothing else', async () => {
    // all groups built at once (in the first view), every fifth collapsed
    const lib = Array.from({ length: 24 }, (_, gi) => group(`Group ${gi}`, 20 + (gi % 6) * 200, 20 + Math.floor(gi / 6) * 280,
      Array.from({ length: 20 }, (_, li) => link(`Item ${gi}.${li} ${['alpha', 'beta', 'gamma', 'delta'][li % 4]}`, '', '', 'Chrome', `https://example.com/${gi}/${li}`)),
      { collapsed: gi % 5 === 4 }));
    lib[9].links[5].title = 'Item 9.5 zebra';
    const { page, context } = await board(lib, { width: 1300, height: 1250 });
    // Each change is put down to the group it is in (a group and the shell
    // it replaces count as one), or to the rest of the page; the find box
    // and its list are left out.
    await page.evaluate(() => {
      window.__touched = new Set();
      window.__outside = [];
      const area = document.querySelector('.search'), board = document.getElementById('board');
      new MutationObserver((records) => {
        for (const r of records) {
          const t = r.target.nodeType === 1 ? r.target : r.target.parentElement;
          if (area.contains(t)) continue;
          const el = t === board && r.type === 'childList' ? (r.addedNodes[0] || r.removedNodes[0]) : t.closest('.group');
          if (el && el._group) window.__touched.add(el._group);
          else window.__outside.push(`${r.type} ${r.attributeName || ''} on ${t.id || t.className || t.tagName}`);
        }
      }).observe(document.documentElement, { subtree: true, attributes: true, childList: true, characterData: true });
      window.__markedGroup = () => { const m = board.querySelector('.find-selected'); return m && m.closest('.group')._group; };
    });
    await page.focus('#filter');
    // letters that keep the same best, and letters that move it, to a collapsed group too
    const keys = [['i', true], ['t', false], ['e', false], ['m', false], [' ', false], ['z', true], ['e', false],
      ['Backspace', false], ['Backspace', true], ['1', true], ['9', true], ['Backspace', true]];
    for (const [key, moves] of keys) {
      await page.evaluate(() => { window.__touched.clear(); window.__outside.length = 0; window.__before = document.querySelector('#board .find-selected'); });
      await page.keyboard.press(key);
      // past the frame that scrolls to the mark, and the observer's records
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 0)))));
      const value = await page.inputValue('#filter');
      const seen = await page.evaluate(() => {
        const before = window.__before, after = document.querySelector('#board .find-selected');
        const allowed = new Set([before, after].filter(Boolean).map((m) => m.closest('.group')._group));
        return { moved: before !== after, outside: window.__outside, others: [...window.__touched].filter((g) => !allowed.has(g)).map((g) => g.title),
          touched: window.__touched.size, marks: document.querySelectorAll('#board .find-selected').length };
      });
      assert.deepEqual(seen.outside, [], `"${value}": nothing outside the groups changes`);
      assert.deepEqual(seen.others, [], `"${value}": no group but the selected link's changes`);
      assert.equal(seen.moved, moves, `"${value}": the selected link ${moves ? 'moves' : 'stays'}`);
      if (!moves) assert.equal(seen.touched, 0, `"${value}": the same selection changes nothing of the board`);
      assert.equal(seen.marks, 1, value);
    }
    assert.equal(await page.locator('.group.collapsed .group-body:visible').count(), 0, 'no collapsed group opens');
    await context.close();
  });

  it('a collapsed group stays closed and is marked itself; nothing fades; an empty box restores all', async () => {
    const lib = library();
    const { page, context, posted } = await board(lib);
    const snapshot = () => page.evaluate(() => document.getElementById('board').outerHTML);
    const before = await snapshot();
    const backup = page.locator('.link', { hasText: 'Backup Box' });
    await page.fill('#filter', 'backup');
    await page.waitForSelector('.result.selected');
    assert.equal(await backup.isVisible(), false, 'its group stays collapsed');
    assert.equal(await page.locator('.group.find-selected .group-title').textContent(), 'Servers');
    const opacity = (loc) => loc.evaluate((e) => Number(getComputedStyle(e).opacity));
    assert.equal(await opacity(page.locator('.link', { hasText: 'SQL Tool' })), 1, 'a non-match is left as it is');
    const option = page.locator('#find-results .result.selected');
    assert.equal(await option.getAttribute('role'), 'option');
    assert.equal(await page.getAttribute('#find-results', 'role'), 'listbox');
    assert.equal(await page.getAttribute('#filter', 'aria-activedescendant'), await option.getAttribute('id'));
    assert.equal(await page.getAttribute('#filter', 'aria-expanded'), 'true');
    assert.equal(await page.getAttribute('#find-status', 'aria-live'), 'polite');
    assert.equal(await status(page), '1 match');

    for (const clear of [async () => page.fill('#filter', ''), async () => page.press('#filter', 'Escape')]) {
      await page.fill('#filter', 'mail');
      await page.waitForSelector('#board .link.find-selected');
      await clear();
      await page.waitForSelector('#find-panel', { state: 'hidden' });
      assert.equal(await snapshot(), before, 'the board is as it was');
      assert.equal(await page.getAttribute('#filter', 'aria-activedescendant'), null);
      assert.equal(await page.getAttribute('#filter', 'aria-expanded'), 'false');
    }
    assert.deepEqual(await posted(), [], 'finding is never saved');
    await context.close();
  });

  it('moves a selected link out from under the list', async () => {
    // where the list lies on this window, then a group put right under it
    const probe = await board(library());
    await search(probe.page, 'mail');
    const p = await probe.page.evaluate(() => document.getElementById('find-panel').getBoundingClientRect().toJSON());
    await probe.context.close();
    // the board scrolled 1,000 px to the right, so the page has room to move it either way
    const lib = [group('Under', Math.round(p.left + 1040), 20, [link('Hidden Treasure', '', '', 'Finder', '/srv')]),
      group('Far', 2600, 20, [link('Elsewhere', '', '', 'Finder', '/tmp')])];
    const { page, context } = await board(lib);
    await page.evaluate(() => { document.getElementById('scroller').scrollLeft = 1000; });
    const clear = () => page.evaluate(() => {
      const r = document.querySelector('#board .find-selected').getBoundingClientRect();
      const q = document.getElementById('find-panel').getBoundingClientRect();
      return r.bottom <= q.top || r.top >= q.bottom || r.right <= q.left || r.left >= q.right;
    });
    await page.fill('#filter', 'treasure');
    await page.waitForSelector('#board .find-selected');
    await page.waitForFunction(() => document.getElementById('scroller').scrollLeft !== 1000, null, { timeout: 5000 });
    assert.equal(await clear(), true);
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
    await page.waitForSelector('#board .find-selected');
    await scrolledTo('Dev Docs');
    await page.fill('#filter', 'sql');
    await page.waitForFunction(() => document.querySelector('#board .find-selected .link-title')?.textContent === 'SQL Tool');
    await scrolledTo('SQL Tool');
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

  it('typing on the board with no field focused goes to the find box', async () => {
    const { page, context, posted } = await board(library());
    const places = [
      ['a link', () => page.locator('.link-main').first().focus()],
      ['a group header', () => page.locator('.collapse-btn').nth(2).focus()],
      ['the page', () => page.evaluate(() => document.activeElement.blur())],
    ];
    for (const [where, focus] of places) {
      await page.fill('#filter', 'old');
      await focus();
      await page.keyboard.type('/usr');
      assert.equal(await page.inputValue('#filter'), '/usr', where);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'filter', where);
    }
    // keys that are no characters stay where they are
    await page.fill('#filter', '');
    await page.locator('.link-main').first().focus();
    for (const k of ['Space', 'Shift', 'F5', 'Control+a']) await page.keyboard.press(k);
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'filter');
    assert.equal(await page.inputValue('#filter'), '');
    assert.deepEqual((await posted()).filter((m) => m.action !== 'click'), []);
    await context.close();
  });

  it('Escape clears the query, and a second Escape asks to hide the window', async () => {
    const { page, context, posted } = await board(library());
    await page.fill('#filter', 'mail');
    await page.press('#filter', 'Escape');
    assert.equal(await page.inputValue('#filter'), '');
    assert.equal(await page.locator('#find-panel').isVisible(), false);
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
