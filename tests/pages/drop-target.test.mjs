// Where a drop from another program lands, as the board tells the program.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openPage, boardHtml, group, link } from './harness.mjs';

let browser, close;
before(async () => ({ browser, close } = await launch()));
after(async () => close && close());

const rows = (n) => Array.from({ length: n }, (_, i) => link('Row ' + i, '', '#3b82f6', 'Finder', '/tmp/' + i));

describe('drop target', () => {
  it('names the group and slot under a point, empty board by its place, and nothing elsewhere', async () => {
    const small = group('Small', 20, 20, rows(3));
    const long = group('Long', 260, 20, rows(400), { h: 300 });
    const collapsed = group('Shut', 520, 20, rows(2), { collapsed: true });
    const { page, errors } = await openPage(browser, boardHtml([small, long, collapsed]));
    await page.waitForSelector('.group .link');
    const row = async (gi, li) => page.locator('.group').nth(gi).locator('.link').nth(li).boundingBox();
    const at = (x, y) => page.evaluate(([x, y]) => window.dropTarget(x, y), [x, y]);

    const r1 = await row(0, 1);
    assert.deepEqual(await at(r1.x + 10, r1.y + 3), { groupId: small.id, index: 1 }, 'upper half: before it');
    assert.deepEqual(await at(r1.x + 10, r1.y + r1.height - 3), { groupId: small.id, index: 2 }, 'lower half: after it');
    const g0 = await page.locator('.group').nth(0).boundingBox();
    assert.deepEqual(await at(g0.x + 20, g0.y + g0.height - 10), { groupId: small.id, index: 3 }, 'below the rows: the end');
    assert.deepEqual(await at(g0.x + 20, g0.y + 10), { groupId: small.id, index: 0 }, 'the header: first');

    // Scrolled far down a long list, past the rows built so far.
    await page.locator('.group').nth(1).locator('.group-body').evaluate((b) => { b.scrollTop = 37 * 300; });
    const g1 = await page.locator('.group').nth(1).locator('.group-body').boundingBox();
    const far = await at(g1.x + 20, g1.y + 5);
    assert.equal(far.groupId, long.id);
    assert.ok(far.index >= 295 && far.index <= 305, 'about the row shown there, got ' + far.index);

    const shut = await page.locator('.group').nth(2).boundingBox();
    assert.deepEqual(await at(shut.x + 20, shut.y + 10), { groupId: collapsed.id, index: 2 }, 'collapsed: at the end');

    const board = await page.locator('#board').boundingBox();
    assert.deepEqual(await at(board.x + 400, board.y + 500), { x: 400, y: 500 });
    assert.equal(await at(450, 10), null, 'the toolbar takes no drop');
    assert.equal(await page.evaluate(() => window.dropTarget('1', 2)), null);
    assert.deepEqual(errors, []);
  });

  it('shows where a drop would land while a drag is over the board, and nothing after', async () => {
    const g = group('Small', 20, 20, rows(3));
    const { page, errors } = await openPage(browser, boardHtml([g]));
    await page.waitForSelector('.group .link');
    const r = await page.locator('.link').nth(1).boundingBox();
    assert.equal(await page.evaluate(([x, y]) => window.showDropTarget(x, y), [r.x + 10, r.y + 3]), true);
    assert.equal(await page.locator('.group.drop-target').count(), 1);
    assert.equal(await page.locator('.drop-line.shown').count(), 1);
    const line = await page.locator('.drop-line.shown').boundingBox();
    assert.ok(Math.abs(line.y - r.y) < 5, 'the line at the row it goes before');

    assert.equal(await page.evaluate(() => window.showDropTarget(700, 500)), true);
    assert.equal(await page.locator('.group.drop-target').count(), 0);
    const mark = page.locator('.drop-new-group');
    assert.ok(await mark.isVisible(), 'on empty board: where the new group goes');

    assert.equal(await page.evaluate(() => window.showDropTarget(450, 10)), false, 'the toolbar takes none');
    assert.equal(await mark.isVisible(), false);
    await page.evaluate(() => window.showDropTarget(null));
    assert.equal(await mark.isVisible(), false);
    assert.equal(await page.locator('.drop-target, .drop-line.shown').count(), 0);
    assert.deepEqual(errors, []);
  });
});
