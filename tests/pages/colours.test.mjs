// The pages' colour rule over the cases the program's own rule is tested with
// (tests/library/colour_cases.json): the board's piece and the one both
// dialogs take from dialog-common.js agree with it, every colour it lets
// through is one the engine draws, and a colour that would fetch is never put
// on the page.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, openPage, linkDialogHtml, groupDialogHtml, resources } from './harness.mjs';

const cases = JSON.parse(readFileSync(join(resources, '..', 'tests', 'library', 'colour_cases.json'), 'utf8'));
const beacon = 'var(--none, url(http://127.0.0.1:9/colour))';

let browser, close;
before(async () => ({ browser, close } = await launch()));
after(async () => close && close());

// Each case the rule gets wrong, named.
function disagreements(rule) {
  return [
    ...cases.plain.filter((c) => !rule(c)).map((c) => `refused ${JSON.stringify(c)}`),
    ...cases.refused.filter((c) => rule(c)).map((c) => `let through ${JSON.stringify(c)}`),
  ];
}

describe('the colour rule', () => {
  it('is the program\'s on the board', () => {
    const plainColour = new Function(`${readFileSync(join(resources, 'board', 'colours.js'), 'utf8')}; return plainColour;`)();
    assert.deepEqual(disagreements(plainColour), []);
  });

  for (const [name, html] of [['link dialog', linkDialogHtml(null)], ['group dialog', groupDialogHtml(null)]]) {
    it(`is the program's in the ${name}`, async () => {
      const { page, context } = await openPage(browser, html);
      const wrong = await page.evaluate((all) => [
        ...all.plain.filter((c) => !validColor(c)).map((c) => `refused ${JSON.stringify(c)}`), // eslint-disable-line no-undef
        ...all.refused.filter((c) => validColor(c)).map((c) => `let through ${JSON.stringify(c)}`), // eslint-disable-line no-undef
      ], cases);
      assert.deepEqual(wrong, []);
      await context.close();
    });
  }

  it('lets through only colours the engine draws', async () => {
    const { page, context } = await openPage(browser, '<!DOCTYPE html><p>');
    const unknown = await page.evaluate((plain) => plain.filter((c) => !CSS.supports('color', c)), cases.plain);
    assert.deepEqual(unknown, []);
    await context.close();
  });
});

describe('a colour that would fetch', () => {
  it('is shown in the link dialog\'s field but not in its preview, and fetches nothing', async () => {
    const l = { id: 'L1', title: 'Beacon', icon: '🔗', color: beacon, actionType: 'Finder', payload: '/tmp' };
    const { page, context, errors, requests } = await openPage(browser, linkDialogHtml(l), { width: 700, height: 580 });
    assert.equal(await page.locator('#color').inputValue(), beacon);
    assert.equal(await page.locator('#preview').evaluate((e) => e.style.getPropertyValue('--link-color')), '');
    await page.locator('#color').fill(`url(http://127.0.0.1:9/typed)`);
    assert.equal(await page.locator('#preview').evaluate((e) => e.style.getPropertyValue('--link-color')), '');
    await page.locator('#color').fill('Teal');
    assert.equal(await page.locator('#preview').evaluate((e) => e.style.getPropertyValue('--link-color')), 'Teal');
    assert.deepEqual(errors, []);
    assert.deepEqual(requests, []);
    await context.close();
  });

  it('is not put on the group dialog\'s preview', async () => {
    const g = { title: 'Beacon', headerColor: beacon, bgColor: `url(http://127.0.0.1:9/bg)`, icon: '' };
    const { page, context, errors, requests } = await openPage(browser, groupDialogHtml(g), { width: 500, height: 620 });
    assert.equal(await page.locator('#headerColor').inputValue(), beacon);
    const inline = () => page.evaluate(() => [document.getElementById('preview-header').style.backgroundColor,
      document.getElementById('preview').style.backgroundColor]);
    assert.deepEqual(await inline(), ['', '']);
    await page.locator('#bgColor').fill('#abc');
    assert.deepEqual(await inline(), ['', 'rgb(170, 187, 204)']);
    assert.deepEqual(errors, []);
    assert.deepEqual(requests, []);
    await context.close();
  });
});
