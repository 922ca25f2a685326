  // ---------- rows as they near the view ----------
  // Every row is DOM and style the web process keeps, so a group gets its
  // rows once it nears the viewport, and a long list gets them in pieces as
  // its body scrolls. The rows not built yet keep their room (padding at the
  // list's end), so scroll bars and drops see the whole list. Rows are only
  // ever added: el._want is how many of the list's first links have rows
  // (Infinity once all of them do).
  const ROW_PITCH = 37;   // a row's 34 px and the gap after it
  const AHEAD = 400;      // px beyond the view whose groups are built early
  const builtRow = Map.prototype.get.bind(linkEl);

  // Rows that fill a body scrolled to `top` and `height` tall, and as much
  // again below. Each row costs the web process tens of kilobytes, so a
  // body's rows run ahead by its own height, not by the board's margin.
  const rowsFor = (top, height) => Math.ceil((top + 2 * height) / ROW_PITCH);

  // At load nothing is scrolled yet, so the group's place says if it shows.
  // Only what the first frame shows is built before it; the groups and rows
  // within AHEAD of the view follow once it is painted (the observers below).
  function inFirstView(g) {
    return clamp(g.x, 0, MAX_POS) < window.innerWidth && clamp(g.y, 0, MAX_POS) < window.innerHeight;
  }
  const firstRows = (g) => Math.ceil(clamp(g.h, MIN_H, MAX_SIZE) / ROW_PITCH);

  // The whole element of a group, built in its shell's place if need be.
  function fullGroup(g, rows = 0) {
    const was = groupEl.get(g);
    if (!was || !was._shell) return was;
    const el = buildGroup(g, rows);
    was.replaceWith(el);
    if (el._want !== Infinity) nearing.observe(el);
    return el;
  }

  function keepRoom(el, g) {
    const rest = g.links.length - el._links.childElementCount;
    el._links.style.paddingBottom = rest > 0 ? rest * ROW_PITCH + 'px' : '';
    el._links.classList.toggle('more', rest > 0);
  }

  function growRows(g, n) {
    const el = fullGroup(g);
    if (!el) return;
    if (n >= g.links.length) {
      // all its rows are there: nothing to watch it for
      el._want = Infinity;
      nearing.unobserve(el);
      sized.unobserve(el._body);
    } else if (n > el._want) el._want = n;
    const have = el._links.childElementCount;
    const upTo = Math.min(el._want, g.links.length);
    if (upTo <= have) return;
    const frag = document.createDocumentFragment();
    for (let i = have; i < upTo; i++) frag.appendChild(builtRow(g.links[i]) || buildLink(g.links[i]));
    el._links.appendChild(frag);
    keepRoom(el, g);
  }

  function fillGroup(el) {
    const g = el._group;
    if (el._shell || !el._near || el._want === Infinity || !el._body.getClientRects().length) return;
    growRows(g, rowsFor(el._body.scrollTop, el._body.clientHeight));
  }

  // Which group holds a link; rebuilt when a link has moved since.
  let owners = new Map();
  function ownerOf(l) {
    const g = owners.get(l);
    if (g && g.links.includes(l)) return g;
    owners = new Map();
    for (const h of groups) for (const k of h.links) owners.set(k, h);
    return owners.get(l) || null;
  }

  // Whoever asks for a link's row by name (focus, find, menus) gets one:
  // the rows of its list are built up to it.
  linkEl.get = (l) => {
    const row = builtRow(l);
    if (row && row.parentNode) return row;
    const g = ownerOf(l);
    if (g) growRows(g, g.links.indexOf(l) + 1);
    return builtRow(l);
  };

  const sized = new ResizeObserver((entries) => {
    for (const e of entries) fillGroup(e.target.parentElement);
  });
  // Built groups whose rows are not all there yet; an observer measures every
  // target it holds on every frame, so it holds no shells and no group that
  // is complete.
  const nearing = new IntersectionObserver((entries) => {
    for (const e of entries) {
      const el = e.target;
      if (el._want === Infinity) { nearing.unobserve(el); continue; }
      el._near = e.isIntersecting;
      if (el._near && el._want !== Infinity) sized.observe(el._body);
      else sized.unobserve(el._body);
      fillGroup(el);
    }
  }, { root: scroller, rootMargin: AHEAD + 'px' });

  let scrolled = new Set(), scrollFrame = 0;
  board.addEventListener('scroll', (e) => {
    const t = e.target;
    if (!t.classList || !t.classList.contains('group-body')) return;
    scrolled.add(t.parentElement);
    if (!scrollFrame) scrollFrame = requestAnimationFrame(() => {
      scrollFrame = 0;
      const els = scrolled;
      scrolled = new Set();
      for (const el of els) fillGroup(el);
    });
  }, true);

  // A focused row near the end of what is built brings the next rows, so
  // the arrow keys never run out of rows before the list does.
  board.addEventListener('focusin', (e) => {
    const row = e.target.closest && e.target.closest('.link');
    const el = row && row.closest('.group');
    if (!el || el._want === Infinity) return;
    const i = Array.prototype.indexOf.call(el._links.children, row);
    if (i >= el._links.childElementCount - 10) growRows(el._group, i + 1 + Math.ceil(AHEAD / ROW_PITCH));
  });

  // Shells near the view are found from their groups' own places, which the
  // page knows without any layout, looked up in a grid of CELL px squares:
  // only a scroll or a resize looks, and it looks at the squares in view.
  const CELL = 1000;
  let cells = null;   // "column,row" -> groups whose shell overlaps that square
  function placeShells() {
    cells = new Map();
    for (const g of groups) {
      const el = groupEl.get(g);
      if (!el || !el._shell) continue;
      const x = clamp(g.x, 0, MAX_POS), y = clamp(g.y, 0, MAX_POS);
      const h = g.collapsed ? 40 : clamp(g.h, MIN_H, MAX_SIZE);
      for (let cx = Math.floor(x / CELL); cx <= Math.floor((x + clamp(g.w, MIN_W, MAX_SIZE)) / CELL); cx++) {
        for (let cy = Math.floor(y / CELL); cy <= Math.floor((y + h) / CELL); cy++) {
          const key = cx + ',' + cy;
          if (!cells.has(key)) cells.set(key, []);
          cells.get(key).push(g);
        }
      }
    }
  }
  function buildNearShells() {
    nearFrame = 0;
    if (!cells) placeShells();
    const left = scroller.scrollLeft - AHEAD, top = scroller.scrollTop - AHEAD;
    const right = left + scroller.clientWidth + 2 * AHEAD, bottom = top + scroller.clientHeight + 2 * AHEAD;
    for (let cx = Math.floor(Math.max(0, left) / CELL); cx <= Math.floor(right / CELL); cx++) {
      for (let cy = Math.floor(Math.max(0, top) / CELL); cy <= Math.floor(bottom / CELL); cy++) {
        const key = cx + ',' + cy;
        const list = cells.get(key);
        if (!list) continue;
        const rest = [];
        for (const g of list) {
          const el = groupEl.get(g);
          if (!el || !el._shell) continue;   // built since
          const x = clamp(g.x, 0, MAX_POS), y = clamp(g.y, 0, MAX_POS);
          const h = clamp(g.h, MIN_H, MAX_SIZE);
          const near = x < right && x + clamp(g.w, MIN_W, MAX_SIZE) > left && y < bottom && y + (g.collapsed ? 40 : h) > top;
          // built with the rows an unscrolled body shows, so filling it needs no layout
          if (near && el.isConnected) fullGroup(g, rowsFor(0, h));
          else rest.push(g);
        }
        if (rest.length) cells.set(key, rest); else cells.delete(key);
      }
    }
  }
  let nearFrame = 0;
  const nearSoon = () => { if (!nearFrame) nearFrame = requestAnimationFrame(buildNearShells); };
  scroller.addEventListener('scroll', nearSoon, { passive: true });
  window.addEventListener('resize', nearSoon);

  function watchRows() {
    for (const el of groupEl.values()) if (!el._shell && el._want !== Infinity) nearing.observe(el);
    buildNearShells();
  }
