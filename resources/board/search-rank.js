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
  const titleFolds = new WeakMap(), payloadFolds = new WeakMap(), aboutFolds = new WeakMap();
  function folded(cache, record, text) {
    let c = cache.get(record);
    if (!c || c.text !== text) cache.set(record, (c = { text, field: searchField(text) }));
    return c.field;
  }

  // The library's links in board order, then the installed applications, with
  // their folded fields, in flat arrays a keystroke can walk quickly. An
  // application is scored as a link in a group of its own: its name as the
  // title, its generic name and keywords as the group's title, its command
  // as the payload. Made again only when a list, a title or an address
  // changed, or the applications did; each query word's scores are kept
  // while the index stands, so the next keystroke scores only what is new.
  function searchIndex(lib, old, apps = []) {
    if (old && indexFits(old, lib, apps)) return old;
    const ix = { lib, apps, linkCount: 0, groups: [], groupTitles: [], groupFields: [], links: [], titles: [], payloads: [],
      keys: [], groupAt: [], title: [], payload: [], pos: new Map(), scores: new Map() };
    const add = (record, key, gi, titleText, payloadText) => {
      ix.pos.set(record, ix.links.length);
      ix.links.push(record);
      ix.keys.push(key);
      ix.titles.push(titleText);
      ix.payloads.push(payloadText);
      ix.groupAt.push(gi);
      ix.title.push(folded(titleFolds, record, titleText));
      ix.payload.push(folded(payloadFolds, record, payloadText));
    };
    lib.forEach((g, gi) => {
      ix.groups.push(g);
      ix.groupTitles.push(g.title);
      ix.groupFields.push(folded(titleFolds, g, g.title));
      for (const l of g.links) add(l, l.id, gi, l.title, l.payload);
    });
    ix.linkCount = ix.links.length;
    for (const a of apps) {
      const gi = ix.groups.length;
      ix.groups.push(null);
      ix.groupTitles.push(null);
      ix.groupFields.push(folded(aboutFolds, a, appAbout(a)));
      add(a, 'app:' + a.id, gi, a.name, a.exec);
    }
    return ix;
  }
  // what an application is about beside its name
  const appAbout = (a) => [a.generic, ...a.keywords].join(' ');
  function indexFits(ix, lib, apps) {
    if (ix.lib !== lib || ix.apps !== apps || ix.groups.length - apps.length !== lib.length) return false;
    let k = 0;
    for (let gi = 0; gi < lib.length; gi++) {
      const g = lib[gi];
      if (g !== ix.groups[gi] || g.title !== ix.groupTitles[gi]) return false;
      for (const l of g.links) {
        if (ix.links[k] !== l || l.title !== ix.titles[k] || l.payload !== ix.payloads[k]) return false;
        k++;
      }
    }
    return k === ix.linkCount;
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

  // The best `first` are picked at once (a keystroke shows no more); the
  // full order is sorted only when somebody walks past them.
  const FIRST = 12;
  function rankedResult(ix, hits, top, sum, launchScore) {
    const count = hits.length;
    // looked up once per match: ties on quality are common, and a first
    // letter matches nearly everything
    const launch = new Float64Array(count);
    for (let i = 0; i < count; i++) launch[i] = launchScore(ix.keys[hits[i]]);
    // negative when hit i ranks before hit j
    const compare = (i, j) => top[j] - top[i] || sum[j] - sum[i] || launch[j] - launch[i] || hits[i] - hits[j];
    const first = [];
    for (let i = 0; i < count; i++) {
      if (first.length === FIRST && compare(i, first[FIRST - 1]) >= 0) continue;
      let at = first.length === FIRST ? FIRST - 1 : first.length;
      while (at > 0 && compare(i, first[at - 1]) < 0) { first[at] = first[at - 1]; at--; }
      first[at] = i;
    }
    let order = null;
    const sorted = () => order || (order = Array.from(hits.keys()).sort(compare));
    const rankAt = (rank) => (rank < first.length ? first[rank] : sorted()[rank]);
    // a link as { link, group }, an application as { app }
    const entry = (i) => {
      const k = hits[i];
      return k < ix.linkCount ? { link: ix.links[k], group: ix.groups[ix.groupAt[k]] } : { app: ix.links[k] };
    };
    return {
      index: ix,
      count,
      hits,            // flat indices of the matches, board order then applications
      at: (rank) => entry(rankAt(rank)),
      // the rank of a link or application record, -1 when it is not among the matches
      rankOf: (record) => {
        const k = ix.pos.get(record);
        if (k === undefined) return -1;
        const f = first.findIndex((i) => hits[i] === k);
        return f >= 0 ? f : sorted().findIndex((i) => hits[i] === k);
      },
    };
  }

  // Matching links best first, as { link, group } records.
  function rankLinks(query, lib, launchScore) {
    const r = rankIndex(searchIndex(lib, null), query, launchScore);
    return r ? Array.from({ length: r.count }, (_, i) => r.at(i)) : [];
  }
