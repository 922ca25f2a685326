// A page-level diagnostic, not the figure: query to results drawn on a big
// board, per keystroke, in Debian's chromium (headless, software rendering),
// timed by the page itself. The figure is the real program on screen beside
// rofi (bench/desktop/find_figure.py). A realistic query is typed letter by letter
// through Playwright's keyboard, several rounds, the box cleared in between.
//
// The stamps are the page's own (performance.now), from find_probe.js put into
// the loaded page: keydown -> the find code's run (the box's input handler)
// -> the match count rewritten ("applied") -> the frame after it done on the
// main thread ("drawn": a message posted from that frame's
// requestAnimationFrame runs after its style, layout and paint; raster and
// display happen on other threads, not counted). The frame waits for the
// display's next refresh (60 Hz: 0 to 16.7 ms, 8.3 on average), which is no
// work of the page's; a second browser with the frame rate unlimited
// measures the same without that wait. A third browser gives the typing
// floor: the same keystrokes with the find code kept from running, keydown
// to the frame that shows the typed letter, which no find code can beat.
// --profile samples the JS of one more round (CDP Profiler).
//
// node bench/pages/find_figure.mjs --library big.json [--rounds 5] [--delay 180]
//   [--query "kepernyofoto 4711"] [--profile]
import { readFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { launch, boardHtml } from '../../tests/pages/harness.mjs';

const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, a, i, all) => {
  if (a.startsWith('--')) pairs.push([a.slice(2), all[i + 1] && !all[i + 1].startsWith('--') ? all[i + 1] : true]);
  return pairs;
}, []));
if (!args.library) {
  console.error('usage: find_figure.mjs --library <library.json> [--rounds N] [--delay ms] [--query text] [--profile]');
  process.exit(2);
}
const rounds = Number(args.rounds || 5);
const delay = Number(args.delay || 180);
// a title word then a number, and a word only addresses hold
const queries = args.query ? [String(args.query)] : ['kepernyofoto 4711', 'dashboard'];
const UNLIMITED = ['--disable-frame-rate-limit', '--disable-gpu-vsync'];

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.max(0, Math.round(q * (sorted.length - 1))))];
function row(name, values, note = '') {
  if (!values.length) return `${name.padEnd(58)} ${'-'.padStart(8)}`;
  const s = [...values].sort((a, b) => a - b);
  const f = (v) => v.toFixed(2).padStart(8);
  return `${name.padEnd(58)} ${f(quantile(s, 0.5))} ${f(s[0])} ${f(quantile(s, 0.25))} ${f(quantile(s, 0.75))} ${f(s[s.length - 1])} ${String(s.length).padStart(4)}  ${note}`;
}
const header = `${''.padEnd(58)} ${'median'.padStart(8)} ${'min'.padStart(8)} ${'p25'.padStart(8)} ${'p75'.padStart(8)} ${'max'.padStart(8)} ${'n'.padStart(4)}`;

// Pairs each keystroke with the first run and frame after it.
function perKeystroke(rec) {
  return rec.keys.map((k, i) => {
    const until = i + 1 < rec.keys.length ? rec.keys[i + 1].at : Infinity;
    const run = rec.runs.find((r) => r.start >= k.at && r.start < until);
    const frame = run && rec.frames.find((f) => f.applied >= run.end && f.applied < until && f.drawn);
    return run && frame ? { key: k.key, index: i, at: k.at, run, frame } : null;
  }).filter(Boolean);
}

// Until the keys typed so far are all handled: no new run for a second.
async function quiet(page) {
  for (let last = -1; ;) {
    const count = await page.evaluate(() => window.__find.keys.length + window.__find.runs.length);
    if (count === last) return;
    last = count;
    await page.waitForTimeout(1000);
  }
}

async function typeRounds(page, count) {
  await page.evaluate(() => { Object.assign(window.__find, { keys: [], runs: [], frames: [] }); });
  for (let r = 0; r < count; r++) {
    for (const q of queries) {
      await page.focus('#filter');
      await page.keyboard.type(q, { delay });
      await page.waitForTimeout(300);
      await quiet(page);
      // Escape empties the box and the board looks as before
      await page.keyboard.press('Escape');
      await page.waitForTimeout(300);
      await quiet(page);
    }
  }
  // Escape's own keystrokes are not part of the query
  const rec = await page.evaluate(() => window.__find);
  rec.keys = rec.keys.filter((k) => k.key !== 'Escape');
  return perKeystroke(rec);
}

async function profileRound(page, context) {
  const cdp = await context.newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  await typeRounds(page, 1);
  const { profile } = await cdp.send('Profiler.stop');
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const total = new Map();
  const self = new Map();
  const dt = (profile.endTime - profile.startTime) / 1000 / profile.samples.length; // ms per sample
  for (const id of profile.samples) {
    const n = byId.get(id);
    const name = n.callFrame.functionName || '(anonymous)';
    self.set(name, (self.get(name) || 0) + dt);
    const seen = new Set();
    for (let at = id; at !== undefined; at = parent.get(at)) {
      const f = byId.get(at).callFrame.functionName || '(anonymous)';
      if (!seen.has(f)) { seen.add(f); total.set(f, (total.get(f) || 0) + dt); }
    }
  }
  const top = (m) => [...m].filter(([n]) => !['(root)', '(idle)', '(program)'].includes(n))
    .sort((a, b) => b[1] - a[1]).slice(0, 12).map(([n, ms]) => `${n} ${ms.toFixed(1)} ms`).join(', ');
  const keys = queries.reduce((sum, q) => sum + q.length, 0);
  console.log(`\nJS profile of one round (${keys} keystrokes, 0.1 ms sampling; style, layout and paint are not JS):`);
  console.log(`  self:      ${top(self)}`);
  console.log(`  inclusive: ${top(total)}`);
}

