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

  // A field folded once: its words, their initials and the bare letters.
  function searchField(s) {
    const folded = fold(s);
    const words = splitWords(folded);
    return { words, initials: words.map((w) => w[0]).join(''), letters: words.join('') };
  }

  // How well one query word matches a field: 4 exact word, 3 word prefix,
  // 2 initials, 1 letters in order, 0 not at all.
  function wordQuality(t, f) {
    let best = 0;
    for (const w of f.words) {
      if (w === t) return 4;
      if (best < 3 && w.startsWith(t)) best = 3;
    }
    if (best) return best;
    if (t.length > 1 && f.initials.includes(t)) return 2;
    let i = 0;
    for (let k = 0; k < f.letters.length && i < t.length; k++) if (f.letters[k] === t[i]) i++;
    return i === t.length ? 1 : 0;
  }

  const queryWords = (q) => splitWords(fold(q));

  // Fields of one link, strongest first. The fold is kept per record and
  // redone only when the text changed.
  const searchCache = new WeakMap();
  function searchFields(l, g) {
    let c = searchCache.get(l);
    if (!c || c.title !== l.title || c.payload !== l.payload || c.group !== g.title) {
      c = { title: l.title, payload: l.payload, group: g.title,
        fields: [searchField(l.title), searchField(g.title), searchField(l.payload)] };
      searchCache.set(l, c);
    }
    return c.fields;
  }

  // Null when a query word matches no field. Otherwise the strongest field
  // any word hit (2 title, 1 group, 0 payload) and the sum over words of
  // field * 4 + quality, each word taking its best field.
  function matchLink(words, l, g) {
    const fields = searchFields(l, g);
    let top = -1, sum = 0;
    for (const t of words) {
      let best = 0;
      for (let fi = 0; fi < 3; fi++) {
        const q = wordQuality(t, fields[fi]);
        if (q) { best = Math.max(best, (2 - fi) * 4 + q); top = Math.max(top, 2 - fi); }
      }
      if (!best) return null;
      sum += best;
    }
    return { top, sum };
  }

  // Matching links best first; launch scores, then board order, break ties.
  function rankLinks(query, lib, launchScore) {
    const words = queryWords(query);
    if (!words.length) return [];
    const hits = [];
    let order = 0;
    for (const g of lib) {
      for (const l of g.links) {
        const m = matchLink(words, l, g);
        if (m) hits.push({ link: l, group: g, top: m.top, sum: m.sum, launch: launchScore(l.id), order });
        order++;
      }
    }
    hits.sort((a, b) => b.top - a.top || b.sum - a.sum || b.launch - a.launch || a.order - b.order);
    return hits;
  }
