  // ---------- health marks ----------
  // The app's last word on which links cannot start here, by link id. Kept so
  // rows this page builds later get their mark as well.
  let health = new Map();
  const markProto = document.getElementById('health-template').content.firstElementChild;

  function markHealth(row) {
    const l = row._link, main = row.firstElementChild;
    if (!health.has(l.id)) {
      if (!row._mark) return;
      row._mark.remove();
      row._mark = null;
      main.title = tipOf(l);
      main.removeAttribute('aria-label');
      return;
    }
    const reason = health.get(l.id);
    const why = reason ? 'Cannot start: ' + reason : 'Cannot start';
    if (!row._mark) {
      row._mark = markProto.cloneNode(true);
      main.appendChild(row._mark);
    }
    row._mark.title = why;
    main.title = tipOf(l) + '\n' + why;
    main.setAttribute('aria-label', l.title + ' — ' + (reason ? 'cannot start: ' + reason : 'cannot start'));
  }

  function setHealth(map) {
    const next = new Map();
    if (map && typeof map === 'object' && !Array.isArray(map)) {
      for (const id of Object.keys(map)) next.set(id, text(map[id]));
    }
    const before = health;
    health = next;
    for (const row of linkEl.values()) {
      const id = row._link.id;
      if (before.has(id) || next.has(id)) markHealth(row);
    }
  }
