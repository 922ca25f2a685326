  // ---------- find ----------
  // The find box ranks links and walks them from the keyboard while the
  // focus stays in the box. Everything here is looks only: nothing posted,
  // nothing saved, and an empty box leaves the board as it was.
  const filter = document.getElementById('filter');
  const findStatus = document.getElementById('find-status');
  const launchScores = new Map();
  let results = [];            // ranked hits of the current query
  let selected = -1;
  let findTimer = 0;
  let opened = [];             // collapsed group elements opened for this query
  let marked = [];             // rows carrying find classes
  let fading = false;

  const launchScore = (id) => launchScores.get(id) || 0;

  function clearMarks() {
    for (const row of marked) {
      row.classList.remove('find-hit', 'find-selected');
      const main = row.firstElementChild;
      main.removeAttribute('id');
      main.removeAttribute('aria-selected');
    }
    marked = [];
    for (const el of opened) el.classList.remove('find-open');
    opened = [];
  }

  function showSelection(scroll) {
    for (const row of marked) {
      row.classList.remove('find-selected');
      row.firstElementChild.removeAttribute('id');
      row.firstElementChild.removeAttribute('aria-selected');
    }
    const hit = results[selected];
    const row = hit && linkEl.get(hit.link);
    if (!row) { filter.removeAttribute('aria-activedescendant'); return; }
    row.classList.add('find-selected');
    const main = row.firstElementChild;
    main.id = 'find-selected';
    main.setAttribute('aria-selected', 'true');
    filter.setAttribute('aria-activedescendant', main.id);
    if (scroll) row.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }

  function runFind(keepSelection) {
    clearTimeout(findTimer);
    findTimer = 0;
    const q = filter.value;
    const keep = keepSelection && results[selected] ? results[selected].link : null;
    clearMarks();
    results = rankLinks(q, groups, launchScore);
    const active = queryWords(q).length > 0;
    board.classList.toggle('finding', active);
    fading = active;
    if (!active) {
      selected = -1;
      filter.removeAttribute('aria-activedescendant');
      findStatus.textContent = '';
      findStatus.hidden = true;
      return;
    }
    for (const hit of results) {
      const row = linkEl.get(hit.link);
      if (!row) continue;
      row.classList.add('find-hit');
      marked.push(row);
      const el = groupEl.get(hit.group);
      if (el && hit.group.collapsed && !el.classList.contains('find-open')) {
        el.classList.add('find-open');
        opened.push(el);
      }
    }
    const at = keep ? results.findIndex((h) => h.link === keep) : -1;
    selected = results.length ? Math.max(at, 0) : -1;
    const n = results.length;
    findStatus.textContent = n === 0 ? 'No links match' : n === 1 ? '1 link matches' : n + ' links match';
    findStatus.hidden = false;
    showSelection(true);
  }

  function flushFind() { if (findTimer) runFind(false); }

  function moveSelection(step) {
    flushFind();
    if (!results.length) return;
    selected = (selected + step + results.length) % results.length;
    showSelection(true);
  }

  filter.addEventListener('input', () => { clearTimeout(findTimer); findTimer = setTimeout(() => runFind(false), 60); });
  filter.addEventListener('keydown', (e) => {
    if (e.isComposing) return;
    const hasQuery = filter.value.trim() !== '';
    if (e.key === 'Enter') {
      // ranked afresh: a link may have moved or gone since the last keystroke
      if (findTimer) runFind(false); else if (fading) runFind(true);
      e.preventDefault();
      const hit = results[selected];
      if (!hit) return;
      if (e.shiftKey || e.ctrlKey) post({ action: 'editLink', linkId: hit.link.id, groupId: hit.group.id });
      else post({ action: 'click', linkId: hit.link.id });
    } else if (e.key === 'Escape') {
      if (gesture) return; // the drag's own Escape cancels it
      e.preventDefault();
      if (filter.value) { filter.value = ''; runFind(false); } else post({ action: 'hideWindow' });
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      if (!hasQuery) return;
      e.preventDefault();
      moveSelection(e.key === 'ArrowUp' ? -1 : 1);
    } else if (e.key === 'Tab' && hasQuery && !e.ctrlKey && !e.altKey && !e.metaKey) {
      e.preventDefault();
      moveSelection(e.shiftKey ? -1 : 1);
    }
  });

  document.addEventListener('keydown', (e) => {
    if (e.isComposing) return;
    if (e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey && (e.key === 'q' || e.key === 'Q' || (!/^[a-z]$/i.test(e.key) && e.code === 'KeyQ'))) {
      e.preventDefault();
      post({ action: 'quit' });
      return;
    }
    const typing = e.target.closest && e.target.closest('input, textarea');
    if (!typing && ((e.key === '/' && !e.ctrlKey && !e.metaKey) || (e.key === 'f' && (e.ctrlKey || e.metaKey)))) {
      focusFind();
      e.preventDefault();
    }
  });

  function focusFind() {
    filter.focus();
    filter.select();
  }

  // Higher means launched more often or more lately; the app sends the
  // whole table after load and after each run.
  function setLaunchScores(table) {
    launchScores.clear();
    if (table && typeof table === 'object') {
      for (const [id, v] of Object.entries(table)) if (typeof v === 'number' && Number.isFinite(v)) launchScores.set(id, v);
    }
    if (fading) runFind(true);
  }
  window.focusFind = focusFind;
  window.setLaunchScores = setLaunchScores;
