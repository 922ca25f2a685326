  // ---------- find ----------
  // The find box ranks links and walks them from the keyboard while the
  // focus stays in the box. Everything here is looks only: nothing posted,
  // nothing saved, and an empty box leaves the board as it was.
  const filter = document.getElementById('filter');
  const findStatus = document.getElementById('find-status');
  // The status text changes in place: replacing its text node between two
  // keystrokes ends the field's undo step, and Ctrl+Z then takes back one letter.
  const statusText = findStatus.appendChild(document.createTextNode(''));
  const launchScores = new Map();
  let results = [];            // ranked hits of the current query
  let selected = -1;
  let findTimer = 0;
  let selectionFrame = 0;
  let fading = false;
  // What the board shows now, changed by difference on each run: with
  // thousands of rows, touching only the ones whose state changed keeps a
  // keystroke from restyling the whole board.
  let hitLinks = new Set();    // link records among the results
  let hitGroups = new Set();   // group records holding a result
  let openGroups = new Set();  // collapsed group records opened for this query
  let selectedRow = null;

  const launchScore = (id) => launchScores.get(id) || 0;

  // Rows and groups built or rebuilt while a query stands take its marks.
  function markFoundRow(l, row) {
    if (hitLinks.has(l)) row.classList.add('find-hit');
  }
  function markFoundGroup(g, el) {
    if (hitGroups.has(g)) el.classList.add('find-has-hit');
    if (openGroups.has(g)) el.classList.add('find-open');
  }

  // Adds `cls` to the elements of what is in `next` and not in `prev`, and
  // takes it off what left.
  function swapMarks(prev, next, elOf, cls) {
    for (const x of prev) if (!next.has(x)) { const el = elOf(x); if (el) el.classList.remove(cls); }
    for (const x of next) if (!prev.has(x)) { const el = elOf(x); if (el) el.classList.add(cls); }
  }

  function showSelection(scroll) {
    const hit = results[selected];
    const row = hit ? linkEl.get(hit.link) : null;   // built on demand
    if (row !== selectedRow) {
      if (selectedRow) {
        selectedRow.classList.remove('find-selected');
        selectedRow.firstElementChild.removeAttribute('id');
        selectedRow.firstElementChild.removeAttribute('aria-selected');
      }
      selectedRow = row;
      if (row) {
        row.classList.add('find-selected');
        row.firstElementChild.id = 'find-selected';
        row.firstElementChild.setAttribute('aria-selected', 'true');
      }
    }
    if (!row) { filter.removeAttribute('aria-activedescendant'); return; }
    filter.setAttribute('aria-activedescendant', 'find-selected');
    if (scroll && !selectionFrame) selectionFrame = requestAnimationFrame(scrollToSelection);
  }

  // Once per frame, after that frame's style: reading a rect straight after
  // the marks changed would lay out the whole board synchronously.
  function scrollToSelection() {
    selectionFrame = 0;
    const row = selectedRow;
    if (!row || !row.isConnected) return;
    const r = row.getBoundingClientRect();
    if (!r.width && !r.height) return;
    const body = row.closest('.group-body');
    for (const box of [scroller, body]) {
      if (!box) continue;
      const b = box.getBoundingClientRect();
      if (r.top < b.top || r.bottom > b.bottom || r.left < b.left || r.right > b.right) {
        row.scrollIntoView({ block: 'nearest', inline: 'nearest' });
        return;
      }
    }
  }

  const groupElOf = (g) => groupEl.get(g);
  function applyMarks(nextLinks, nextGroups, nextOpen) {
    swapMarks(hitLinks, nextLinks, builtRow, 'find-hit');   // rows not built yet take it when built
    swapMarks(hitGroups, nextGroups, groupElOf, 'find-has-hit');
    swapMarks(openGroups, nextOpen, groupElOf, 'find-open');
    hitLinks = nextLinks;
    hitGroups = nextGroups;
    openGroups = nextOpen;
  }

  function runFind(keepSelection) {
    clearTimeout(findTimer);
    findTimer = 0;
    const q = filter.value;
    const keep = keepSelection && results[selected] ? results[selected].link : null;
    results = rankLinks(q, groups, launchScore);
    const active = queryWords(q).length > 0;
    if (board.classList.contains('finding') !== active) board.classList.toggle('finding', active);
    fading = active;
    if (!active) {
      selected = -1;
      applyMarks(new Set(), new Set(), new Set());
      showSelection(false);
      statusText.data = '';
      findStatus.hidden = true;
      return;
    }
    const nextLinks = new Set(), nextGroups = new Set(), nextOpen = new Set();
    for (const hit of results) {
      nextLinks.add(hit.link);
      nextGroups.add(hit.group);
      if (hit.group.collapsed) nextOpen.add(hit.group);
    }
    applyMarks(nextLinks, nextGroups, nextOpen);
    const at = keep ? results.findIndex((h) => h.link === keep) : -1;
    selected = results.length ? Math.max(at, 0) : -1;
    const n = results.length;
    statusText.data = n === 0 ? 'No links match' : n === 1 ? '1 link matches' : n + ' links match';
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
