  // ---------- drops from other programs ----------
  // The program reads what was dropped; the page only says where a point
  // lies and shows where a drop there would land.
  let dropShownEl = null;
  let dropEmptyMark = null;

  // The insertion slot among a group's links for a point at client y.
  function dropSlot(g, el, y) {
    if (g.collapsed) return g.links.length;
    const rows = el._links.children;
    let s = 0;
    for (let i = 0; i < rows.length; i++) {
      const rr = rows[i].getBoundingClientRect();
      if (y > rr.top + rr.height / 2) s = i + 1; else break;
    }
    // Below the rows built so far: the rows not built yet keep their room.
    if (s === rows.length && s < g.links.length) {
      const last = rows.length ? rows[rows.length - 1].getBoundingClientRect().bottom
        : el._links.getBoundingClientRect().top;
      s += Math.max(0, Math.round((y - last) / ROW_PITCH));
    }
    return clamp(s, 0, g.links.length);
  }

  // {groupId, index} over a group; {x, y} in board pixels over empty board;
  // null anywhere else (the toolbar, a notice, a menu).
  function dropPlaceAt(x, y) {
    const hit = document.elementFromPoint(x, y);
    if (!hit || !scroller.contains(hit)) return null;
    const gel = hit.closest('.group');
    if (gel && gel._group) {
      const g = gel._group;
      const el = fullGroup(g) || gel;
      return { groupId: g.id, index: dropSlot(g, el, y), el };
    }
    const r = board.getBoundingClientRect();
    return { x: clamp(Math.round(x - r.left), 0, MAX_POS), y: clamp(Math.round(y - r.top), 0, MAX_POS) };
  }

  function hideDropTarget() {
    if (dropShownEl) {
      dropShownEl.classList.remove('drop-target');
      dropShownEl._drop.classList.remove('shown');
      dropShownEl = null;
    }
    if (dropEmptyMark) dropEmptyMark.hidden = true;
  }

  // Called by the program while a drag from another program is over the
  // board, null (or no point) once it has left; true where a drop is taken.
  window.showDropTarget = (x, y) => {
    hideDropTarget();
    if (typeof x !== 'number' || typeof y !== 'number') return false;
    const place = dropPlaceAt(x, y);
    if (!place) return false;
    if (place.el) {
      dropShownEl = place.el;
      place.el.classList.add('drop-target');
      if (!place.el._group.collapsed) showDropLine(place.el, place.index);
      return true;
    }
    if (!dropEmptyMark) {
      dropEmptyMark = document.createElement('div');
      dropEmptyMark.className = 'drop-new-group';
      dropEmptyMark.setAttribute('aria-hidden', 'true');
      board.appendChild(dropEmptyMark);
    }
    dropEmptyMark.style.transform = 'translate(' + place.x + 'px,' + place.y + 'px)';
    dropEmptyMark.hidden = false;
    return true;
  };

  // Where a drop at client point (x, y) lands, for the program.
  window.dropTarget = (x, y) => {
    hideDropTarget();
    if (typeof x !== 'number' || typeof y !== 'number') return null;
    const place = dropPlaceAt(x, y);
    if (!place) return null;
    return place.el ? { groupId: place.groupId, index: place.index } : { x: place.x, y: place.y };
  };
