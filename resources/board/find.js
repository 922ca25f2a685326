  // ---------- find ----------
  // The find box ranks links and applications into the list under it and
  // walks them from the keyboard while the focus stays in the box. A
  // keystroke changes that list and, when the selection moves, one mark on
  // the board (the selected link's row, or its group when collapsed):
  // nothing else of the board is touched, so typing costs the list alone.
  const filter = document.getElementById('filter');
  const findPanel = document.getElementById('find-panel');
  const findStatus = document.getElementById('find-status');
  // The status text changes in place: replacing its text node between two
  // keystrokes ends the field's undo step, and Ctrl+Z then takes back one letter.
  const statusText = findStatus.appendChild(document.createTextNode(''));
  const launchScores = new Map();
  let index = null;            // links and applications folded for search, kept across keystrokes
  let found = null;            // ranked matches of the current query, or null
  let typed = null;            // the query as an address or path the board can take, or null
  let selected = -1;           // rank of the selected result
  let offset = 0;              // rank of the list's first row
  let selectionFrame = 0;
  // the board's one mark: the selected link, and the element showing it
  let markedLink = null, markedInGroup = false, boardMark = null;

  const launchScore = (key) => launchScores.get(key) || 0;

  // The typed row sits after the matches, on the first page whatever their number.
  const pageSize = () => fittingRows();
  const typedRank = () => (typed ? Math.min(found.count, pageSize() - 1) : -1);
  const resultCount = () => (found ? found.count + (typed ? 1 : 0) : 0);
  function resultAt(rank) {
    const t = typedRank();
    if (rank === t) return { typed };
    return found.at(t >= 0 && rank > t ? rank - 1 : rank);
  }
  const rankOfEntry = (e) => {
    if (!e || !found) return -1;
    if (e.typed) return typed && typed.text === e.typed.text ? typedRank() : -1;
    const r = found.rankOf(e.link || e.app);
    const t = typedRank();
    return r >= 0 && t >= 0 && r >= t ? r + 1 : r;
  };

  // An address (a scheme, or a host name with a dot) or a path (from / or ~).
  function typedTarget(q) {
    const t = q.trim();
    if (!t || /[\n\r\t]/.test(t)) return null;
    if (t[0] === '/' || t[0] === '~') return { kind: 'path', text: t };
    if (/^[a-z][a-z0-9+.-]*:\/\/\S+$/i.test(t) || /^([a-z0-9-]+\.)+[a-z]{2,}(:\d+)?([/?#]\S*)?$/i.test(t))
      return { kind: 'address', text: t };
    return null;
  }

  // Rows and groups built while a result is selected take its mark.
  function markFoundRow(l, row) {
    if (l === markedLink && !markedInGroup) { row.classList.add('find-selected'); boardMark = row; }
  }
  function markFoundGroup(g, el) {
    if (markedLink && markedInGroup && g.links.includes(markedLink)) { el.classList.add('find-selected'); boardMark = el; }
  }

  function showOnBoard(e, scroll) {
    const l = e && e.link ? e.link : null;
    const inGroup = !!(l && e.group.collapsed);
    if (l !== markedLink || inGroup !== markedInGroup || (boardMark && !boardMark.isConnected)) {
      if (boardMark) boardMark.classList.remove('find-selected');
      markedLink = l;
      markedInGroup = inGroup;
      boardMark = null;
      // built on demand; the mark is put on by markFoundRow / markFoundGroup if built now
      const el = l ? (inGroup ? fullGroup(e.group) : linkEl.get(l)) : null;
      if (el && el !== boardMark) { el.classList.add('find-selected'); boardMark = el; }
    }
    if (boardMark && scroll && !selectionFrame) selectionFrame = requestAnimationFrame(scrollToSelection);
  }

  // Once per frame, after that frame's style: reading a rect straight after
  // the mark changed would lay the board out synchronously.
  function scrollToSelection() {
    selectionFrame = 0;
    const el = boardMark;
    if (!el || !el.isConnected) return;
    const r = el.getBoundingClientRect();
    if (!r.width && !r.height) return;
    const body = el.classList.contains('link') ? el.closest('.group-body') : null;
    for (const box of [scroller, body]) {
      if (!box) continue;
      const b = box.getBoundingClientRect();
      if (r.top < b.top || r.bottom > b.bottom || r.left < b.left || r.right > b.right) {
        el.scrollIntoView({ block: 'nearest', inline: 'nearest' });
        break;
      }
    }
    clearOfPanel(el);
  }
  // The list lies over the board: a mark under it is moved out from under
  // it, down if the board can scroll that way, else to its left.
  function clearOfPanel(el) {
    if (findPanel.hidden) return;
    const r = el.getBoundingClientRect(), p = findPanel.getBoundingClientRect(), s = scroller.getBoundingClientRect();
    if (r.bottom <= p.top || r.top >= p.bottom || r.right <= p.left || r.left >= p.right) return;
    const down = p.bottom + 8 - r.top;
    if (r.bottom + down <= s.bottom && scroller.scrollTop >= down) { scroller.scrollTop -= down; return; }
    const left = r.right - (p.left - 8);
    if (r.left - left >= s.left && scroller.scrollLeft + left <= scroller.scrollWidth - scroller.clientWidth) {
      scroller.scrollLeft += left;
      return;
    }
    // no room on its left: to the list's right, if the board is scrolled far enough
    const right = p.right + 8 - r.left;
    if (r.right + right <= s.right && scroller.scrollLeft >= right) scroller.scrollLeft -= right;
  }

  function showList(scroll) {
    const n = resultCount();
    if (selected >= n) selected = n - 1;
    const size = pageSize();
    if (selected >= 0 && selected < offset) offset = selected;
    if (selected >= offset + size) offset = selected - size + 1;
    offset = clamp(offset, 0, Math.max(0, n - size));
    const entries = [];
    for (let r = offset; r < Math.min(n, offset + size); r++) entries.push(resultAt(r));
    const id = showResults(entries, selected - offset);
    if (id) filter.setAttribute('aria-activedescendant', id); else filter.removeAttribute('aria-activedescendant');
    showOnBoard(selected >= 0 ? entries[selected - offset] : null, scroll);
  }

  function runFind(keepSelection) {
    const q = filter.value;
    const keep = keepSelection && found && selected >= 0 ? resultAt(selected) : null;
    index = searchIndex(groups, index, applications);
    found = rankIndex(index, q, launchScore);
    typed = found ? typedTarget(q) : null;
    const active = found !== null;
    showPanel();
    if (!active) {
      selected = -1;
      offset = 0;
      hideResults();
      filter.removeAttribute('aria-activedescendant');
      showOnBoard(null, false);
      statusText.data = '';
      return;
    }
    const at = rankOfEntry(keep);
    selected = resultCount() ? Math.max(at, 0) : -1;
    if (at < 0) offset = 0;
    const m = found.count;
    statusText.data = m === 0 ? 'No matches' : m === 1 ? '1 match' : m + ' matches';
    showList(true);
  }

  // The list is the box's: it shows while the box has the focus and a query,
  // and leaves the board free to click when the focus goes elsewhere.
  function showPanel() {
    const open = found !== null && document.activeElement === filter;
    if (findPanel.hidden === open) {
      findPanel.hidden = !open;
      if (open) placePanel();
    }
    if (filter.getAttribute('aria-expanded') !== String(open)) filter.setAttribute('aria-expanded', String(open));
  }
  // Under the box, from its left edge, kept inside the window.
  function placePanel() {
    const box = findPanel.parentElement.getBoundingClientRect();
    const width = findPanel.offsetWidth;
    const left = clamp(box.left, 12, Math.max(12, window.innerWidth - width - 12));
    findPanel.style.left = Math.round(left - box.left) + 'px';
  }
  filter.addEventListener('focus', showPanel);
  filter.addEventListener('blur', showPanel);

  function moveSelection(step, wrap) {
    const n = resultCount();
    if (!n) return;
    selected = wrap ? (selected + step + n) % n : clamp(selected + step, 0, n - 1);
    showList(true);
  }

  // The group a new link goes to: the one focused last on the board, else
  // the one under the pointer, else the only one; with several the user picks.
  let lastFocusGroup = null, underPointer = null;
  board.addEventListener('focusin', (e) => { lastFocusGroup = groupOf(e.target); });
  document.addEventListener('pointerover', (e) => { underPointer = groupOf(e.target); });
  document.documentElement.addEventListener('pointerleave', () => { underPointer = null; });
  function addResult(e) {
    const message = e.app ? { action: 'addApp', appId: e.app.id } : e.typed ? { action: 'addTyped', text: e.typed.text } : null;
    if (!message) return;
    const known = (g) => (g && groups.includes(g) ? g : null);
    const g = known(lastFocusGroup) || known(underPointer) || (groups.length === 1 ? groups[0] : null);
    if (g) { post({ ...message, groupId: g.id }); return; }
    if (!groups.length) { statusText.data = 'Make a group first: the board has none'; return; }
    const r = filter.getBoundingClientRect();
    openMenu([{ heading: 'Add to' },
      ...groups.map((h) => ({ label: h.title || 'Untitled group', run: () => post({ ...message, groupId: h.id }) }))],
    r.left, r.bottom + 4, filter);
  }

  // Enter runs the row; Shift/Ctrl+Enter edit a link; Ctrl+Enter adds an
  // application or a typed address or path to the board.
  function runResult(e, mods) {
    const edit = mods.shiftKey || mods.ctrlKey;
    if (e.link) {
      if (!groups.includes(e.group) || !e.group.links.includes(e.link)) return;   // gone since it was shown
      if (edit) post({ action: 'editLink', linkId: e.link.id, groupId: e.group.id });
      else post({ action: 'click', linkId: e.link.id });
    } else if (e.app) {
      if (!applications.includes(e.app)) return;
      if (mods.ctrlKey) addResult(e);
      else if (!mods.shiftKey) post({ action: 'launchApp', appId: e.app.id });
    } else if (e.typed) {
      addResult(e);
    }
  }

  // Ranked on each keystroke: the scores of the words already typed are
  // kept, so a keystroke costs about one word scored over the links.
  filter.addEventListener('input', () => runFind(false));
  filter.addEventListener('keydown', (e) => {
    if (e.isComposing) return;
    const hasQuery = found !== null;
    const walk = (step, wrap) => { e.preventDefault(); if (hasQuery) moveSelection(step, wrap); };
    if (e.key === 'Enter') {
      e.preventDefault();
      // ranked afresh: a link may have moved or gone since the last keystroke
      if (!hasQuery) return;
      runFind(true);
      if (selected >= 0) runResult(resultAt(selected), e);
    } else if (e.key === 'Escape') {
      if (gesture) return; // the drag's own Escape cancels it
      e.preventDefault();
      if (filter.value) { filter.value = ''; runFind(false); } else post({ action: 'hideWindow' });
    } else if (!hasQuery || e.altKey || e.metaKey) {
      // the box's own keys
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      walk(e.key === 'ArrowUp' ? -1 : 1, true);
    } else if (e.key === 'Tab' && !e.ctrlKey) {
      walk(e.shiftKey ? -1 : 1, true);
    } else if (e.key === 'PageDown' || e.key === 'PageUp') {
      walk((e.key === 'PageUp' ? -1 : 1) * pageSize(), false);
    }
  });

  const inField = (t) => (t.closest && t.closest('input, textarea, select')) || t.isContentEditable;
  document.addEventListener('keydown', (e) => {
    if (e.isComposing) return;
    if (e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey && (e.key === 'q' || e.key === 'Q' || (!/^[a-z]$/i.test(e.key) && e.code === 'KeyQ'))) {
      e.preventDefault();
      post({ action: 'quit' });
      return;
    }
    if (inField(e.target)) return;
    if (e.key === 'f' && (e.ctrlKey || e.metaKey)) {
      focusFind();
      e.preventDefault();
      return;
    }
    // A character typed on the board starts a query: the focus moves before
    // the key is taken, so the character lands in the box.
    if (e.defaultPrevented || e.ctrlKey || e.altKey || e.metaKey || e.key === ' ' || [...e.key].length !== 1) return;
    if (!menu.hidden || gesture || pending) return;
    focusFind();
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
    if (found) runFind(true);
  }
  function applicationsChanged() {
    if (found) runFind(true);
  }
  window.addEventListener('resize', () => { if (found) showList(false); if (!findPanel.hidden) placePanel(); });
  // The index is made once the page is idle and every link list is read,
  // so the first letter typed does not fold the whole library.
  function warmIndex() {
    if (found !== null) return;
    if (unread.length) { setTimeout(warmIndex, 100); return; }
    index = searchIndex(groups, index, applications);
  }
  requestAnimationFrame(() => setTimeout(warmIndex, 100));
  // Typing goes to the find box from the start; the program moves the focus
  // elsewhere once the page is up when it knows better.
  filter.focus();
  // summoned: a new start, so a group focused in an earlier visit no longer counts
  window.focusFind = () => { lastFocusGroup = null; focusFind(); };
  window.setLaunchScores = setLaunchScores;
