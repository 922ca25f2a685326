// A 10,000-link board in the form the program sends a library (the groups
// alone, their link lists a line each): far groups start as shells and link
// lists are read late, so each feature is tried where that shows.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openPage, template, fill, pageJson, group, link } from './harness.mjs';

let browser, close;
before(async () => ({ browser, close } = await launch()));
after(async () => close && close());

// 500 groups of 20, twenty to a row, as the paint figure's library.
const lib = Array.from({ length: 500 }, (_, gi) => group(`Csoport ${gi}`, 20 + (gi % 20) * 200, 20 + Math.floor(gi / 20) * 280,
  Array.from({ length: 20 }, (_, li) => link(`Link ${gi}.${li}`, '📄', '#3b82f6', 'Chrome', `https://example.com/${gi}/${li}`))));
lib[1].y = 60000;   // next in Tab order to the first group, and far below everything
lib[3].x = 5000;    // alone at the first row's far right end, beyond what is built ahead

// What src/board/render.cpp fills in: the link lists as a script run ahead
// of the page (as the program loads it), or written into the page.
function programPage(groups, listsApart) {
  const heads = groups.map(({ links, ...g }) => ({ ...g, linkCount: links.length }));
  const row = (l) => [l.id, l.title, l.icon, l.color, l.actionType, l.payload];
  const lists = groups.map((g) => pageJson(g.links.map(row)) + '\n').join('');
  const html = fill(template('main.html'), { GROUPS_JSON: pageJson(heads), LINK_LISTS: listsApart ? '' : lists });
  return { html, init: listsApart ? `window.vantarelLinkLists = ${JSON.stringify(lists)};` : null };
}

async function open(listsApart = true) {
  const { html, init } = programPage(lib, listsApart);
  const p = await openPage(browser, html, { width: 1200, height: 800, init });
  await p.page.waitForFunction(() => window.__posted.some((m) => m.action === 'checkHealth'));
  await p.clearPosted();
  return p;
}
const groupLoc = (page, gi) => page.locator('.group').nth(gi);
// Scrolls the board to a group and waits until it is built, rows and all.
async function bring(page, gi) {
  await page.evaluate((i) => document.querySelectorAll('.group')[i].scrollIntoView({ block: 'center', inline: 'center' }), gi);
  await groupLoc(page, gi).locator('.link').first().waitFor();
}
async function center(loc) {
  const b = await loc.boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}
async function drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 12 });
  await page.mouse.up();
}
const focusedName = (page) => page.evaluate(() => {
  const a = document.activeElement;
  const g = a.closest('.group');
  if (a.classList.contains('link-main')) return a.querySelector('.link-title').textContent;
  return (g ? g.querySelector('.group-title').textContent + ' ' : '') + a.className;
});

const cases = [
  ['starts with the groups it shows built, and every group a named item of the list', async ({ page }) => {
    assert.equal(await page.locator('#stats').textContent(), '500 groups · 10000 links');
    assert.equal(await page.locator('#board > [role=listitem]').count(), 500);
    assert.equal(await groupLoc(page, 499).getAttribute('aria-label'), 'Csoport 499');
    assert.ok(await page.locator('.group-header').count() < 100, 'far groups are shells');
    assert.equal(await page.locator('.group[hidden]').count(), 0, 'shells held back from the first frame show after it');
    assert.ok(await page.locator('.link').count() < 2000);
  }],
  ['drags a group that was a shell', async ({ page, posted }) => {
    await bring(page, 305);
    const c = await center(groupLoc(page, 305).locator('.group-title'));
    await drag(page, c, { x: c.x + 60, y: c.y + 40 });
    const [m] = await posted();
    assert.equal(m.action, 'moveGroup');
    assert.equal(m.groupId, lib[305].id);
  }],
  ['drags a link between groups read late', async ({ page, posted }) => {
    await bring(page, 265);
    await drag(page, await center(groupLoc(page, 265).locator('.link').first()), await center(groupLoc(page, 266).locator('.link').nth(2)));
    const [moved, placed] = await posted();
    assert.deepEqual(moved, { action: 'moveLink', linkId: lib[265].links[0].id, fromGroupId: lib[265].id, toGroupId: lib[266].id });
    assert.equal(placed.action, 'reorderLink');
    const titles = await groupLoc(page, 266).locator('.link-title').allTextContents();
    assert.equal(titles[placed.newIndex], 'Link 265.0');
  }],
  ['find selects a link of a group never near the view, with its health mark', async ({ page }) => {
    await page.evaluate((id) => window.setHealth({ [id]: 'Gone' }), lib[498].links[7].id);
    await page.locator('#filter').fill('Link 498.7');
    const hit = page.locator('.link.find-selected');
    await hit.waitFor();
    assert.equal(await hit.locator('.link-title').textContent(), 'Link 498.7');
    assert.ok(await hit.isVisible());
    assert.equal(await hit.locator('.health-mark').count(), 1);
  }],
  ['Tab and Shift+Tab walk into a shell, and the arrows walk its list', async ({ page }) => {
    assert.equal(await groupLoc(page, 1).locator('.group-header').count(), 0, 'a shell');
    await groupLoc(page, 0).locator('.link-main').first().focus();
    const seen = [];
    for (const key of ['Tab', 'Tab', 'ArrowDown', 'ArrowDown', 'Shift+Tab', 'Shift+Tab']) {
      await page.keyboard.press(key);
      seen.push(await focusedName(page));
    }
    assert.deepEqual(seen, ['Csoport 1 icon-btn collapse-btn', 'Link 1.0', 'Link 1.1', 'Link 1.2',
      'Csoport 1 icon-btn collapse-btn', 'Link 0.0']);
  }],
  ['Right reaches the nearest link even in a group not built yet', async ({ page }) => {
    await bring(page, 19);
    assert.equal(await groupLoc(page, 3).locator('.group-header').count(), 0, 'a shell');
    await groupLoc(page, 19).locator('.link-main').first().focus();
    await page.keyboard.press('ArrowRight');
    assert.equal(await focusedName(page), 'Link 3.0');
  }],
];

describe('a 10,000-link board as the program sends it', () => {
  for (const [name, run] of cases) {
    it(name, async () => {
      const p = await open();
      await run(p);
      assert.deepEqual(p.errors, []);
      await p.context.close();
    });
  }
  it('reads the link lists written into the page when no script brings them', async () => {
    const p = await open(false);
    await cases.find(([name]) => name.startsWith('find selects'))[1](p);
    assert.deepEqual(p.errors, []);
    await p.context.close();
  });
});
