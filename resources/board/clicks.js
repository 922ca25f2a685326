  // ---------- hover ----------
  // Kept by the page, one row and one group at a time: a program's window
  // shown over the board, or the board hidden, gives the page no leave event,
  // and CSS :hover then holds on where the pointer last was.
  let hoverRow = null, hoverGroup = null;
  function setHover(row, groupNode) {
    if (row !== hoverRow) {
      if (hoverRow) hoverRow.classList.remove('hover');
      hoverRow = row;
      if (row) row.classList.add('hover');
    }
    if (groupNode !== hoverGroup) {
      if (hoverGroup) hoverGroup.classList.remove('hover');
      hoverGroup = groupNode;
      if (groupNode) groupNode.classList.add('hover');
    }
  }
  board.addEventListener('pointerover', (e) => {
    const t = e.target;
    setHover(t.closest ? t.closest('.link') : null, t.closest ? t.closest('.group:not(.shell)') : null);
  });
  const unhover = () => setHover(null, null);
  board.addEventListener('pointerleave', unhover);
  window.addEventListener('blur', unhover);
  document.addEventListener('visibilitychange', () => { if (document.hidden) unhover(); });

  // ---------- clicks ----------
  let suppressClick = false;
  window.addEventListener('click', (e) => {
    // the click that ends a drag must not also run the link
    if (suppressClick) { suppressClick = false; e.stopPropagation(); e.preventDefault(); }
  }, true);

  let armed = null, armTimer = 0;
  function disarm() {
    if (armed) { armed.classList.remove('armed'); armed.setAttribute('aria-label', 'Delete link'); }
    armed = null;
    clearTimeout(armTimer);
  }

  board.addEventListener('click', (e) => {
    const t = e.target;
    const btn = t.closest('button');
    if (!btn) return;
    const g = groupOf(btn);
    if (!g) return;
    if (btn.classList.contains('link-del')) {
      const l = linkOf(btn);
      if (armed === btn) { disarm(); deleteLink(g, l); return; }
      // two steps: a stray click should not lose a link
      disarm();
      armed = btn;
      btn.classList.add('armed');
      btn.setAttribute('aria-label', 'Confirm delete link');
      armTimer = setTimeout(disarm, 3000);
      return;
    }
    disarm();
    if (btn.classList.contains('link-main')) post({ action: 'click', linkId: linkOf(btn).id });
    else if (btn.classList.contains('link-edit')) post({ action: 'editLink', linkId: linkOf(btn).id, groupId: g.id });
    else if (btn.classList.contains('collapse-btn')) post({ action: 'toggleCollapse', groupId: g.id });
    else if (btn.classList.contains('add-btn') || btn.classList.contains('empty-add')) post({ action: 'addLink', groupId: g.id });
    else if (btn.classList.contains('more-btn')) {
      const r = btn.getBoundingClientRect();
      groupMenu(g, r.right - 180, r.bottom + 4, btn);
    }
  });
  board.addEventListener('focusout', (e) => { if (armed && e.target === armed) disarm(); });

  board.addEventListener('dblclick', (e) => {
    if (e.target.closest('button') || !e.target.closest('.group-header')) return;
    const g = groupOf(e.target);
    if (g) post({ action: 'toggleCollapse', groupId: g.id });
  });

  board.addEventListener('contextmenu', (e) => {
    const g = groupOf(e.target);
    if (!g) return;
    e.preventDefault();
    const l = linkOf(e.target);
    const x = e.clientX || 0, y = e.clientY || 0;
    const focusTo = e.target.closest('button') || null;
    if (l) linkMenu(g, l, x, y, focusTo);
    else groupMenu(g, x, y, focusTo);
  });

  document.getElementById('add-group').addEventListener('click', () => post({ action: 'addGroup' }));
  document.getElementById('empty-add-group').addEventListener('click', () => post({ action: 'addGroup' }));
  document.getElementById('import').addEventListener('click', () => post({ action: 'importData' }));
  document.getElementById('import-browser').addEventListener('click', () => post({ action: 'importFromBrowser' }));
  document.getElementById('export').addEventListener('click', () => post({ action: 'exportData' }));
  document.getElementById('quit').addEventListener('click', () => post({ action: 'quit' }));
