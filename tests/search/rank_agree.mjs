// Runs the board page's own ranking (resources/board/search-rank.js) on the
// cases the C++ ranking is tested with, so the two cannot drift apart.
// node rank_agree.mjs <search-rank.js> <rank_cases.json>
import { readFileSync } from 'node:fs';

const [source, casesFile] = process.argv.slice(2);
const str = (v) => (v == null ? '' : String(v));
const rankLinks = new Function('str', `${readFileSync(source, 'utf8')}; return rankLinks;`)(str);
const fixture = JSON.parse(readFileSync(casesFile, 'utf8'));
let failed = 0;
for (const c of fixture.cases) {
  const got = rankLinks(c.query, fixture.library, (id) => fixture.launchScores[id] || 0).map((h) => h.link.id);
  if (JSON.stringify(got) !== JSON.stringify(c.ids)) {
    console.log(`"${c.query}": page ranks ${JSON.stringify(got)}, fixture says ${JSON.stringify(c.ids)}`);
    failed++;
  }
}
console.log(`${fixture.cases.length - failed} of ${fixture.cases.length} cases agree`);
process.exit(failed ? 1 : 0);
