  // ---------- menu ----------
  const menu = document.getElementById('menu');
  let menuReturn = null;
  let menuClosed = null;
  // An item with `checked` (true or false) is a check box item, its mark drawn as text.
  function openMenu(items, x, y, returnTo, onClose) {
    closeMenu(false);
    menu.replaceChildren();
    const withMarks = items.some((it) => typeof it.checked === 'boolean');
    for (const it of items) {
      if (it === '-') { const s = document.createElement('div'); s.className = 'menu-sep'; menu.appendChild(s); continue; }
      if (it.heading) { const h = document.createElement('div'); h.className = 'menu-heading'; h.textContent = it.heading; menu.appendChild(h); continue; }
      const b = document.createElement('button');
      b.type = 'button';
      b.className = 'menu-item' + (it.danger ? ' danger' : '');
      const checkable = typeof it.checked === 'boolean';
      b.setAttribute('role', checkable ? 'menuitemcheckbox' : 'menuitem');
      if (checkable) b.setAttribute('aria-checked', String(it.checked));
      if (withMarks) {
        // every item keeps the column, so the titles line up
        const mark = document.createElement('span');
        mark.className = 'menu-check';
        mark.setAttribute('aria-hidden', 'true');
        mark.textContent = checkable && it.checked ? '✓' : '';
        b.append(mark, document.createTextNode(it.label));
      } else {
        b.textContent = it.label;
      }
      // the focus goes back first: what the item opens gives it back there
      b.addEventListener('click', () => { closeMenu(true); it.run(); });
      menu.appendChild(b);
    }
    menuReturn = returnTo || null;
    menuClosed = onClose || null;
    menu.hidden = false;
    const r = menu.getBoundingClientRect();
    menu.style.left = clamp(x, 4, window.innerWidth - r.width - 4) + 'px';
    menu.style.top = clamp(y, 4, window.innerHeight - r.height - 4) + 'px';
    menu.querySelector('.menu-item').focus();
  }
  function closeMenu(restoreFocus) {
    if (menu.hidden) return;
    menu.hidden = true;
    if (restoreFocus && menuReturn && menuReturn.isConnected) menuReturn.focus();
    menuReturn = null;
    const closed = menuClosed;
    menuClosed = null;
    if (closed) closed();
  }
  menu.addEventListener('keydown', (e) => {
    const items = [...menu.querySelectorAll('.menu-item')];
    const i = items.indexOf(document.activeElement);
    if (e.key === 'ArrowDown') { items[(i + 1) % items.length].focus(); e.preventDefault(); }
    else if (e.key === 'ArrowUp') { items[(i - 1 + items.length) % items.length].focus(); e.preventDefault(); }
    else if (e.key === 'Home') { items[0].focus(); e.preventDefault(); }
    else if (e.key === 'End') { items[items.length - 1].focus(); e.preventDefault(); }
    else if (e.key === 'Escape') { closeMenu(true); e.preventDefault(); e.stopPropagation(); }
    else if (e.key === 'Tab') { closeMenu(true); e.preventDefault(); }
  });
  document.addEventListener('pointerdown', (e) => { if (!menu.hidden && !menu.contains(e.target)) closeMenu(false); }, true);
  window.addEventListener('blur', () => closeMenu(false));
  scroller.addEventListener('scroll', () => closeMenu(false), { passive: true });

  function groupMenu(g, x, y, returnTo) {
    openMenu([
      { label: 'Add Link…', run: () => post({ action: 'addLink', groupId: g.id }) },
      { label: 'Edit Group…', run: () => post({ action: 'editGroup', groupId: g.id }) },
      { label: 'Duplicate Group', run: () => post({ action: 'cloneGroup', groupId: g.id }) },
      { label: g.collapsed ? 'Expand' : 'Collapse', run: () => post({ action: 'toggleCollapse', groupId: g.id }) },
      '-',
      { label: 'Delete Group…', danger: true, run: () => post({ action: 'deleteGroup', groupId: g.id }) },
    ], x, y, returnTo);
  }
  function linkMenu(g, l, x, y, returnTo) {
    openMenu([
      { label: 'Open', run: () => post({ action: 'click', linkId: l.id }) },
      { label: 'Edit Link…', run: () => post({ action: 'editLink', linkId: l.id, groupId: g.id }) },
      '-',
      // the focus stays in the list, on the link that takes its place
      { label: 'Delete Link', danger: true, run: () => deleteFromKeyboard(g, l) },
    ], x, y, returnTo);
  }

  function deleteLink(g, l) {
    post({ action: 'deleteLinkDirect', groupId: g.id, linkId: l.id });
    applyDeleteLink(g.id, l.id);
    announce('Deleted ' + l.title);
  }
