// A board too big for one view: groups out of view are skipped by the
// engine's rendering (content-visibility) yet stay reachable by keyboard and
// in the accessibility tree, and a drag changes nothing but the group it moves.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openPage, boardHtml, group, link } from './harness.mjs';

let browser, close;
before(async () => ({ browser, close } = await launch()));
after(async () => close && close());

// 200 groups of 20, twenty to a row.
const lib = Array.from({ length: 200 }, (_, gi) => group(`Group ${gi}`, 20 + (gi % 20) * 200, 20 + Math.floor(gi / 20) * 280,
  Array.from({ length: 20 }, (_, li) => link(`Link ${gi}.${li}`, '📄', '#3b82f6', 'Chrome', `https://example.com/${gi}/${li}`))));

async function open() {
  const p = await openPage(browser, boardHtml(lib), { width: 900, height: 650 });
  await p.page.waitForFunction(() => window.__posted.some((m) => m.action === 'checkHealth'));
  await p.clearPosted();
  return p;
}
const frames = (page, n = 2) => page.evaluate((k) => new Promise((done) => {
  const next = () => (k-- > 0 ? requestAnimationFrame(next) : done());
  next();
}), n);
// Scrolls the first group far out of view; it keeps its built rows.
async function scrollAway(page) {
  await page.evaluate(() => { const s = document.getElementById('scroller'); s.scrollTop = 2000; s.scrollLeft = 2000; });
  await frames(page);
  const shown = await page.evaluate(() => document.querySelector('.group .link').checkVisibility({ contentVisibilityAuto: true }));
  assert.equal(shown, false, 'the first group is out of view and its rows skipped');
}
const focusedTitle = (page) => page.evaluate(() => {
  const a = document.activeElement;
  return a.classList.contains('link-main') ? a.querySelector('.link-title').textContent
    : `${a.closest('.group')?.getAttribute('aria-label')} ${a.className}`;
});

const cases = [
  ['Tab reaches the links of a group out of view', async ({ page }) => {
    await scrollAway(page);
    await page.locator('#quit').focus();
    const seen = [];
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press('Tab');
      seen.push(await focusedTitle(page));
    }
    // a list is one Tab stop; the next goes on to the next group, out of view too
    assert.deepEqual(seen, ['Group 0 icon-btn collapse-btn', 'Link 0.0', 'Group 1 icon-btn collapse-btn']);
  }],
  ['the arrows walk the list of a group out of view', async ({ page }) => {
    await scrollAway(page);
    await page.evaluate(() => document.querySelector('.group .link-main').focus({ preventScroll: true }));
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    assert.equal(await focusedTitle(page), 'Link 0.2');
  }],
  ['a group out of view stays in the accessibility tree, its links named', async ({ page, context }) => {
    // the tree as an assistive tool holds it from the start, then the view moves away
    const cdp = await context.newCDPSession(page);
    await cdp.send('Accessibility.enable');
    await cdp.send('Accessibility.getFullAXTree');
    await scrollAway(page);
    // asked again until it holds the names: the engine updates its tree after frames
    const missing = async () => {
      const { nodes } = await cdp.send('Accessibility.getFullAXTree');
      const names = new Set(nodes.filter((n) => !n.ignored && n.name).map((n) => `${n.role.value} ${n.name.value}`));
      return ['listitem Group 0', 'button Link 0.0', 'button Link 0.5'].filter((n) => !names.has(n));
    };
    const deadline = Date.now() + 15000;
    let left = await missing();
    while (left.length && Date.now() < deadline) {
      await frames(page);
      left = await missing();
    }
    assert.deepEqual(left, []);
  }],
  ['a drag posts one moveGroup in whole numbers and changes nothing but the dragged group and the drag cover', async ({ page, posted }) => {
    const el = page.locator('.group').nth(21);
    const b = await el.locator('.group-title').boundingBox();
    const from = { x: b.x + 10.3, y: b.y + 5.6 };
    await page.mouse.move(from.x, from.y);
    await frames(page);
    // From the press on, every change to the document is recorded.
    await page.evaluate(() => {
      const dragged = document.querySelectorAll('.group')[21];
      window.__changes = [];
      window.__watch = new MutationObserver((records) => {
        for (const r of records) {
          const who = r.target === dragged ? 'dragged' : r.target.classList && r.target.classList.contains('drag-cover') ? 'cover'
            : r.target.className || r.target.nodeName;
          window.__changes.push(`${who} ${r.type} ${r.attributeName}`);
        }
      });
      window.__watch.observe(document, { subtree: true, attributes: true, childList: true, characterData: true });
    });
    await page.mouse.down();
    await page.mouse.move(from.x + 10, from.y + 4);
    await frames(page);
    assert.equal(await el.evaluate((n) => getComputedStyle(n).willChange), 'transform', 'its own layer while dragged');
    await page.mouse.move(from.x + 250.6, from.y + 120.2, { steps: 12 });
    await frames(page);
    const changes = await page.evaluate(() => { window.__watch.takeRecords(); return [...new Set(window.__changes)].sort(); });
    assert.deepEqual(changes, ['cover attributes class', 'dragged attributes class', 'dragged attributes style']);
    assert.deepEqual(await posted(), [], 'nothing is posted while the pointer moves');
    await page.mouse.up();
    const msgs = await posted();
    assert.equal(msgs.length, 1);
    assert.equal(msgs[0].action, 'moveGroup');
    assert.equal(msgs[0].groupId, lib[21].id);
    for (const k of ['x', 'y']) assert.ok(Number.isInteger(msgs[0][k]), `${k} ${msgs[0][k]}`);
    assert.ok(Math.abs(msgs[0].x - (220 + 250.6)) <= 1 && Math.abs(msgs[0].y - (300 + 120.2)) <= 1, JSON.stringify(msgs[0]));
    assert.equal(await el.evaluate((n) => getComputedStyle(n).willChange), 'auto', 'the layer goes with the drag');
  }],
  ['shells are built as a scroll or a wider window brings them near, and only those', async ({ page }) => {
    const built = () => page.evaluate(() => [...document.querySelectorAll('.group')].map((g, i) => (g.querySelector('.group-header') ? i : -1)).filter((i) => i >= 0));
    const before = await built();
    assert.ok(!before.includes(8) && !before.includes(180), `${before}`);
    await page.setViewportSize({ width: 1600, height: 650 });
    await page.locator('.group').nth(8).locator('.group-header').waitFor();
    await page.evaluate(() => { document.getElementById('scroller').scrollTop = 2400; });
    await page.locator('.group').nth(180).locator('.link').first().waitFor();
    assert.ok(!(await built()).includes(19), 'a group far to the right stays a shell');
  }],
];

describe('a board bigger than its view', () => {
  for (const [name, run] of cases) {
    it(name, async () => {
      const p = await open();
      await run(p);
      assert.deepEqual(p.errors, []);
      await p.context.close();
    });
  }
});
