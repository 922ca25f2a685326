  // ---------- installed applications in the ranking ----------
  // An application is matched as a link would be whose title is its name,
  // whose group is its generic name and keywords, and whose payload is its
  // executable; its launch score is the one under "app:" and its id. The
  // command line ranks the same way (src/search/search_rank.cpp).
  const appFolds = new WeakMap();
  function appFields(app) {
    let f = appFolds.get(app);
    if (!f) {
      f = { name: searchField(app.name), generic: searchField(app.generic),
        keywords: searchField((app.keywords || []).join(' ')), exec: searchField(app.exec) };
      appFolds.set(app, f);
    }
    return f;
  }

  // One query word's score for an application: field strength * 4 + quality,
  // 0 when no field matches.
  function appWordScore(f, w) {
    let q = wordQuality(w, f.name);
    if (q) return 8 + q;
    q = Math.max(wordQuality(w, f.generic), wordQuality(w, f.keywords));
    if (q) return 4 + q;
    return wordQuality(w, f.exec);
  }

  // The applications every word of `query` matches, in list order, with
  // the strongest field hit (`top`) and the words' scores summed (`sum`).
  function matchApps(query, apps) {
    const words = queryWords(query).map(queryWord);
    const out = [];
    if (!words.length) return out;
    apps.forEach((app, index) => {
      const f = appFields(app);
      let sum = 0, best = 0;
      for (const w of words) {
        const v = appWordScore(f, w);
        if (!v) return;
        sum += v;
        if (v > best) best = v;
      }
      out.push({ app, top: (best - 1) >> 2, sum, index });
    });
    return out;
  }

  // Links and applications in one order, best first: strongest field, then
  // summed scores, then launch score, then links in board order before
  // applications in list order. Entries are { link, group } or { app }.
  function rankEntries(query, lib, apps, launchScore) {
    const r = rankIndex(searchIndex(lib, null), query, launchScore);
    const linkCount = r ? r.index.links.length : 0;
    const all = [];
    for (let i = 0; r && i < r.count; i++) {
      const e = r.at(i);
      all.push({ entry: { link: e.link, group: e.group }, top: e.top, sum: e.sum, launch: launchScore(e.link.id), order: e.order });
    }
    for (const m of matchApps(query, apps)) {
      all.push({ entry: { app: m.app }, top: m.top, sum: m.sum, launch: launchScore('app:' + m.app.id), order: linkCount + m.index });
    }
    all.sort((a, b) => b.top - a.top || b.sum - a.sum || b.launch - a.launch || a.order - b.order);
    return all.map((x) => x.entry);
  }
