  const HANDLER = 'vantarel';
  const DRAG_THRESHOLD = 4;          // px of travel before a press becomes a drag
  const MIN_W = 140, MIN_H = 80;     // smallest useful group
  const MAX_POS = 200000, MAX_SIZE = 20000;
  const EDGE = 36;                   // auto-scroll band at the board's edges

  function post(body) {
    try {
      const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[HANDLER];
      if (h && typeof h.postMessage === 'function') h.postMessage(body);
    } catch (_) {
      // outside the app (plain browser) there is nobody to tell
    }
  }

  // ---------- data ----------
  const str = (v) => (typeof v === 'string' ? v : (v == null ? '' : String(v)));
  // text the app hands over at run time: strings, numbers and booleans only
  const text = (v) => (typeof v === 'string' ? v : (typeof v === 'number' || typeof v === 'boolean' ? String(v) : ''));
  const int = (v, d) => (typeof v === 'number' && Number.isFinite(v) ? Math.round(v) : d);
  const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

  function normLink(l) {
    // the link lists hold each link as [id, title, icon, color, actionType, payload]
    if (Array.isArray(l)) {
      return {
        id: str(l[0]), title: str(l[1]), icon: str(l[2]), color: str(l[3]),
        actionType: str(l[4]), payload: str(l[5]),
      };
    }
    l = l && typeof l === 'object' ? l : {};
    return {
      id: str(l.id), title: str(l.title), icon: str(l.icon), color: str(l.color),
      actionType: str(l.actionType), payload: str(l.payload),
    };
  }
  function normGroup(g) {
    return {
      id: str(g.id), title: str(g.title),
      x: int(g.x, 0), y: int(g.y, 0), w: int(g.w, 180), h: int(g.h, 250),
      headerColor: str(g.headerColor), bgColor: str(g.bgColor), icon: str(g.icon),
      collapsed: g.collapsed === true,
      links: Array.isArray(g.links) ? g.links.map(normLink) : [],
    };
  }
  const readLinks = (json) => { try { const v = JSON.parse(json); return Array.isArray(v) ? v.map(normLink) : []; } catch (_) { return []; } };

  // The app sends a big library as the groups alone (#library, each with its
  // linkCount) and their link lists a line each (#link-lists), a link as an
  // array of its fields. A group's line is read when its links are first
  // asked for, so the first frame reads only the groups it shows;
  // readAllLinks reads the rest after it.
  let unread = [];   // groups whose links are still text
  function lazyLinks(g, text, from, to, count) {
    g._count = count;
    Object.defineProperty(g, 'links', {
      configurable: true, enumerable: true,
      get() { return setLinks(g, readLinks(text.slice(from, to))); },
      set(v) { setLinks(g, v); },
    });
    unread.push(g);
  }
  function setLinks(g, v) {
    Object.defineProperty(g, 'links', { value: v, writable: true, configurable: true, enumerable: true });
    delete g._count;
    return v;
  }
  const linkCount = (g) => (g._count !== undefined ? g._count : g.links.length);

  let nextUnread = 0;
  function readAllLinks() {
    const until = performance.now() + 8;
    while (nextUnread < unread.length && performance.now() < until) void unread[nextUnread++].links;
    if (nextUnread < unread.length) setTimeout(readAllLinks, 0);
    else unread = [];
  }

  function readLibrary() {
    try {
      const node = document.getElementById('library');
      const v = JSON.parse(node.textContent);
      node.textContent = '';   // the parsed copy is all the page keeps
      if (!Array.isArray(v)) return [];
      const listsNode = document.getElementById('link-lists');
      let lists = listsNode ? listsNode.textContent : '';
      if (listsNode) listsNode.textContent = '';
      // The program hands a big library's lists over as a script run ahead
      // of the page: one string, read the same way.
      if (typeof window.vantarelLinkLists === 'string') lists = window.vantarelLinkLists;
      delete window.vantarelLinkLists;
      let at = 0;
      return v.filter((g) => g && typeof g === 'object').map((raw) => {
        const g = normGroup(raw);
        if (Array.isArray(raw.links) || !lists) return g;
        let end = lists.indexOf('\n', at);
        if (end < 0) end = lists.length;
        lazyLinks(g, lists, at, end, Math.max(0, int(raw.linkCount, 0)));
        at = end + 1;
        return g;
      });
    } catch (_) {
      return []; // unfilled template or damaged text: show an empty board rather than nothing
    }
  }

  const groups = readLibrary();
  const groupEl = new Map();   // group record -> element
  const linkEl = new Map();    // link record -> row element
  const findGroup = (id) => groups.find((g) => g.id === id);
