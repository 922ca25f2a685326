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
  function readLibrary() {
    try {
      const v = JSON.parse(document.getElementById('library').textContent);
      return Array.isArray(v) ? v.filter((g) => g && typeof g === 'object').map(normGroup) : [];
    } catch (_) {
      return []; // unfilled template or damaged text: show an empty board rather than nothing
    }
  }

  const groups = readLibrary();
  const groupEl = new Map();   // group record -> element
  const linkEl = new Map();    // link record -> row element
  const findGroup = (id) => groups.find((g) => g.id === id);
