  // Perceived lightness of a hex colour, or null when it is not plain hex.
  function lightness(c) {
    const m = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(String(c).trim());
    if (!m) return null;
    let h = m[1];
    if (h.length === 3) h = h[0] + h[0] + h[1] + h[1] + h[2] + h[2];
    const n = parseInt(h, 16);
    const r = (n >> 16) & 255, g = (n >> 8) & 255, b = n & 255;
    return (0.299 * r + 0.587 * g + 0.114 * b) / 255;
  }
  const isLight = (c) => { const l = lightness(c); return l !== null && l > 0.62; };

  // ---------- rendering ----------
  const board = document.getElementById('board');
  const scroller = document.getElementById('scroller');
  const groupProto = document.getElementById('group-template').content.firstElementChild;
  const linkProto = document.getElementById('link-template').content.firstElementChild;

  // What a link opens, as a person would say it: the row's accessible
  // description, and with its whole title its tooltip.
  function opensText(l) {
    const p = l.payload;
    switch (l.actionType) {
      case 'Finder': return 'Opens ' + (p || 'the home folder');
      case 'App': return p ? 'Starts the application ' + p : 'Starts no application: none is named';
      case 'VS Code': return p ? 'Opens ' + p + ' in the code editor' : 'Opens the code editor';
      case 'Chrome': return p ? 'Opens ' + p + ' in the web browser' : 'Opens the web browser';
      case 'Terminal': return p ? 'Runs in a terminal: ' + p : 'Opens a terminal';
      case 'Shell': return p ? 'Runs: ' + p : 'Runs nothing: no command is set';
      default: return p ? l.actionType + ': ' + p : l.actionType;
    }
  }
  const tipOf = (l) => { const o = opensText(l); return o ? l.title + '\n' + o : l.title; };

  // A link's colour comes from one rule per distinct colour: an inline
  // custom property gave every row a style of its own.
  const colorClass = new Map();
  let colorRules = null;
  function colorClassOf(c) {
    let name = colorClass.get(c);
    if (name) return name;
    if (!colorRules) colorRules = document.head.appendChild(document.createElement('style')).sheet;
    name = 'lc' + colorClass.size;
    const at = colorRules.insertRule('.' + name + ' {}', colorRules.cssRules.length);
    colorRules.cssRules[at].style.setProperty('--link-color', c);
    colorClass.set(c, name);
    return name;
  }

  function buildLink(l) {
    const row = linkProto.cloneNode(true);
    row._link = l;
    row._mark = null;
    const main = row.firstElementChild;
    showLinkIcon(main.firstElementChild, l);
    main.children[1].textContent = l.title;
    const opens = opensText(l);
    main.title = opens ? l.title + '\n' + opens : l.title;
    if (opens) main.setAttribute('aria-description', opens);
    const c = safeColor(l.color);
    if (c) row.classList.add(colorClassOf(c));
    if (health.has(l.id)) markHealth(row);
    markFoundRow(l, row);
    linkEl.set(l, row);
    return row;
  }
