// The board and the dialogs worked from the keyboard alone.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import {
  launch, openPage, boardHtml, linkDialogHtml, groupDialogHtml, group, link,
} from './harness.mjs';

let browser, close;
before(async () => ({ browser, close } = await launch()));
after(async () => close && close());

const firstCheck = (page) => page.waitForFunction(() => window.__posted.some((m) => m.action === 'checkHealth'));

const mk = (t) => link(t, '🔗', '#3b82f6', 'Finder', '/tmp/' + t);

// A free-form board: groups at odd places and heights, so the nearest link
// is not simply "the same row in the next group". Each link is named after
// its group, and Echo, collapsed, sits where Delta's Right would find it.
function freeForm() {
  return [
    group('Alpha', 20, 20, ['a1', 'a2', 'a3'].map(mk)),
    group('Bravo', 260, 60, ['b1', 'b2'].map(mk)),
    group('Charlie', 500, 20, ['c1', 'c2', 'c3', 'c4'].map(mk)),
    group('Delta', 40, 330, ['d1', 'd2'].map(mk)),
    group('Echo', 330, 400, ['e1'].map(mk), { collapsed: true }),
    group('Foxtrot', 560, 340, ['f1', 'f2', 'f3'].map(mk)),
    group('Golf', 800, 20, []),
  ];
}

async function board(groups) {
  const p = await openPage(browser, boardHtml(groups), { width: 1100, height: 700 });
  await firstCheck(p.page);
  await p.clearPosted();
  return p;
}

const byTitle = (lib, t) => {
  for (const g of lib) for (const l of g.links) if (l.title === t) return { g, l };
  throw new Error('no link ' + t);
};
const focusLinkNamed = (page, t) => page.locator('.link-main', { hasText: t }).focus();
const focusHeader = (page, gi) => page.locator('.group').nth(gi).locator('.collapse-btn').focus();

// What has the focus, the way a test can name it.
const focused = (page) => page.evaluate(() => {
  const a = document.activeElement;
  if (!a || a === document.body) return 'body';
  const g = a.closest('.group');
  const gt = g ? g.querySelector('.group-title').textContent : '';
  if (a.classList.contains('link-main')) return a.querySelector('.link-title').textContent;
  if (a.classList.contains('collapse-btn')) return gt + ' header';
  if (a.classList.contains('add-btn')) return gt + ' add';
  if (a.classList.contains('more-btn')) return gt + ' more';
  if (a.classList.contains('empty-add')) return gt + ' empty-add';
  if (a.classList.contains('resize-handle')) return gt + ' resize';
  return a.id || a.className;
});

