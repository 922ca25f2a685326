  function renderLinks(g) {
    const el = groupEl.get(g);
    if (!el || el._shell) return;   // a shell takes the list as it stands when built
    const list = el._links;
    const frag = document.createDocumentFragment();
    const n = Math.min(el._want, g.links.length);
    for (let i = 0; i < n; i++) frag.appendChild(builtRow(g.links[i]) || buildLink(g.links[i]));
    list.replaceChildren(frag);
    keepRoom(el, g);
    syncListStop(g);
  }

  function placeGroup(g, el) {
    const x = clamp(g.x, 0, MAX_POS), y = clamp(g.y, 0, MAX_POS);
    el.style.transform = 'translate(' + x + 'px,' + y + 'px)';
    el.style.width = clamp(g.w, MIN_W, MAX_SIZE) + 'px';
    el.style.height = clamp(g.h, MIN_H, MAX_SIZE) + 'px';
  }

  // A group far from the view starts as a shell: one box with its place, size
  // and colours, where the whole group is some twenty elements. It is built
  // whole as it nears the view, or when anything asks for its element
  // (fullGroup). Its collapse button stays, as the group's Tab stop: the
  // focus coming to it builds the group.
  const shellProto = document.createElement('section');
  shellProto.className = 'group shell';
  shellProto.setAttribute('role', 'listitem');
  shellProto.appendChild(groupProto.querySelector('.collapse-btn').cloneNode(true));
  function shellGroup(g) {
    const el = shellProto.cloneNode(true);
    el._group = g;
    el._shell = true;
    el.setAttribute('aria-label', g.title);
    if (g.collapsed) {
      el.classList.add('collapsed');
      const b = el.firstElementChild;
      b.setAttribute('aria-expanded', 'false');
      b.setAttribute('aria-label', 'Expand group');
      b.title = 'Expand';
    }
    const hc = safeColor(g.headerColor), bc = safeColor(g.bgColor);
    if (hc) el.style.setProperty('--shell-header', hc);
    if (bc) el.style.backgroundColor = bc;
    placeGroup(g, el);
    markFoundGroup(g, el);
    groupEl.set(g, el);
    return el;
  }

  // `rows`: how many of its first links get rows now.
  function buildGroup(g, rows) {
    const el = groupProto.cloneNode(true);
    el._group = g;
    const header = el.firstElementChild;
    const body = header.nextElementSibling;
    el._header = header;
    el._body = body;
    el._links = body.firstElementChild;
    el._drop = body.lastElementChild;
    header.querySelector('.group-icon').textContent = g.icon;
    header.querySelector('.group-title').textContent = g.title;
    header.querySelector('.group-title').title = g.title;
    el.setAttribute('aria-label', g.title);
    const hc = safeColor(g.headerColor), bc = safeColor(g.bgColor);
    if (hc) header.style.backgroundColor = hc;
    if (bc) el.style.backgroundColor = bc;
    if (isLight(g.headerColor)) header.classList.add('tone-light');
    if (isLight(g.bgColor)) el.classList.add('tone-light');
    setCollapsed(el, g.collapsed);
    placeGroup(g, el);
    markFoundGroup(g, el);
    groupEl.set(g, el);
    el._want = 0;
    growRows(g, rows);
    syncListStop(g);
    return el;
  }

  function setCollapsed(el, collapsed) {
    el.classList.toggle('collapsed', collapsed);
    const b = el._header.querySelector('.collapse-btn');
    b.setAttribute('aria-expanded', String(!collapsed));
    b.setAttribute('aria-label', collapsed ? 'Expand group' : 'Collapse group');
    b.title = collapsed ? 'Expand' : 'Collapse';
  }

  function sizeBoard() {
    let w = 0, h = 0;
    for (const g of groups) {
      w = Math.max(w, clamp(g.x, 0, MAX_POS) + clamp(g.w, MIN_W, MAX_SIZE));
      h = Math.max(h, clamp(g.y, 0, MAX_POS) + (g.collapsed ? 40 : clamp(g.h, MIN_H, MAX_SIZE)));
    }
    board.style.width = (w + 40) + 'px';
    board.style.height = (h + 40) + 'px';
  }

  function updateStats() {
    let n = 0;
    for (const g of groups) n += linkCount(g);
    document.getElementById('stats').textContent =
      groups.length + (groups.length === 1 ? ' group · ' : ' groups · ') + n + (n === 1 ? ' link' : ' links');
    document.getElementById('empty').hidden = groups.length > 0;
  }

  // The shells out of the first view wait hidden until the first frame is
  // painted, so that frame lays out and paints what it shows and no more.
  // Whatever needs every group before then (a key, the pointer, scrolling)
  // shows them at once.
  let waitingShells = [];
  function showShells() {
    for (const el of waitingShells) el.hidden = false;
    waitingShells = [];
  }
  // After the first frame too: the observers' first pass over every group
  // cost that frame as much as laying it out.
  function afterFirstFrame() {
    showShells();
    watchRows();
  }
  for (const type of ['keydown', 'pointerdown', 'wheel', 'scroll'])
    document.addEventListener(type, showShells, { capture: true, once: true, passive: true });

  function render() {
    const frag = document.createDocumentFragment();
    for (const g of groups) {
      if (inFirstView(g)) { frag.appendChild(buildGroup(g, firstRows(g))); continue; }
      const el = shellGroup(g);
      el.hidden = true;
      waitingShells.push(el);
      frag.appendChild(el);
    }
    board.replaceChildren(frag);
    sizeBoard();
    updateStats();
  }
