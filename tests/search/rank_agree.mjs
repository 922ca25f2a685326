// Runs the board page's own ranking (resources/board/search-rank.js) on the
// cases the C++ ranking is tested with, so the two cannot drift apart. Each
// case is ranked twice: on a fresh index, and on one index kept while every
// case before it was typed letter by letter and taken back again, as the
// find box keeps it, so scores kept from earlier keystrokes cannot leak.
// The entry cases rank links and installed applications together, through
// the index the find box ranks with.
// node rank_agree.mjs <search-rank.js> <rank_cases.json>
import { readFileSync } from 'node:fs';

const [source, casesFile] = process.argv.slice(2);
const str = (v) => (v == null ? '' : String(v));
const { rankLinks, rankIndex, searchIndex } = new Function('str',
  `${readFileSync(source, 'utf8')};
  return { rankLinks, rankIndex, searchIndex };`)(str);
// Applications as the page keeps them: keywords always a list.
const asPage = (a) => ({ ...a, generic: str(a.generic), exec: str(a.exec), keywords: a.keywords || [] });
function rankEntries(query, lib, apps, score) {
  const r = rankIndex(searchIndex(lib, null, apps.map(asPage)), query, score);
  return r ? Array.from({ length: r.count }, (_, i) => r.at(i)) : [];
}
const fixture = JSON.parse(readFileSync(casesFile, 'utf8'));
const launchScore = (id) => fixture.launchScores[id] || 0;

let kept = null;
const ids = (r) => (r ? Array.from({ length: r.count }, (_, i) => r.at(i).link.id) : []);
const freshIds = (query) => rankLinks(query, fixture.library, launchScore).map((h) => h.link.id);
// Ranks each of `queries` on the kept index; the first that ranks other
// than a fresh index is returned.
function walk(queries) {
  for (const q of queries) {
    kept = searchIndex(fixture.library, kept);
    const got = ids(rankIndex(kept, q, launchScore));
    if (JSON.stringify(got) !== JSON.stringify(freshIds(q))) return `"${q}" ranks ${JSON.stringify(got)} on the kept index`;
  }
  return null;
}
const prefixes = (q) => Array.from({ length: q.length }, (_, i) => q.slice(0, i + 1));

let failed = 0;
for (const c of fixture.cases) {
  const fresh = freshIds(c.query);
  if (JSON.stringify(fresh) !== JSON.stringify(c.ids)) {
    console.log(`"${c.query}": page ranks ${JSON.stringify(fresh)}, fixture says ${JSON.stringify(c.ids)}`);
    failed++;
  }
  // typed letter by letter, then taken back letter by letter
  const drift = walk([...prefixes(c.query), ...prefixes(c.query).reverse().slice(1)]);
  if (drift) { console.log(`typing and taking back "${c.query}": ${drift}`); failed++; }
}
const entryId = (e) => (e.app ? e.app.id : e.link.id);
for (const c of fixture.entryCases) {
  const got = rankEntries(c.query, fixture.library, fixture.applications, launchScore).map(entryId);
  if (JSON.stringify(got) !== JSON.stringify(c.ids)) {
    console.log(`"${c.query}" with applications: page ranks ${JSON.stringify(got)}, fixture says ${JSON.stringify(c.ids)}`);
    failed++;
  }
}
// The board changes under a kept index: a link moves to another group, a
// group is renamed. Every case must rank as on a fresh index again.
const lib = fixture.library;
lib[lib.length - 1].links.push(...lib[0].links.splice(0, 1));
lib[1].title = `${lib[1].title} Renamed`;
for (const c of fixture.cases) {
  const drift = walk(prefixes(c.query));
  if (drift) { console.log(`after the board changed, "${c.query}": ${drift}`); failed++; }
}
console.log(`${fixture.cases.length + fixture.entryCases.length} cases, ${failed} failures`);
process.exit(failed ? 1 : 0);