describe('board by keyboard', () => {
  // [start link, key, where the focus lands]
  const moves = [
    ['a1', 'ArrowDown', 'a2'],
    ['a2', 'ArrowUp', 'a1'],
    ['c1', 'End', 'c4'],
    ['c4', 'Home', 'c1'],
    ['a1', 'ArrowRight', 'b1'],            // Bravo sits lower: its first link is nearer than Charlie's
    ['a3', 'ArrowRight', 'b2'],
    ['b1', 'ArrowLeft', 'a2'],             // the link across, not the first one
    ['b1', 'ArrowRight', 'c2'],
    ['b2', 'ArrowRight', 'c3'],
    ['a3', 'ArrowDown', 'd1'],             // at the list's end Down leaves the group
    ['d1', 'ArrowUp', 'a3'],               // at its start Up does too
    ['c4', 'ArrowDown', 'f1'],
    ['f1', 'ArrowUp', 'c4'],
    ['f2', 'ArrowLeft', 'd2'],
    ['d1', 'ArrowRight', 'f1'],            // Echo is collapsed: its link is no target
    ['a1', 'ArrowUp', 'a1'],               // nothing above: the focus stays
    ['a1', 'ArrowLeft', 'a1'],
    ['f3', 'ArrowDown', 'f3'],
  ];
  it('arrows move to the next link in the list and, across groups, to the nearest link that way', async () => {
    const { page, context, posted, errors } = await board(freeForm());
    for (const [from, key, to] of moves) {
      await focusLinkNamed(page, from);
      await page.keyboard.press(key);
      assert.equal(await focused(page), to, `${from} + ${key}`);
    }
    assert.deepEqual(await posted(), [], 'moving the focus posts nothing');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a group is one Tab stop for its header and one for its list, which remembers its link', async () => {
    const { page, context } = await board(freeForm());
    await page.locator('#quit').focus();
    const seen = [];
    for (let i = 0; i < 13; i++) {
      await page.keyboard.press('Tab');
      seen.push(await focused(page));
    }
    assert.deepEqual(seen, [
      'Alpha header', 'a1', 'Bravo header', 'b1', 'Charlie header', 'c1', 'Delta header', 'd1',
      'Echo header', 'Foxtrot header', 'f1', 'Golf header', 'Golf empty-add',
    ]);
    // the list's stop follows the focus; Tab leaves from there and comes back to it
    await focusLinkNamed(page, 'b1');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), 'Charlie header');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'b2');
    assert.deepEqual(await page.locator('.group').nth(1).locator('.link-main').evaluateAll((bs) => bs.map((b) => b.tabIndex)), [-1, 0]);
    // edit and delete buttons are reached by their keys, not by Tab
    assert.equal(await page.locator('.link-act[tabindex="0"], .link-act:not([tabindex])').count(), 0);
    // a click makes the clicked link the list's stop too
    await page.locator('.link-main', { hasText: 'c3' }).click();
    await focusHeader(page, 3);
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'c3');
    await context.close();
  });

  it('a list far down the board, its rows not built yet, is still a Tab stop either way', async () => {
    const lib = [
      group('Near', 20, 20, ['n1', 'n2'].map(mk)),
      group('Far', 20, 20000, ['x1', 'x2'].map(mk)),
      group('Farther', 20, 40000, ['y1'].map(mk)),
    ];
    const { page, context, errors } = await board(lib);
    const rows = (gi) => page.locator('.group').nth(gi).locator('.link').count();
    assert.equal(await rows(1), 0, 'a far list starts with no rows');
    await focusLinkNamed(page, 'n2');
    const seen = [];
    for (let i = 0; i < 4; i++) {
      await page.keyboard.press('Tab');
      seen.push(await focused(page));
    }
    assert.deepEqual(seen, ['Far header', 'x1', 'Farther header', 'y1']);
    await context.close();

    const again = await board(lib);
    await focusHeader(again.page, 2);
    await again.page.keyboard.press('Shift+Tab');
    assert.equal(await focused(again.page), 'x1');
    assert.deepEqual([...errors, ...again.errors], []);
    await again.context.close();
  });

  it('the header: Left and Right walk its buttons, Down enters the list, End reaches the resize handle', async () => {
    const { page, context, posted } = await board(freeForm());
    await focusHeader(page, 2);
    const walk = [['ArrowRight', 'Charlie add'], ['ArrowRight', 'Charlie more'], ['ArrowRight', 'Charlie more'],
      ['ArrowLeft', 'Charlie add'], ['Home', 'Charlie header'], ['ArrowDown', 'c1'], ['Shift+Tab', 'Charlie header'],
      ['End', 'Charlie resize'], ['Escape', 'Charlie header']];
    for (const [key, to] of walk) {
      await page.keyboard.press(key);
      assert.equal(await focused(page), to, key);
    }
    assert.deepEqual(await posted(), []);
    // on the handle the arrows resize, as before
    await page.keyboard.press('End');
    await page.keyboard.press('ArrowRight');
    const msgs = await posted();
    assert.equal(msgs.length, 1);
    assert.equal(msgs[0].action, 'resizeGroup');
    await context.close();
  });

  // [what is done, how, the messages it posts (from the library), where the focus is after]
  const keys = [
    ['Enter runs the link', 'a2', 'Enter', (lib) => [{ action: 'click', linkId: byTitle(lib, 'a2').l.id }], 'a2'],
    ['F2 edits it', 'a2', 'F2', (lib) => [{ action: 'editLink', linkId: byTitle(lib, 'a2').l.id, groupId: lib[0].id }], 'a2'],
    ['Ctrl+E edits it', 'c3', 'Control+e', (lib) => [{ action: 'editLink', linkId: byTitle(lib, 'c3').l.id, groupId: lib[2].id }], 'c3'],
    ['Ctrl+N adds a link to its group', 'f2', 'Control+n', (lib) => [{ action: 'addLink', groupId: lib[5].id }], 'f2'],
    ['Ctrl+Shift+N adds a group', 'f2', 'Control+Shift+N', () => [{ action: 'addGroup' }], 'f2'],
    ['Ctrl+Q quits', 'f2', 'Control+q', () => [{ action: 'quit' }], 'f2'],
    ['Delete deletes it; the next link takes the focus', 'a2', 'Delete',
      (lib) => [{ action: 'deleteLinkDirect', groupId: lib[0].id, linkId: byTitle(lib, 'a2').l.id }], 'a3'],
    ['Delete on a last link gives the focus to the one before', 'b2', 'Delete',
      (lib) => [{ action: 'deleteLinkDirect', groupId: lib[1].id, linkId: byTitle(lib, 'b2').l.id }], 'b1'],
    ['Alt+Right moves it into the nearest group to the right; the focus goes with it', 'a1', 'Alt+ArrowRight',
      (lib) => [{ action: 'moveLink', linkId: byTitle(lib, 'a1').l.id, fromGroupId: lib[0].id, toGroupId: lib[1].id }], 'a1'],
    ['Alt+Left moves it back the other way', 'c2', 'Alt+ArrowLeft',
      (lib) => [{ action: 'moveLink', linkId: byTitle(lib, 'c2').l.id, fromGroupId: lib[2].id, toGroupId: lib[1].id }], 'c2'],
    ['Alt+Right past a collapsed group', 'd2', 'Alt+ArrowRight',
      (lib) => [{ action: 'moveLink', linkId: byTitle(lib, 'd2').l.id, fromGroupId: lib[3].id, toGroupId: lib[5].id }], 'd2'],
    ['Alt+Left with no group that way does nothing', 'a1', 'Alt+ArrowLeft', () => [], 'a1'],
  ];
  it('Enter, F2, Ctrl+E, Ctrl+N, Ctrl+Shift+N, Ctrl+Q, Delete and Alt+Left/Right post the board\'s own messages', async () => {
    for (const [what, from, key, expected, after] of keys) {
      const lib = freeForm();
      const { page, context, posted, errors } = await board(lib);
      await focusLinkNamed(page, from);
      await page.keyboard.press(key);
      assert.deepEqual(await posted(), expected(lib), what);
      assert.equal(await focused(page), after, `${what}: focus`);
      assert.deepEqual(errors, [], what);
      await context.close();
    }
  });

  it('a moved link is drawn in its new group and holds that list\'s stop', async () => {
    const lib = freeForm();
    const { page, context } = await board(lib);
    await focusLinkNamed(page, 'a2');
    await page.keyboard.press('Alt+ArrowRight');
    const titles = (gi) => page.locator('.group').nth(gi).locator('.link-title').allTextContents();
    assert.deepEqual(await titles(0), ['a1', 'a3']);
    assert.deepEqual(await titles(1), ['b1', 'b2', 'a2']);
    assert.deepEqual(await page.locator('.group').nth(1).locator('.link-main').evaluateAll((bs) => bs.map((b) => b.tabIndex)), [-1, -1, 0]);
    assert.deepEqual(await page.locator('.group').nth(0).locator('.link-main').evaluateAll((bs) => bs.map((b) => b.tabIndex)), [0, -1]);
    // and the arrows go on from where it is now
    await page.keyboard.press('ArrowUp');
    assert.equal(await focused(page), 'b2');
    await context.close();
  });

  it('a link moved to the end of a long list, its last rows not built yet, is focused there and is its only stop', async () => {
    const lib = [
      group('Short', 20, 20, ['s1', 's2'].map(mk)),
      group('Long', 260, 20, Array.from({ length: 150 }, (_, i) => mk('long' + i))),
    ];
    const { page, context, posted, errors } = await board(lib);
    const long = page.locator('.group').nth(1);
    assert.ok(await long.locator('.link').count() < 150, 'the long list starts with some rows only');
    await long.locator('.link-main').nth(3).focus();   // makes it the long list's stop first
    await focusLinkNamed(page, 's2');
    await page.keyboard.press('Alt+ArrowRight');
    assert.deepEqual(await posted(), [{ action: 'moveLink', linkId: lib[0].links[1].id, fromGroupId: lib[0].id, toGroupId: lib[1].id }]);
    assert.equal(await focused(page), 's2');
    assert.deepEqual(await long.locator('.link-main[tabindex="0"]').allTextContents(), ['🔗s2']);
    await page.keyboard.press('ArrowUp');
    assert.equal(await focused(page), 'long149');
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('on a header: Ctrl+N adds a link to that group, F2 edits the group', async () => {
    const lib = freeForm();
    const { page, context, posted } = await board(lib);
    await focusHeader(page, 6);
    await page.keyboard.press('Control+n');
    await page.keyboard.press('F2');
    assert.deepEqual(await posted(), [{ action: 'addLink', groupId: lib[6].id }, { action: 'editGroup', groupId: lib[6].id }]);
    await context.close();
  });

  // keys typed into the find box are the box's
  const typed = ['Delete', 'F2', 'Control+e', 'Control+Shift+N', 'ArrowLeft', 'Alt+ArrowRight', 'Home'];
  it('none of these keys fire while typing in the find box', async () => {
    const { page, context, posted } = await board(freeForm());
    await page.locator('#filter').focus();
    for (const key of typed) {
      await page.keyboard.press(key);
      assert.deepEqual(await posted(), [], key);
    }
    // nor with a query standing, where Enter runs the find box's pick
    await page.keyboard.type('c3');
    await page.keyboard.press('Delete');
    await page.keyboard.press('Control+Shift+N');
    assert.deepEqual(await posted(), []);
    assert.equal(await focused(page), 'filter');
    await context.close();
  });
});

