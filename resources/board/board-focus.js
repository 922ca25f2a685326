  // ---------- keyboard focus ----------
  // Tab stops on the board: one per group header (its collapse button) and
  // one per link list (the list's current link). Everything else in a group
  // is reached with the arrow keys, so a long board costs two Tabs a group.
  const listStop = new WeakMap();   // group record -> link record holding its list's stop
  const PERP_WEIGHT = 3;            // how much straying off the arrow's line costs
  const ARROWS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };

  // The templates start out of the Tab order; syncListStop puts one link a list back.
  for (const b of linkProto.querySelectorAll('button')) b.tabIndex = -1;
  for (const b of groupProto.querySelectorAll('.group-header button, .resize-handle')) b.tabIndex = -1;
  groupProto.querySelector('.collapse-btn').tabIndex = 0;

  const mainOf = (l) => { const r = linkEl.get(l); return r ? r.firstElementChild : null; };
  // a row as it stands, without building the rows of a list far from the view
  const rowIfBuilt = (l) => Map.prototype.get.call(linkEl, l);

  // After a list is drawn: exactly one of its links is the stop, the one last
  // focused while it is still there, else the first. A list whose rows are not
  // built yet gets its stop when the focus comes near (its header, or a
  // Shift+Tab from the group after it).
  function syncListStop(g, build) {
    const el = groupEl.get(g);
    if (!el || el._shell) return;
    let cur = listStop.get(g);
    if (!cur || !g.links.includes(cur)) cur = g.links[0] || null;
    const row = cur && (build && el._body.getClientRects().length ? linkEl.get(cur) : rowIfBuilt(cur));
    const keep = row && row.parentNode === el._links ? row.firstElementChild : null;
    for (const b of el._links.querySelectorAll('.link-main[tabindex="0"]')) if (b !== keep) b.tabIndex = -1;
    if (cur) listStop.set(g, cur); else listStop.delete(g);
    if (keep) keep.tabIndex = 0;
  }

  function focusRow(row) {
    if (row) row.firstElementChild.focus();
  }

  board.addEventListener('focusin', (e) => {
    const t = e.target;
    const shell = t.parentElement;
    if (shell && shell._shell) { fullGroup(shell._group)._header.querySelector('.collapse-btn').focus(); return; }
    const g = groupOf(t);
    if (!g) return;
    if (!t.classList.contains('link-main')) { syncListStop(g, true); return; }
    const l = linkOf(t);
    if (l && listStop.get(g) !== l) { listStop.set(g, l); syncListStop(g, false); }
  });
  // Shift+Tab from a header goes back into the list of the group before it
  board.addEventListener('keydown', (e) => {
    if (e.key !== 'Tab' || !e.shiftKey || !e.target.classList.contains('collapse-btn')) return;
    const prev = e.target.closest('.group').previousElementSibling;
    if (prev && prev._group) { fullGroup(prev._group); syncListStop(prev._group, true); }
  });

  const centre = (r) => ({ x: r.left + r.width / 2, y: r.top + r.height / 2 });

  // Cost of going from p to q along the arrow d: the distance along it plus
  // a penalty for the distance across it; null when q is not ahead.
  function aim(p, q, d) {
    const dx = q.x - p.x, dy = q.y - p.y;
    const along = dx * d[0] + dy * d[1];
    if (along < 1) return null;
    return along + PERP_WEIGHT * Math.abs(dx * d[1] - dy * d[0]);
  }
  // The least cost any point of box r could have, so a group that cannot beat
  // the best link found so far is never measured link by link.
  function aimAtLeast(p, r, d) {
    const lo = d[0] ? (d[0] > 0 ? r.left - p.x : p.x - r.right) : (d[1] > 0 ? r.top - p.y : p.y - r.bottom);
    const hi = d[0] ? (d[0] > 0 ? r.right - p.x : p.x - r.left) : (d[1] > 0 ? r.bottom - p.y : p.y - r.top);
    if (hi < 1) return null;
    const across = d[0] ? Math.max(0, r.top - p.y, p.y - r.bottom) : Math.max(0, r.left - p.x, p.x - r.right);
    return Math.max(1, lo) + PERP_WEIGHT * across;
  }

  // Whether a group's links show: a shell (a far group not built yet) knows
  // it from the record, a built group from its body.
  const showsLinks = (g, el) => (el._shell ? !g.collapsed : el._body.getClientRects().length > 0);

  // The link row nearest to `from` in the arrow's direction, in any group
  // whose links are shown; rows scrolled out of their group do not count.
  // A far group is measured by its outline first and built only when it
  // could hold the nearest row.
  function nearestRow(from, d) {
    const p = centre(from.getBoundingClientRect());
    const boxes = [];
    for (const g of groups) {
      const el = groupEl.get(g);
      if (!el || !linkCount(g) || !showsLinks(g, el)) continue;
      const box = (el._shell ? el : el._body).getBoundingClientRect();
      const least = aimAtLeast(p, box, d);
      if (least !== null) boxes.push({ g, el, box, least });
    }
    boxes.sort((a, b) => a.least - b.least);
    let best = null, bestCost = Infinity;
    for (let { g, el, box, least } of boxes) {
      if (least >= bestCost) break;
      if (el._shell) {
        el = fullGroup(g);
        growRows(g, rowsFor(0, el._body.clientHeight));
        box = el._body.getBoundingClientRect();
      }
      for (const row of el._links.children) {
        if (row === from) continue;
        const q = centre(row.getBoundingClientRect());
        if (q.y < box.top || q.y > box.bottom) continue;
        const cost = aim(p, q, d);
        if (cost !== null && cost < bestCost) { bestCost = cost; best = row; }
      }
    }
    return best;
  }

  // The expanded group nearest to the row's group in the arrow's direction,
  // measured from group centre to group centre across the row's own line.
  function nearestGroup(row, g, d) {
    const p = centre(row.getBoundingClientRect());
    const from = centre(groupEl.get(g).getBoundingClientRect());
    let best = null, bestCost = Infinity;
    for (const other of groups) {
      const el = groupEl.get(other);
      if (other === g || !el || !showsLinks(other, el)) continue;
      const r = el.getBoundingClientRect();
      const c = centre(r);
      const along = (c.x - from.x) * d[0] + (c.y - from.y) * d[1];
      if (along < 1) continue;
      const across = d[0] ? Math.max(0, r.top - p.y, p.y - r.bottom) : Math.max(0, r.left - p.x, p.x - r.right);
      const cost = along + PERP_WEIGHT * across;
      if (cost < bestCost) { bestCost = cost; best = other; }
    }
    return best;
  }

  // Up and Down walk the list; at its ends, and for Left and Right, the
  // focus goes to the nearest link on the board in that direction.
  function moveFromRow(row, g, l, key) {
    const i = g.links.indexOf(l), n = g.links.length;
    let j = -1;
    if (key === 'Home') j = 0;
    else if (key === 'End') j = n - 1;
    else if (key === 'ArrowUp' && i > 0) j = i - 1;
    else if (key === 'ArrowDown' && i >= 0 && i < n - 1) j = i + 1;
    if (j >= 0) focusLink(g.links[j]);
    else focusRow(nearestRow(row, ARROWS[key]));
  }

  // Left and Right walk the header's buttons; End reaches the resize handle,
  // whose arrows then resize, and Escape brings the focus back.
  function moveInHeader(el, btn, key) {
    const items = [...el._header.querySelectorAll('button')];
    const i = items.indexOf(btn);
    let to = null;
    if (key === 'ArrowLeft') to = items[i - 1];
    else if (key === 'ArrowRight') to = items[i + 1];
    else if (key === 'Home') to = items[0];
    else if (key === 'End') { const h = el.querySelector('.resize-handle'); to = h && h.getClientRects().length ? h : items[items.length - 1]; }
    else if (key === 'ArrowDown' && el._body.getClientRects().length) {
      const l = listStop.get(el._group);
      to = l ? mainOf(l) : el._body.querySelector('.empty-add');
    }
    if (!to) return key === 'ArrowLeft' || key === 'ArrowRight';
    to.focus();
    return true;
  }

  // Alt+Left/Right: the link goes to the end of the nearest group that way,
  // and the focus goes with it.
  function moveToNearestGroup(row, g, l, key) {
    const to = nearestGroup(row, g, ARROWS[key]);
    if (!to) return;
    listStop.set(to, l);
    if (!sendMoveLink(l, g, to)) return;
    focusLink(l);
    announce(l.title + ' moved to ' + to.title);
  }

  // Delete from the keyboard goes the way of the link menu's Delete; the
  // focus stays in the list, on the link that takes its place.
  function deleteFromKeyboard(g, l) {
    const i = g.links.indexOf(l);
    const next = g.links[i + 1] || g.links[i - 1];
    if (next) listStop.set(g, next);
    deleteLink(g, l);
    if (next) focusLink(next);
    else groupEl.get(g)._body.querySelector('.empty-add').focus();
  }

  // ---------- where the focus was ----------
  // The program keeps where the focus is on the board (a link, a group's
  // header, the find box) and gives it back after a dialog, a question or a
  // reload. Menus and notices are passing stops and are not told.
  let toldFocus = { linkId: '', groupId: '' };   // the page starts in the find box
  function focusPlace(t) {
    if (t === filter) return { linkId: '', groupId: '' };
    const g = groupOf(t);
    if (!g || !board.contains(t)) return null;
    const l = linkOf(t);
    return { linkId: l ? l.id : '', groupId: g.id };
  }
  document.addEventListener('focusin', (e) => {
    const place = focusPlace(e.target);
    if (!place || (toldFocus && toldFocus.linkId === place.linkId && toldFocus.groupId === place.groupId)) return;
    toldFocus = place;
    post({ action: 'focusAt', linkId: place.linkId, groupId: place.groupId });
  });

  // The link where it still is (else the group it was in), the group's
  // header, or the find box.
  function restoreFocus(place) {
    if (!menu.hidden) return;   // an open menu keeps the keys
    const p = place && typeof place === 'object' ? place : {};
    const g = findGroup(text(p.groupId));
    const linkId = text(p.linkId);
    if (linkId) {
      const holder = g && g.links.some((l) => l.id === linkId) ? g : groups.find((h) => h.links.some((l) => l.id === linkId));
      const l = holder && holder.links.find((k) => k.id === linkId);
      const el = l && groupEl.get(holder);
      if (l && el && showsLinks(holder, el)) { focusLink(l); if (document.activeElement === mainOf(l)) return; }
    }
    const el = g && fullGroup(g);
    if (el) { el.querySelector('.collapse-btn').focus(); return; }
    focusFind();
  }
  window.restoreFocus = restoreFocus;
