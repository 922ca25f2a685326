  // ---------- search ranking ----------
  // Letters NFD does not take apart, written the way people type them.
  const FOLD_EXTRA = {
    'ß': 'ss', 'æ': 'ae', 'ø': 'o', 'œ': 'oe', 'ł': 'l', 'đ': 'd', 'ð': 'd', 'þ': 'th', 'ı': 'i', 'ħ': 'h', 'ŧ': 't',
  };
  const FOLD_EXTRA_RE = /[ßæøœłđðþıħŧ]/g;
  function fold(s) {
    return str(s).normalize('NFD').replace(/\p{M}/gu, '').toLowerCase().replace(FOLD_EXTRA_RE, (c) => FOLD_EXTRA[c]);
  }
  const splitWords = (folded) => folded.split(/[^\p{L}\p{N}]+/u).filter(Boolean);

  // A field folded once: its words between spaces (so "is a word" and "starts
  // a word" are one substring search each), their initials and the bare letters.
  function searchField(s) {
    const words = splitWords(fold(s));
    return { spaced: ' ' + words.join(' ') + ' ', initials: words.map((w) => w[0]).join(''), letters: words.join('') };
  }

  const queryWords = (q) => splitWords(fold(q));
  const queryWord = (t) => ({ t, start: ' ' + t, whole: ' ' + t + ' ' });

  // How well one query word matches a field: 4 exact word, 3 word prefix,
  // 2 initials, 1 letters in order, 0 not at all.
  function wordQuality(w, f) {
    if (f.spaced.includes(w.whole)) return 4;
    if (f.spaced.includes(w.start)) return 3;
    const t = w.t;
    if (t.length > 1 && f.initials.includes(t)) return 2;
    const s = f.letters;
    for (let i = 0, at = 0; i < t.length; i++, at++) {
      at = s.indexOf(t[i], at);
      if (at < 0) return 0;
    }
    return 1;
  }

  // Folds kept per record and field, redone only when the text changed.
  const titleFolds = new WeakMap(), payloadFolds = new WeakMap();
  function folded(cache, record, text) {
    let c = cache.get(record);
    if (!c || c.text !== text) cache.set(record, (c = { text, field: searchField(text) }));
    return c.field;
  }

  // The library's links in board order with their folded fields, in flat
  // arrays a keystroke can walk quickly. Made again only when a list, a
  // title or an address changed; each query word's scores are kept while
  // the index stands, so the next keystroke scores only what is new.
  function searchIndex(lib, old) {
    if (old && indexFits(old, lib)) return old;
    const ix = { lib, groups: [], groupTitles: [], groupFields: [], links: [], titles: [], payloads: [],
      groupAt: [], title: [], payload: [], pos: new Map(), groupPos: new Map(), scores: new Map() };
    lib.forEach((g, gi) => {
      ix.groupPos.set(g, gi);
      ix.groups.push(g);
      ix.groupTitles.push(g.title);
      ix.groupFields.push(folded(titleFolds, g, g.title));
      for (const l of g.links) {
        ix.pos.set(l, ix.links.length);
        ix.links.push(l);
        ix.titles.push(l.title);
        ix.payloads.push(l.payload);
        ix.groupAt.push(gi);
        ix.title.push(folded(titleFolds, l, l.title));
        ix.payload.push(folded(payloadFolds, l, l.payload));
      }
    });
    return ix;
  }
  function indexFits(ix, lib) {
    if (ix.lib !== lib || ix.groups.length !== lib.length) return false;
    let k = 0;
    for (let gi = 0; gi < lib.length; gi++) {
      const g = lib[gi];
      if (g !== ix.groups[gi] || g.title !== ix.groupTitles[gi]) return false;
      for (const l of g.links) {
        if (ix.links[k] !== l || l.title !== ix.titles[k] || l.payload !== ix.payloads[k]) return false;
        k++;
      }
    }
    return k === ix.links.length;
  }

  // Each link's best score for one query word: field strength (2 title,
  // 1 group, 0 payload) * 4 + quality, 0 when no field matches. Only links
  // whose `within` entry is set are looked at (a shorter word they failed
  // cannot match when longer); a group's title is scored once per group.
  function scoreWord(ix, w, within) {
    const n = ix.links.length;
    const out = new Uint8Array(n);
    const groupQ = new Int8Array(ix.groups.length).fill(-1);
    for (let k = 0; k < n; k++) {
      if (within && !within[k]) continue;
      let q = wordQuality(w, ix.title[k]);
      if (q) { out[k] = 8 + q; continue; }
      const gi = ix.groupAt[k];
      q = groupQ[gi];
      if (q < 0) q = groupQ[gi] = wordQuality(w, ix.groupFields[gi]);
      if (q) { out[k] = 4 + q; continue; }
      q = wordQuality(w, ix.payload[k]);
      if (q) out[k] = q;
    }
    return out;
  }

  function wordScores(ix, t) {
    let s = ix.scores.get(t);
    if (s) return s;
    let within = null;
    for (const [p, ps] of ix.scores) if (t.startsWith(p) && (!within || p.length > within.len)) within = { len: p.length, ps };
    s = scoreWord(ix, queryWord(t), within && within.ps);
    ix.scores.set(t, s);
    return s;
  }

  // The matches of `query`: a link matches when every word matches some
  // field. Ranked by the strongest field any word hit, then the sum of the
  // words' scores, then launch score, then board order. The best is found
  // at once; the full order is sorted only when somebody walks it.
  function rankIndex(ix, query, launchScore) {
    const typed = queryWords(query);
    if (!typed.length) return null;
    const words = [...new Set(typed)];
    const times = words.map((t) => typed.filter((u) => u === t).length);   // a word typed twice counts twice
    const lists = words.map((t) => wordScores(ix, t));
    // the scores of this query's words are kept for the next keystroke, no others
    for (const t of [...ix.scores.keys()]) if (!words.includes(t)) ix.scores.delete(t);
    const n = ix.links.length;
    const hits = new Int32Array(n), top = new Uint8Array(n), sum = new Uint16Array(n);
    let count = 0;
    for (let k = 0; k < n; k++) {
      let s = 0, best = 0, j = 0;
      for (; j < lists.length; j++) {
        const v = lists[j][k];
        if (!v) break;
        s += v * times[j];
        if (v > best) best = v;
      }
      if (j < lists.length) continue;
      hits[count] = k;
      top[count] = (best - 1) >> 2;
      sum[count] = s;
      count++;
    }
    return rankedResult(ix, hits.subarray(0, count), top.subarray(0, count), sum.subarray(0, count), launchScore);
  }

  function rankedResult(ix, hits, top, sum, launchScore) {
    const count = hits.length;
    const launchOf = (i) => launchScore(ix.links[hits[i]].id);
    // negative when hit i ranks before hit j
    const compare = (i, j) => top[j] - top[i] || sum[j] - sum[i] || launchOf(j) - launchOf(i) || hits[i] - hits[j];
    let best = -1;
    for (let i = 0; i < count; i++) if (best < 0 || compare(i, best) < 0) best = i;
    let order = null;
    const sorted = () => order || (order = Array.from(hits.keys()).sort(compare));
    // top and sum let applications be ranked in among the links (search-apps.js)
    const entry = (i) => ({ link: ix.links[hits[i]], group: ix.groups[ix.groupAt[hits[i]]], top: top[i], sum: sum[i], order: hits[i] });
    return {
      index: ix,
      count,
      hits,            // flat indices of the matches, board order
      at: (rank) => (rank === 0 ? entry(best) : entry(sorted()[rank])),
      rankOf: (link) => {
        if (count && ix.links[hits[best]] === link) return 0;
        return sorted().findIndex((i) => ix.links[hits[i]] === link);
      },
    };
  }

  // Matching links best first, as { link, group } records.
  function rankLinks(query, lib, launchScore) {
    const r = rankIndex(searchIndex(lib, null), query, launchScore);
    return r ? Array.from({ length: r.count }, (_, i) => r.at(i)) : [];
  }