const library = JSON.parse(readFileSync(args.library, 'utf8'));
const links = library.reduce((n, g) => n + g.links.length, 0);
// Loads the board in a fresh browser and types the rounds; `profile` samples
// one more round's JS.
async function measure(extraArgs, profile, floor = false) {
  const { browser, close } = await launch(extraArgs);
  try {
    // as the page tests' openPage, with room for a big board to load on a busy machine
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.addInitScript(() => {
      window.__posted = [];
      window.webkit = { messageHandlers: { vantarel: { postMessage: (body) => { window.__posted.push(body); } } } };
    });
    const page = await context.newPage();
    page.setDefaultTimeout(300000);
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    const loading = Date.now();
    await page.setContent(boardHtml(library), { timeout: 300000 });
    await page.waitForFunction(() => window.__posted.some((m) => m.action === 'checkHealth'), null, { timeout: 300000 });
    const loaded = (Date.now() - loading) / 1000;
    // put in once the page has loaded, as in the program (loading it through
    // setContent's document.open would drop its listeners)
    await page.evaluate(`${readFileSync(new URL('find_probe.js', import.meta.url), 'utf8')}()`);
    if (floor) {
      await page.evaluate(() => {
        window.__floor = [];
        // the find box's own input handler never hears the keystrokes
        document.addEventListener('input', (e) => { if (e.target.id === 'filter') e.stopImmediatePropagation(); }, true);
        document.addEventListener('keydown', (e) => {
          if (e.key === 'Escape') return;
          const at = performance.now();
          // after the key's task has put the letter in, the next frame shows it
          setTimeout(() => requestAnimationFrame(() => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => { window.__floor.push(performance.now() - at); };
            channel.port2.postMessage(0);
          }), 0);
        }, true);
      });
      for (let r = 0; r < rounds; r++) {
        for (const q of queries) {
          await page.focus('#filter');
          await page.keyboard.type(q, { delay });
          await page.keyboard.press('Escape');
          await page.evaluate(() => { document.getElementById('filter').value = ''; });
          await page.waitForTimeout(300);
        }
      }
      return { floor: await page.evaluate(() => window.__floor) };
    }
    const cold = await typeRounds(page, 1); // the first round folds every title once
    const load = loadavg();
    const warm = await typeRounds(page, rounds);
    const loadAfter = loadavg();
    if (profile) await profileRound(page, context);
    if (errors.length) throw new Error(`page errors: ${errors.join('; ')}`);
    return { loaded, cold, warm, load, loadAfter };
  } finally {
    await close();
  }
}

const paced = await measure([], args.profile);
const unlimited = await measure(UNLIMITED, false);
const typing = await measure([], false, true);
const { cold, warm, load, loadAfter } = paced;
const ms = (list, f) => list.map(f);
console.log('page-level diagnostic (chromium, page stamps; the on-screen figure is bench/desktop/find_figure.py)');
console.log(`board: ${library.length} groups, ${links} links, loaded in ${paced.loaded.toFixed(1)} s; queries ${queries.map((q) => JSON.stringify(q)).join(', ')} typed with ${delay} ms between keys`);
console.log(`load average (1/5/15 min) before ${load.map((l) => l.toFixed(2)).join(' ')}, after ${loadAfter.map((l) => l.toFixed(2)).join(' ')}`);
console.log(header);
console.log(row('keydown -> results drawn, 60 Hz frames', ms(warm, (k) => k.frame.drawn - k.at), 'target < 8 ms'));
console.log(row('  of which: keydown -> run starts', ms(warm, (k) => k.run.start - k.at)));
console.log(row('  run: ranking and filling the list (input handler)', ms(warm, (k) => k.run.end - k.run.start)));
console.log(row('  frame: run ends -> frame done (refresh wait, style, layout, paint)', ms(warm, (k) => k.frame.drawn - k.run.end)));
console.log(row('keydown -> results drawn, frame rate unlimited', ms(unlimited.warm, (k) => k.frame.drawn - k.at), 'target < 8 ms'));
console.log(row('  run, frame rate unlimited', ms(unlimited.warm, (k) => k.run.end - k.run.start)));
console.log(row('  frame, frame rate unlimited (style, layout, paint)', ms(unlimited.warm, (k) => k.frame.drawn - k.run.end)));
console.log(row('typing floor: keydown -> typed letter drawn, no find code, 60 Hz', typing.floor, '(for reference)'));
console.log(row('keydown -> next rAF after results, 60 Hz', ms(warm.filter((k) => k.frame.nextRaf), (k) => k.frame.nextRaf - k.at), '(for reference)'));
console.log(row('first round, keydown -> results drawn (folds titles), 60 Hz', ms(cold, (k) => k.frame.drawn - k.at), '(for reference)'));
console.log('per key, first query, median over rounds at 60 Hz (keydown -> drawn, of which run):');
const q0 = queries[0];
const perRound = queries.reduce((sum, q) => sum + q.length, 0);
const perKey = [...q0].map((c, i) => {
  const hits = warm.filter((k) => k.index % perRound === i);
  const med = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
  return hits.length ? `${JSON.stringify(c)} ${med(hits.map((k) => k.frame.drawn - k.at)).toFixed(1)}/${med(hits.map((k) => k.run.end - k.run.start)).toFixed(1)}` : null;
}).filter(Boolean);
console.log('  ' + perKey.join('  '));
console.log(JSON.stringify({
  loadavg: load, drawn: ms(warm, (k) => k.frame.drawn - k.at), run: ms(warm, (k) => k.run.end - k.run.start),
  frame: ms(warm, (k) => k.frame.drawn - k.run.end), unlimited: ms(unlimited.warm, (k) => k.frame.drawn - k.at),
}));
