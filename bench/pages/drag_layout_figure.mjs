// What a drag costs in layout on a board of 1,000 groups and 10,000 links, in
// Debian's chromium (headless): the layout time (CDP's LayoutDuration) of a
// 60-step group drag and of a 60-step link drag across groups, beside one
// full layout of the same board. A drag that laid out the whole board on each
// move would cost about 60 full layouts; the page's aim is a few at most.
//
// node bench/pages/drag_layout_figure.mjs [--rounds 3]
import { loadavg } from 'node:os';
import { launch, openPage, boardHtml, group, link } from '../../tests/pages/harness.mjs';

const at = process.argv.indexOf('--rounds');
const rounds = at > 0 ? Number(process.argv[at + 1]) : 3;

function bigLibrary() {
  const icons = ['📊', '🌐', '💻', '🚀', '📄', '⚙️'];
  return Array.from({ length: 1000 }, (_, gi) => group(`Group ${gi} ✨`, 20 + (gi % 25) * 200, 20 + Math.floor(gi / 25) * 280,
    Array.from({ length: 10 }, (_, li) => link(`Link ${gi}.${li} ${'·'.repeat(li)}`, icons[li % icons.length], '#3b82f6', 'Chrome', `https://example.com/${gi}/${li}`)),
    { h: 420 }));
}

async function center(loc) {
  const b = await loc.boundingBox();
  return { x: b.x + b.width / 2, y: b.y + b.height / 2 };
}

async function drag(page, from, to) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 60 });
  await page.mouse.up();
}

async function oneRound(browser) {
  const { page, context } = await openPage(browser, boardHtml(bigLibrary()), { width: 1200, height: 800 });
  await page.waitForFunction(() => window.__posted.some((m) => m.action === 'checkHealth'));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Performance.enable');
  const layout = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'LayoutDuration').value;
  const groupLoc = (gi) => page.locator('.group').nth(gi);

  const l0 = await layout();
  await page.evaluate(() => { document.getElementById('board').style.fontSize = '14px'; document.body.offsetHeight; document.getElementById('board').style.fontSize = ''; document.body.offsetHeight; });
  const full = ((await layout()) - l0) / 2;

  const c = await center(groupLoc(26).locator('.group-title'));
  const t0 = await layout();
  await drag(page, c, { x: c.x + 300, y: c.y + 200 });
  const groupDrag = (await layout()) - t0;

  const t1 = await layout();
  await drag(page, await center(groupLoc(27).locator('.link').nth(0)), await center(groupLoc(28).locator('.link').nth(4)));
  const linkDrag = (await layout()) - t1;
  await context.close();
  return { full, groupDrag, linkDrag };
}

const { browser, close } = await launch();
const before = loadavg();
const ms = (s) => `${(s * 1000).toFixed(1).padStart(8)} ms`;
console.log(`${'round'.padEnd(6)} ${'full layout'.padStart(11)} ${'group drag'.padStart(11)} ${'link drag'.padStart(11)}  drags in full layouts`);
for (let r = 0; r < rounds; r++) {
  const { full, groupDrag, linkDrag } = await oneRound(browser);
  console.log(`${String(r + 1).padEnd(6)} ${ms(full)} ${ms(groupDrag)} ${ms(linkDrag)}  ${(groupDrag / full).toFixed(1)} / ${(linkDrag / full).toFixed(1)}`);
}
await close();
console.log(`load average (1/5/15 min) before ${before.map((l) => l.toFixed(2)).join(' ')}, after ${loadavg().map((l) => l.toFixed(2)).join(' ')}`);
