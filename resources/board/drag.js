  // ---------- drag: groups, links, resize ----------
  // One gesture at a time. Pointer moves only record the position; the
  // visual update runs once per frame and touches a transform, so nothing
  // else on the board is laid out again while dragging.
  let gesture = null;
  let frame = 0;

  // One cover over the window carries a gesture's cursor and takes the
  // pointer's hover: a class on the body would restyle every element of the
  // board as a drag starts and ends, and the lists under a moving pointer
  // would show and repaint their scroll bars.
  const cover = document.createElement('div');
  cover.className = 'drag-cover';
  cover.setAttribute('aria-hidden', 'true');
  document.body.appendChild(cover);
  // The line in a group's list where a link would land at `index`: a link
  // dragged on the board and a drop from another program show the same one.
  function showDropLine(el, index) {
    const body = el._body, br = body.getBoundingClientRect(), rows = el._links.children;
    let lineY;
    if (rows.length === 0) lineY = 6;
    else if (index < rows.length) lineY = rows[index].getBoundingClientRect().top - br.top + body.scrollTop - 2;
    else lineY = rows[rows.length - 1].getBoundingClientRect().bottom - br.top + body.scrollTop + 1;
    el._drop.style.transform = 'translateY(' + Math.round(lineY) + 'px)';
    el._drop.classList.add('shown');
  }

  function showCover(kind) {
    cover.classList.toggle('resize', kind === 'resize');
    cover.classList.add('shown');
  }
  const hideCover = () => cover.classList.remove('shown');

  function schedule() { if (!frame) frame = requestAnimationFrame(step); }

  function step() {
    frame = 0;
    if (!gesture) return;
    autoScroll();
    gesture.update();
    if (gesture && gesture.scrolling) schedule();
  }

  function autoScroll() {
    const r = scroller.getBoundingClientRect();
    const p = gesture.pointer;
    let dx = 0, dy = 0;
    if (p.x < r.left + EDGE) dx = -Math.ceil((r.left + EDGE - p.x) / 3);
    else if (p.x > r.right - EDGE) dx = Math.ceil((p.x - (r.right - EDGE)) / 3);
    if (p.y < r.top + EDGE) dy = -Math.ceil((r.top + EDGE - p.y) / 3);
    else if (p.y > r.bottom - EDGE) dy = Math.ceil((p.y - (r.bottom - EDGE)) / 3);
    if (gesture.kind === 'resize' || (!dx && !dy)) { gesture.scrolling = false; return; }
    const bx = scroller.scrollLeft, by = scroller.scrollTop;
    scroller.scrollLeft += dx;
    scroller.scrollTop += dy;
    gesture.scrolling = scroller.scrollLeft !== bx || scroller.scrollTop !== by;
  }

  function delta() {
    return {
      x: gesture.pointer.x - gesture.start.x + scroller.scrollLeft - gesture.scroll0.x,
      y: gesture.pointer.y - gesture.start.y + scroller.scrollTop - gesture.scroll0.y,
    };
  }

  function groupDrag(g, el) {
    const x0 = clamp(g.x, 0, MAX_POS), y0 = clamp(g.y, 0, MAX_POS);
    let x = x0, y = y0;
    return {
      kind: 'group',
      begin() { el.classList.add('lifted'); el.style.zIndex = String(++topZ); showCover('group'); },
      update() {
        const d = delta();
        x = Math.max(0, Math.round(x0 + d.x));
        y = Math.max(0, Math.round(y0 + d.y));
        el.style.transform = 'translate(' + x + 'px,' + y + 'px)';
      },
      finish(commit) {
        el.classList.remove('lifted');
        hideCover();
        if (commit && (x !== x0 || y !== y0)) sendMoveGroup(g, x, y);
        else placeGroup(g, el);
      },
    };
  }

  function resizeDrag(g, el) {
    const w0 = el.offsetWidth, h0 = el.offsetHeight;
    let w = w0, h = h0;
    return {
      kind: 'resize',
      begin() { el.classList.add('lifted'); el.style.zIndex = String(++topZ); showCover('resize'); },
      update() {
        const d = delta();
        w = Math.max(MIN_W, Math.round(w0 + d.x));
        h = Math.max(MIN_H, Math.round(h0 + d.y));
        el.style.width = w + 'px';
        el.style.height = h + 'px';
      },
      finish(commit) {
        el.classList.remove('lifted');
        hideCover();
        if (commit && (w !== w0 || h !== h0)) sendResizeGroup(g, w, h);
        else placeGroup(g, el);
      },
    };
  }

  function linkDrag(g, l, row) {
    let ghost = null, target = null, slot = -1, lastTargetEl = null;
    const from = g.links.indexOf(l);
    function clearTarget() {
      if (lastTargetEl) { lastTargetEl.classList.remove('drop-target'); lastTargetEl._drop.classList.remove('shown'); }
      lastTargetEl = null;
    }
    return {
      kind: 'link',
      begin() {
        const r = row.getBoundingClientRect();
        ghost = row.cloneNode(true);
        ghost.classList.add('drag-ghost');
        ghost.style.width = r.width + 'px';
        const gel = groupEl.get(g);
        ghost.style.backgroundColor = getComputedStyle(gel).backgroundColor;
        ghost.classList.toggle('tone-light', gel.classList.contains('tone-light'));
        ghost._dx = gesture.start.x - r.left;
        ghost._dy = gesture.start.y - r.top;
        ghost.setAttribute('aria-hidden', 'true');
        document.body.appendChild(ghost);
        row.classList.add('drag-source');
        showCover('link');
      },
      update() {
        const p = gesture.pointer;
        ghost.style.transform = 'translate(' + (p.x - ghost._dx) + 'px,' + (p.y - ghost._dy) + 'px)';
        const hit = document.elementsFromPoint(p.x, p.y).find((n) => n !== cover);
        const tel = hit && hit.closest('.group');
        clearTarget();
        target = tel ? tel._group : null;
        slot = -1;
        if (!target) return;
        lastTargetEl = tel;
        tel.classList.add('drop-target');
        if (target.collapsed) { slot = target.links.length; return; }
        // insertion slot among the rows as they stand (dragged row included)
        const rows = tel._links.children;
        let s = 0;
        for (let i = 0; i < rows.length; i++) {
          const rr = rows[i].getBoundingClientRect();
          if (p.y > rr.top + rr.height / 2) s = i + 1; else break;
        }
        slot = s;
        const same = target === g;
        if (same && (s === from || s === from + 1)) return; // would land where it is
        showDropLine(tel, s);
      },
      finish(commit) {
        clearTarget();
        if (ghost) ghost.remove();
        row.classList.remove('drag-source');
        hideCover();
        if (!commit || !target || slot < 0) return;
        if (target === g) {
          const newIndex = slot > from ? slot - 1 : slot;
          if (newIndex !== from) { sendReorder(g, l, newIndex); announce(l.title + ' moved'); }
          return;
        }
        const count = target.links.length;
        if (sendMoveLink(l, g, target) && slot < count) {
          // the app appends a moved link; place it where it was dropped
          sendReorder(target, l, slot);
        }
        announce(l.title + ' moved to ' + target.title);
      },
    };
  }

  let topZ = 1;

  function onDown(e) {
    if (e.button !== 0 || !e.isPrimary || gesture) return;
    const t = e.target;
    const g = groupOf(t);
    if (!g) return;
    const el = groupEl.get(g);
    let make = null;
    if (t.closest('.resize-handle')) make = () => resizeDrag(g, el);
    else if (t.closest('.link') && !t.closest('.link-act')) {
      const l = linkOf(t), row = t.closest('.link');
      make = () => linkDrag(g, l, row);
    } else if (t.closest('.group-header') && !t.closest('button')) make = () => groupDrag(g, el);
    else return;
    // A press that is not a link's stays out of the engine's own text
    // selection and drag detection, which look through the board's text at
    // each pointer move.
    if (!t.closest('.link')) e.preventDefault();
    pending = {
      id: e.pointerId, make, node: t.closest('.resize-handle, .link, .group-header'),
      start: { x: e.clientX, y: e.clientY },
      immediate: !!t.closest('.resize-handle'),
    };
    window.addEventListener('pointermove', onMove, true);
    window.addEventListener('pointerup', onUp, true);
    window.addEventListener('pointercancel', onCancel, true);
    if (pending.immediate) startGesture(e);
  }
  let pending = null;

  function startGesture(e) {
    const p = pending;
    gesture = { kind: '', start: p.start, pointer: { x: e.clientX, y: e.clientY },
      scroll0: { x: scroller.scrollLeft, y: scroller.scrollTop }, scrolling: false };
    Object.assign(gesture, p.make());
    try { p.node.setPointerCapture(p.id); } catch (_) { /* pointer already gone */ }
    gesture.node = p.node;
    gesture.pid = p.id;
    disarm();
    closeMenu(false);
    gesture.begin();
  }

  function onMove(e) {
    if (!pending || e.pointerId !== pending.id) return;
    if (!gesture) {
      const dx = e.clientX - pending.start.x, dy = e.clientY - pending.start.y;
      if (dx * dx + dy * dy < DRAG_THRESHOLD * DRAG_THRESHOLD) return;
      startGesture(e);
    }
    gesture.pointer = { x: e.clientX, y: e.clientY };
    schedule();
  }

  function end(commit, e) {
    window.removeEventListener('pointermove', onMove, true);
    window.removeEventListener('pointerup', onUp, true);
    window.removeEventListener('pointercancel', onCancel, true);
    const g = gesture;
    pending = null;
    if (!g) return;
    if (frame) { cancelAnimationFrame(frame); frame = 0; }
    if (e) g.pointer = { x: e.clientX, y: e.clientY };
    if (commit) g.update();      // settle on where the pointer really is
    gesture = null;
    try { g.node.releasePointerCapture(g.pid); } catch (_) { /* already released */ }
    g.finish(commit);
    suppressClick = true;
    setTimeout(() => { suppressClick = false; }, 0);
  }
  const onUp = (e) => { if (pending && e.pointerId === pending.id) end(true, e); };
  const onCancel = (e) => { if (pending && e.pointerId === pending.id) end(false, null); };

  board.addEventListener('pointerdown', onDown);
  // A link's press keeps its default (it focuses the row); once it is a
  // drag, its moves skip the same selection work.
  window.addEventListener('mousemove', (e) => { if (gesture) e.preventDefault(); }, true);
  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && gesture) { e.preventDefault(); end(false, null); }
  });
  // a native drag would steal the gesture
  board.addEventListener('dragstart', (e) => e.preventDefault());