describe('Ctrl+N from anywhere on the board', () => {
  it('adds a link to the focused element\'s group, else the group under the pointer, else asks which group', async () => {
    const lib = freeForm();
    const { page, context, posted, clearPosted } = await board(lib);
    assert.equal(await focused(page), 'filter', 'the page starts in the find box');
    // nothing focused in a group, the pointer off the board: a menu asks
    await page.keyboard.press('Control+n');
    const items = page.locator('#menu .menu-item');
    assert.equal(await page.locator('#menu').isVisible(), true);
    assert.deepEqual(await items.allTextContents(), lib.map((g) => g.title));
    assert.deepEqual(await posted(), []);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    assert.deepEqual(await posted(), [{ action: 'addLink', groupId: lib[1].id }]);
    assert.equal(await focused(page), 'filter', 'the focus is back where Ctrl+N was pressed');
    await clearPosted();

    // the pointer resting on a group while the keys are in the find box
    const charlie = await page.locator('.group').nth(2).locator('.group-body').boundingBox();
    await page.mouse.move(charlie.x + 20, charlie.y + charlie.height - 10);
    await page.keyboard.press('Control+n');
    // the focus in a group wins over the pointer
    await page.locator('.group').nth(0).locator('.link-main').first().focus();
    await page.keyboard.press('Control+n');
    assert.deepEqual(await posted(), [{ action: 'addLink', groupId: lib[2].id }, { action: 'addLink', groupId: lib[0].id }]);
    await context.close();
  });

  it('with one group it adds there, on an empty board it adds a group', async () => {
    for (const [lib, expected] of [[[group('Only', 20, 20, [])], (l) => ({ action: 'addLink', groupId: l[0].id })], [[], () => ({ action: 'addGroup' })]]) {
      const { page, context, posted } = await board(lib);
      await page.keyboard.press('Control+n');
      assert.deepEqual(await posted(), [expected(lib)]);
      await context.close();
    }
  });
});

