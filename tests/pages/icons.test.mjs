// Automatic icons in the board and the link dialog: asked for from the
// program's own scheme once the board is drawn, and the glyph box as before
// wherever none comes.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, openPage, boardHtml, linkDialogHtml, group, link } from './harness.mjs';

let browser, close;
before(async () => ({ browser, close } = await launch()));
after(async () => close && close());

// A 64 px square PNG, in place of what the program would serve.
const SERVED = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAEAAAABACAIAAAAlC+aJAAAAeElEQVR4nO3PQQkAMAzAwPpXNleriD2OQSACLjPn/p0XNKAFDWhBA1rQgBY0oAUNaEEDWtCAFjSgBQ1oQQNa0IAWNKAFDWhBA1rQgBY0oAUNaEEDWtCAFjSgBQ1oQQNa0IAWNKAFDWhBA1rQgBY0oAUNaEEDWvDWAnR6caWHMpIaAAAAAElFTkSuQmCC';

// Where the page sets an image's address: recorded with whether the page
// was still being read (its first frame not drawn yet), and (when `serve`)
// one of ours answered as the program would.
function watchImagesIn(serve) {
  window.__set = [];
  const d = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src');
  Object.defineProperty(HTMLImageElement.prototype, 'src', {
    configurable: true,
    get() { return d.get.call(this); },
    set(v) {
      window.__set.push({ src: String(v), painted: document.readyState !== 'loading' });
      d.set.call(this, window.__serve && String(v).startsWith('vantarel-icon://link/') ? window.__serve : v);
    },
  });
  window.__serve = serve;
}
// as page script, with `serve` in it
const watchImages = (serve) => `(${watchImagesIn})(${JSON.stringify(serve)});`;

const iconBoxes = (page) => page.evaluate(() => [...document.querySelectorAll('.link')].map((r) => {
  const box = r.querySelector('.link-icon'), img = box.querySelector('img');
  const b = (img || box).getBoundingClientRect();
  return { text: box.textContent, img: !!img, shown: box.classList.contains('has-image'), size: [b.width, b.height] };
}));

describe('automatic icons on the board', () => {
  const hostile = 'a/b "c" <d>&e ü?#';
  const lib = () => [group('Tools', 20, 20, [
    { ...link('Editor', '', '#3b82f6', 'App', 'org.example.Editor'), id: hostile },
    link('Own glyph', '⭐', '#3b82f6', 'App', 'org.example.Editor'),
    link('Command', '', '#3b82f6', 'Shell', 'true'),
  ])];

  it('asks after the first frame, by the link id escaped, and keeps the glyph box where none comes', async () => {
    const { page, context, errors, requests } = await openPage(browser, boardHtml(lib()), { init: watchImages(null) });
    await page.waitForFunction(() => window.__set.length === 2);
    const set = await page.evaluate(() => window.__set);
    assert.ok(set.every((s) => s.painted), 'no icon is asked for before the first frame');
    assert.match(set[0].src, /^vantarel-icon:\/\/link\/a%2Fb%20%22c%22%20%3Cd%3E%26e%20%C3%BC%3F%23\?s=18&v=[0-9a-z]+$/);
    assert.match(set[1].src, /^vantarel-icon:\/\/link\/L-\d+\?s=18&v=/);
    // The engine cannot load them here, as the program does for an unknown
    // link or one no program stands for: the box is as it was.
    await page.waitForFunction(() => !document.querySelector('.link-icon img'));
    const boxes = await iconBoxes(page);
    assert.deepEqual(boxes.map((b) => [b.text, b.img, b.shown]), [['', false, false], ['⭐', false, false], ['', false, false]]);
    assert.deepEqual(boxes[0].size, [22, 22]);
    assert.deepEqual(errors, []);
    assert.deepEqual(requests, [], 'nothing but the program was asked');
    await context.close();
  });

  it('shows an icon that comes at the size the style sheet gives, whatever its own', async () => {
    const { page, context, errors } = await openPage(browser, boardHtml(lib()), { init: watchImages(SERVED) });
    await page.waitForFunction(() => document.querySelectorAll('.link-icon.has-image').length === 2);
    const boxes = await iconBoxes(page);
    assert.deepEqual(boxes.map((b) => [b.text, b.img, b.shown]), [['', true, true], ['⭐', false, false], ['', true, true]]);
    assert.deepEqual(boxes[0].size, [18, 18]);
    // An edit that changes what the link opens changes its address too.
    const was = (await page.evaluate(() => window.__set))[0].src;
    const edited = lib();
    edited[0].links[0].payload = 'org.example.Other';
    const again = await openPage(browser, boardHtml(edited), { init: watchImages(SERVED) });
    await again.page.waitForFunction(() => window.__set.length === 2);
    assert.notEqual((await again.page.evaluate(() => window.__set))[0].src, was);
    assert.deepEqual(errors, []);
    await again.context.close();
    await context.close();
  });
});

describe('the link dialog icon picker', () => {
  const preview = (page) => page.evaluate(() => {
    const box = document.getElementById('preview-icon'), img = box.querySelector('img');
    return { text: box.textContent, src: img ? img.getAttribute('src') : null };
  });
  const checked = (page) => page.evaluate(() => [...document.querySelectorAll('.chip[aria-checked="true"]')].map((b) => b.getAttribute('aria-label')));

  it('offers Automatic beside the glyphs, previews the icon and falls back to the box', async () => {
    const l = { ...link('Editor', '', '#3b82f6', 'App', 'org.example.Editor'), id: 'L/1' };
    const { page, context, posted, errors, requests } = await openPage(browser, linkDialogHtml(l), { width: 700, height: 580, init: watchImages(SERVED) });
    assert.equal(await page.getByRole('radio', { name: 'Automatic icon' }).textContent(), 'Automatic');
    assert.deepEqual(await checked(page), ['Automatic icon']);
    assert.match((await preview(page)).src, /^data:/);
    assert.match(await page.evaluate(() => window.__set[0].src), /^vantarel-icon:\/\/link\/L%2F1\?s=18&v=/);
    await page.getByRole('radio', { name: 'Icon 🚀' }).click();
    assert.deepEqual(await preview(page), { text: '🚀', src: null });
    await page.getByRole('radio', { name: 'Automatic icon' }).click();
    assert.equal(await page.inputValue('#icon'), '');
    assert.match((await preview(page)).src, /^data:/);
    // Another application typed: its own icon, by its entry id.
    await page.fill('#payload', 'org.example.Other');
    assert.equal(await page.evaluate(() => window.__set.at(-1).src), 'vantarel-icon://app/org.example.Other.desktop?s=18');
    await page.click('#save');
    assert.equal((await posted())[0].icon, '', 'Automatic is saved as an empty icon field');
    assert.deepEqual(errors, []);
    assert.deepEqual(requests, []);
    await context.close();
  });

  it('keeps the box when no icon comes, and a new link its usual glyph', async () => {
    const l = link('Docs', '', '#3b82f6', 'Chrome', 'https://example.com/');
    const { page, context, errors } = await openPage(browser, linkDialogHtml(l), { width: 700, height: 580 });
    await page.waitForFunction(() => !document.querySelector('#preview-icon img'));
    assert.deepEqual(await preview(page), { text: '', src: null });
    await context.close();
    const fresh = await openPage(browser, linkDialogHtml(null), { width: 700, height: 580 });
    assert.deepEqual(await preview(fresh.page), { text: '🔗', src: null });
    assert.deepEqual(await checked(fresh.page), [], 'its 🔗 is no preset, and not Automatic');
    assert.deepEqual(errors, []);
    await fresh.context.close();
  });
});
