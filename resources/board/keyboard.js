  // ---------- keyboard ----------
  // The letter of a shortcut as printed, or where it sits when the layout has
  // no Latin letters.
  function letterOf(e) {
    if (/^[a-z]$/i.test(e.key)) return e.key.toLowerCase();
    const m = /^Key([A-Z])$/.exec(e.code || '');
    return m ? m[1].toLowerCase() : '';
  }
  const plain = (e) => !e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey;
  const ctrlOnly = (e) => e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey;

  function linkKeys(e, t) {
    const g = groupOf(t), l = linkOf(t), row = t.closest('.link');
    if (!g || !l) return false;
    if (e.altKey && !e.ctrlKey && !e.metaKey && (e.key === 'ArrowUp' || e.key === 'ArrowDown')) {
      const i = g.links.indexOf(l);
      const j = i + (e.key === 'ArrowUp' ? -1 : 1);
      if (j < 0 || j >= g.links.length) return true;
      sendReorder(g, l, j);
      focusLink(l);
      announce(l.title + ' moved to position ' + (j + 1) + ' of ' + g.links.length);
      return true;
    }
    if (e.altKey && !e.ctrlKey && !e.metaKey && !e.shiftKey && (e.key === 'ArrowLeft' || e.key === 'ArrowRight')) {
      moveToNearestGroup(row, g, l, e.key);
      return true;
    }
    if (plain(e) && (e.key in ARROWS || e.key === 'Home' || e.key === 'End')) {
      moveFromRow(row, g, l, e.key);
      return true;
    }
    if ((plain(e) && e.key === 'F2') || (ctrlOnly(e) && letterOf(e) === 'e')) {
      post({ action: 'editLink', linkId: l.id, groupId: g.id });
      return true;
    }
    if (plain(e) && e.key === 'Delete') {
      deleteFromKeyboard(g, l);
      return true;
    }
    return false;
  }

  function headerKeys(e, t) {
    const g = groupOf(t), el = g && groupEl.get(g);
    if (!el) return false;
    if (plain(e) && (e.key in ARROWS || e.key === 'Home' || e.key === 'End')) return moveInHeader(el, t, e.key);
    if ((plain(e) && e.key === 'F2') || (ctrlOnly(e) && letterOf(e) === 'e')) {
      post({ action: 'editGroup', groupId: g.id });
      return true;
    }
    return false;
  }

  function resizeKeys(e, t) {
    if (plain(e) && e.key === 'Escape') {
      groupEl.get(groupOf(t)).querySelector('.collapse-btn').focus();
      return true;
    }
    if (!e.key.startsWith('Arrow')) return false;
    const g = groupOf(t), el = groupEl.get(g);
    const step = e.shiftKey ? 50 : 10;
    let w = el.offsetWidth, h = el.offsetHeight;
    if (e.key === 'ArrowLeft') w -= step;
    if (e.key === 'ArrowRight') w += step;
    if (e.key === 'ArrowUp') h -= step;
    if (e.key === 'ArrowDown') h += step;
    sendResizeGroup(g, Math.max(MIN_W, w), Math.max(MIN_H, h));
    t.focus();
    return true;
  }

  board.addEventListener('keydown', (e) => {
    if (e.defaultPrevented || e.isComposing || gesture || pending) return;
    const t = e.target;
    let done = false;
    if (t.classList.contains('link-main')) done = linkKeys(e, t);
    else if (t.classList.contains('resize-handle')) done = resizeKeys(e, t);
    else if (t.parentElement && t.parentElement.classList.contains('group-header')) done = headerKeys(e, t);
    if (done) e.preventDefault();
  });

  // Ctrl+N from anywhere: a new link in the group of the focused element,
  // else of the group under the pointer, else of the only group; with
  // several, the user picks one from a menu.
  let pointerGroup = null;
  board.addEventListener('pointerover', (e) => { pointerGroup = groupOf(e.target); });
  document.documentElement.addEventListener('pointerleave', () => { pointerGroup = null; });
  function addLinkSomewhere(from) {
    const under = pointerGroup && groups.includes(pointerGroup) ? pointerGroup : null;
    const g = groupOf(from) || under || (groups.length === 1 ? groups[0] : null);
    if (g) { post({ action: 'addLink', groupId: g.id }); return; }
    if (!groups.length) { post({ action: 'addGroup' }); return; }
    const r = scroller.getBoundingClientRect();
    const returnTo = from && from !== document.body && from.focus ? from : null;
    openMenu([{ heading: 'Add a link to' },
      ...groups.map((h) => ({ label: h.title || 'Untitled group', run: () => post({ action: 'addLink', groupId: h.id }) }))],
    r.left + 12, r.top + 8, returnTo);
  }
  document.addEventListener('keydown', (e) => {
    if (e.defaultPrevented || e.isComposing || !ctrlOnly(e) || letterOf(e) !== 'n') return;
    e.preventDefault();
    if (!menu.hidden || gesture || pending) return;
    addLinkSomewhere(e.target);
  });

  // A new group from anywhere but a field, where Ctrl+Shift+N stays the field's.
  document.addEventListener('keydown', (e) => {
    if (e.defaultPrevented || e.isComposing || !e.ctrlKey || !e.shiftKey || e.altKey || e.metaKey) return;
    if (letterOf(e) !== 'n') return;
    const t = e.target;
    if ((t.closest && t.closest('input, textarea, select')) || t.isContentEditable) return;
    e.preventDefault();
    if (!menu.hidden || gesture || pending) return;
    post({ action: 'addGroup' });
  });
