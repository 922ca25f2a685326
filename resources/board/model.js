  // ---------- helpers for events ----------
  const live = document.getElementById('live');
  const announce = (text) => { live.textContent = text; };
  const groupOf = (node) => { const el = node && node.closest && node.closest('.group'); return el ? el._group : null; };
  const linkOf = (node) => { const el = node && node.closest && node.closest('.link'); return el ? el._link : null; };

  // ---------- model changes the app does not re-render ----------
  // These mirror the app's own rules (first match by id, append on move,
  // index capped at the end) so the page shows what was saved.
  function applyMoveLink(linkId, fromId, toId) {
    const from = findGroup(fromId), to = findGroup(toId);
    if (!from || !to) return false;
    const i = from.links.findIndex((l) => l.id === linkId);
    if (i < 0) return false;
    const [l] = from.links.splice(i, 1);
    to.links.push(l);
    renderLinks(from);
    if (to !== from) renderLinks(to);
    return true;
  }
  function applyReorder(groupId, linkId, newIndex) {
    const g = findGroup(groupId);
    if (!g) return false;
    const i = g.links.findIndex((l) => l.id === linkId);
    if (i < 0) return false;
    const [l] = g.links.splice(i, 1);
    g.links.splice(Math.min(Math.max(newIndex, 0), g.links.length), 0, l);
    renderLinks(g);
    return true;
  }
  function applyDeleteLink(groupId, linkId) {
    const g = findGroup(groupId);
    if (!g) return;
    for (const l of g.links) if (l.id === linkId) { const r = linkEl.get(l); if (r) r.remove(); linkEl.delete(l); }
    g.links = g.links.filter((l) => l.id !== linkId);
    renderLinks(g);
    updateStats();
  }
  function applyMoveGroup(groupId, x, y) {
    const g = findGroup(groupId);
    if (!g) return;
    g.x = x; g.y = y;
    placeGroup(g, groupEl.get(g));
    sizeBoard();
  }
  function applyResizeGroup(groupId, w, h) {
    const g = findGroup(groupId);
    if (!g) return;
    g.w = w; g.h = h;
    placeGroup(g, groupEl.get(g));
    sizeBoard();
  }

  function sendMoveGroup(g, x, y) {
    x = Math.round(x); y = Math.round(y);
    post({ action: 'moveGroup', groupId: g.id, x, y });
    applyMoveGroup(g.id, x, y);
  }
  function sendResizeGroup(g, w, h) {
    w = Math.round(w); h = Math.round(h);
    post({ action: 'resizeGroup', groupId: g.id, w, h });
    applyResizeGroup(g.id, w, h);
  }
  function sendReorder(g, l, newIndex) {
    newIndex = Math.max(0, Math.round(newIndex));
    post({ action: 'reorderLink', groupId: g.id, linkId: l.id, newIndex });
    applyReorder(g.id, l.id, newIndex);
  }
  function sendMoveLink(l, from, to) {
    post({ action: 'moveLink', linkId: l.id, fromGroupId: from.id, toGroupId: to.id });
    return applyMoveLink(l.id, from.id, to.id);
  }
  function focusLink(l) {
    const r = linkEl.get(l);
    if (r && r.isConnected) r.firstElementChild.focus({ preventScroll: false });
  }
