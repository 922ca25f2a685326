  // ---------- notices ----------
  // Short messages from the app (a launch that failed, a save that failed, an
  // undo offer). They never take the focus or block the board.
  const NOTICE_MAX = 4;
  const NOTICE_MS = { error: 12000, info: 6000 };
  const NOTICE_ACT_MS = 10000; // at the least, for a notice with a button
  const NOTICE_GRACE = 2000;   // left on the clock when the pointer or focus leaves
  const CLICK_GUARD_MS = 500;  // a click this soon where a notice vanished was aimed at it
  const notices = document.getElementById('notices');
  const noticeProto = document.getElementById('notice-template').content.firstElementChild;
  let noticeReturn = null;     // where the focus was before it went into a notice

  // a copy made now: the message cannot change later, and is plain data
  function plainMessage(m) {
    if (!m || typeof m !== 'object' || Array.isArray(m)) return null;
    try {
      const c = JSON.parse(JSON.stringify(m));
      return c && typeof c === 'object' && !Array.isArray(c) ? c : null;
    } catch (_) {
      return null;
    }
  }

  function runTimer(el) {
    if (el._persistent || el._timer || el._hover || el._focus) return;
    el._since = Date.now();
    el._timer = setTimeout(() => dismissNotice(el), el._left);
  }
  function holdTimer(el) {
    if (!el._timer) return;
    clearTimeout(el._timer);
    el._timer = 0;
    const spent = Math.max(0, Date.now() - el._since);
    el._left = Math.max(NOTICE_GRACE, el._left - spent);
  }

  // Where notices went lately: a click that lands there a moment later was
  // meant for the notice, not for what lay under it.
  let vanished = [];
  function dismissNotice(el) {
    if (!el.parentNode) return;
    const r = el.getBoundingClientRect();
    const now = Date.now();
    vanished = vanished.filter((v) => now - v.at < CLICK_GUARD_MS);
    vanished.push({ at: now, left: r.left, top: r.top, right: r.right, bottom: r.bottom });
    clearTimeout(el._timer);
    el._timer = 0;
    const hadFocus = el.contains(document.activeElement);
    const next = el.nextElementSibling || el.previousElementSibling;
    el.remove();
    if (!hadFocus) return;
    if (next) next.querySelector('.notice-close').focus();
    else if (noticeReturn && noticeReturn.isConnected) noticeReturn.focus();
  }

  function showNotice(n) {
    if (!n || typeof n !== 'object') return;
    const title = text(n.title), detail = text(n.detail);
    if (!title && !detail) return;
    const kind = n.kind === 'error' ? 'error' : 'info';
    const el = noticeProto.cloneNode(true);
    el.classList.add(kind);
    el.setAttribute('role', kind === 'error' ? 'alert' : 'status');
    el.firstElementChild.firstElementChild.setAttribute('href', kind === 'error' ? '#i-alert' : '#i-info');
    el.querySelector('.notice-title').textContent = title;
    el.querySelector('.notice-detail').textContent = detail;
    const a = n.action && typeof n.action === 'object' ? n.action : null;
    const label = a ? text(a.label) : '';
    const message = label ? plainMessage(a.message) : null;
    if (message) {
      const b = el.querySelector('.notice-action');
      b.textContent = label;
      b.hidden = false;
      el._message = message;
    }
    el._id = text(n.id);
    el._persistent = n.persistent === true;
    el._left = message ? Math.max(NOTICE_MS[kind], NOTICE_ACT_MS) : NOTICE_MS[kind];
    el._timer = 0;
    el._hover = false;
    el._focus = false;

    const old = el._id ? [...notices.children].find((o) => o._id === el._id) : null;
    if (old) {
      const hadFocus = old.contains(document.activeElement);
      clearTimeout(old._timer);
      el._hover = old._hover;
      old.replaceWith(el);
      if (hadFocus) el.querySelector('.notice-close').focus();
    } else {
      notices.appendChild(el);
    }
    // a few at most: the oldest one not in use goes first
    while (notices.children.length > NOTICE_MAX) {
      const spare = [...notices.children].find((o) => o !== el && !o.contains(document.activeElement));
      if (!spare) break;
      dismissNotice(spare);
    }
    runTimer(el);
  }

  function hideNotice(id) {
    const el = text(id) ? [...notices.children].find((o) => o._id === text(id)) : null;
    if (el) dismissNotice(el);
  }

  let swallowing = false;   // a press was taken: so is the click that ends it
  function aimedAtVanished(e) {
    if (e.type === 'click' && swallowing) { swallowing = false; return true; }
    if (e.type === 'pointerdown') swallowing = false;
    if (!vanished.length || notices.contains(e.target)) return false;
    const now = Date.now();
    return vanished.some((v) => now - v.at < CLICK_GUARD_MS &&
      e.clientX >= v.left && e.clientX <= v.right && e.clientY >= v.top && e.clientY <= v.bottom);
  }
  for (const type of ['pointerdown', 'mousedown', 'click', 'dblclick', 'contextmenu']) {
    window.addEventListener(type, (e) => {
      if (!aimedAtVanished(e)) return;
      if (e.type === 'pointerdown') swallowing = true;
      e.stopPropagation();
      e.preventDefault();
    }, true);
  }

  notices.addEventListener('click', (e) => {
    const b = e.target.closest('button');
    const el = b && b.closest('.notice');
    if (!el) return;
    if (b.classList.contains('notice-action')) post(el._message);
    dismissNotice(el);
  });
  notices.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    const el = e.target.closest('.notice');
    if (!el) return;
    e.preventDefault();
    e.stopPropagation();
    dismissNotice(el);
  });
  // hovering or working in a notice keeps it up
  notices.addEventListener('pointerover', (e) => {
    const el = e.target.closest('.notice');
    if (el && !el._hover) { el._hover = true; holdTimer(el); }
  });
  notices.addEventListener('pointerout', (e) => {
    const el = e.target.closest('.notice');
    if (el && !el.contains(e.relatedTarget)) { el._hover = false; runTimer(el); }
  });
  notices.addEventListener('focusin', (e) => {
    if (!notices.contains(e.relatedTarget)) noticeReturn = e.relatedTarget;
    const el = e.target.closest('.notice');
    if (el) { el._focus = true; holdTimer(el); }
  });
  notices.addEventListener('focusout', (e) => {
    const el = e.target.closest('.notice');
    if (el && !el.contains(e.relatedTarget)) { el._focus = false; runTimer(el); }
  });