describe('dialogs by keyboard', () => {
  const name = (page) => page.evaluate(() => {
    const a = document.activeElement;
    return a.getAttribute('aria-label') || a.id || a.textContent;
  });
  async function tabs(page, n) {
    const seen = [];
    for (let i = 0; i < n; i++) {
      await page.keyboard.press('Tab');
      seen.push(await name(page));
    }
    return seen;
  }

  it('the link dialog: the title has the focus, each preset grid is one Tab stop, arrows move, Space and Enter pick', async () => {
    const l = link('Docs', '📝', '#a855f7', 'Chrome', 'https://example.com');
    const { page, context, posted, errors } = await openPage(browser, linkDialogHtml(l), { width: 700, height: 580 });
    assert.equal(await name(page), 'title');
    // the picked preset is its grid's stop
    assert.deepEqual(await tabs(page, 5), ['icon', 'Icon 📝', 'Colour #a855f7', 'Pick any colour', 'color']);
    await page.focus('#icon');
    await page.keyboard.press('Tab');
    const walk = [['ArrowRight', 'Icon 📊'], ['ArrowRight', 'Icon ⚙️'], ['ArrowDown', 'Icon 🗄️'], ['ArrowLeft', 'Icon ⚙️'],
      ['End', 'Automatic icon'], ['ArrowRight', 'Icon 📁'], ['ArrowLeft', 'Automatic icon'], ['Home', 'Icon 📁']];
    for (const [key, to] of walk) {
      await page.keyboard.press(key);
      assert.equal(await name(page), to, key);
    }
    // moving is not picking
    assert.equal(await page.inputValue('#icon'), '📝');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Space');
    assert.equal(await page.inputValue('#icon'), '🌐');
    assert.equal(await page.getByRole('radio', { name: 'Icon 🌐' }).getAttribute('aria-checked'), 'true');
    assert.equal(await page.getByRole('radio', { name: 'Icon 📝' }).getAttribute('aria-checked'), 'false');
    // the grid is left with Tab and entered again at the pick
    await page.keyboard.press('Tab');
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Enter');
    assert.equal(await page.inputValue('#color'), '#f97316');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await name(page), 'Icon 🌐');
    await page.keyboard.press('Tab');
    assert.equal(await name(page), 'Colour #f97316');
    await page.click('#save');
    assert.deepEqual(await posted(), [{ action: 'save', title: 'Docs', icon: '🌐', color: '#f97316', actionType: 'Chrome', payload: 'https://example.com' }]);
    assert.deepEqual(errors, []);
    await context.close();
  });

  it('a grid with nothing picked is entered at its first preset', async () => {
    const l = link('Docs', '🦊', 'rebeccapurple', 'Chrome', 'https://example.com');
    const { page, context } = await openPage(browser, linkDialogHtml(l), { width: 700, height: 580 });
    assert.deepEqual(await tabs(page, 3), ['icon', 'Icon 📁', 'Colour #3b82f6']);
    await context.close();
  });

  it('the group dialog: the title has the focus and its three grids are one Tab stop each', async () => {
    const g = { title: 'Work', headerColor: '#14532d', bgColor: '#fef3c7', icon: '' };
    const { page, context, posted } = await openPage(browser, groupDialogHtml(g), { width: 500, height: 620 });
    assert.equal(await name(page), 'title');
    assert.deepEqual(await tabs(page, 8), ['icon', 'Icon 📁', 'Colour #14532d', 'Pick any colour', 'headerColor',
      'Colour #fef3c7', 'Pick any colour', 'bgColor']);
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    await page.click('#save');
    assert.deepEqual(await posted(), [{ action: 'saveGroup', title: 'Work', headerColor: '#14532d', bgColor: '#ecfdf5', icon: '' }]);
    await context.close();
  });
});
