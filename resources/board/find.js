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
  let index = null;            // the library folded for search, kept across keystrokes
  let found = null;            // ranked matches of the current query, or null
  let selected = -1;
  let selectionFrame = 0;
  let fading = false;
  // What the board shows now, changed by difference on each run: with
  // thousands of links, touching only the built rows and groups whose state
  // changed keeps a keystroke from restyling the whole board.
  let hitFlags = null;         // per link of `index`: 1 when among the matches
  let groupFlags = null;       // per group of `index`: 1 holds a match, 2 opened for it
  let selectedRow = null;

  const launchScore = (id) => launchScores.get(id) || 0;
  const isHit = (l) => {
    const k = hitFlags ? index.pos.get(l) : undefined;
    return k !== undefined && hitFlags[k] === 1;
  };
  const groupFlag = (g) => {
    const gi = groupFlags ? index.groupPos.get(g) : undefined;
    return gi === undefined ? 0 : groupFlags[gi];
  };

  // Rows and groups built or rebuilt while a query stands take its marks.
  function markFoundRow(l, row) {
    row._found = isHit(l);
    if (row._found) row.classList.add('find-hit');
  }
  function markFoundGroup(g, el) {
    const f = groupFlag(g);
    el._found = f;
    if (f) el.classList.add('find-has-hit');
    if (f === 2) el.classList.add('find-open');
  }

  function showSelection(scroll) {
    const hit = found && selected >= 0 ? found.at(selected) : null;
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

  // Marks the built rows and the groups as `found` says; rows not built yet
  // take their mark when built.
  function applyMarks() {
    hitFlags = found ? new Uint8Array(index.links.length) : null;
    groupFlags = found ? new Uint8Array(index.groups.length) : null;
    if (found) {
      for (const k of found.hits) {
        hitFlags[k] = 1;
        const gi = index.groupAt[k];
        if (!groupFlags[gi]) groupFlags[gi] = index.groups[gi].collapsed ? 2 : 1;
      }
    }
    for (const [l, row] of linkEl) {
      const hit = isHit(l);
      if (row._found !== hit) { row._found = hit; row.classList.toggle('find-hit', hit); }
    }
    for (const [g, el] of groupEl) {
      const f = groupFlag(g);
      if ((el._found || 0) === f) continue;
      el._found = f;
      el.classList.toggle('find-has-hit', f > 0);
      el.classList.toggle('find-open', f === 2);
    }
  }

  function runFind(keepSelection) {
    const q = filter.value;
    const keep = keepSelection && found && selected >= 0 ? found.at(selected).link : null;
    index = searchIndex(groups, index);
    found = rankIndex(index, q, launchScore);
    const active = found !== null;
    if (board.classList.contains('finding') !== active) board.classList.toggle('finding', active);
    fading = active;
    applyMarks();
    if (!active) {
      selected = -1;
      showSelection(false);
      statusText.data = '';
      findStatus.hidden = true;
      return;
    }
    const at = keep ? found.rankOf(keep) : -1;
    selected = found.count ? Math.max(at, 0) : -1;
    const n = found.count;
    statusText.data = n === 0 ? 'No links match' : n === 1 ? '1 link matches' : n + ' links match';
    findStatus.hidden = false;
    showSelection(true);
  }

  function moveSelection(step) {
    if (!found || !found.count) return;
    selected = (selected + step + found.count) % found.count;
    showSelection(true);
  }

  // Ranked on each keystroke: the scores of the words already typed are
  // kept, so a keystroke costs about one word scored over the links.
  filter.addEventListener('input', () => runFind(false));
  filter.addEventListener('keydown', (e) => {
    if (e.isComposing) return;
    const hasQuery = filter.value.trim() !== '';
    if (e.key === 'Enter') {
      // ranked afresh: a link may have moved or gone since the last keystroke
      if (fading) runFind(true);
      e.preventDefault();
      const hit = found && selected >= 0 ? found.at(selected) : null;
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
  // Typing goes to the find box from the start; the program moves the focus
  // elsewhere once the page is up when it knows better.
  filter.focus();
  window.focusFind = focusFind;
  window.setLaunchScores = setLaunchScores;
