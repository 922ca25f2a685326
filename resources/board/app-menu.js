  // ---------- the program's menu ----------
  // Everything the tray menu offers, for desktops that have no tray or draw
  // no item menus. The app sends the items with their check marks; choosing
  // one asks the app to run it, by its title.
  const appMenuButton = document.getElementById('app-menu');
  let appMenuItems = [];
  function setAppMenu(items) {
    appMenuItems = Array.isArray(items) ? items.filter((it) => it && (it.separator || typeof it.title === 'string')) : [];
    appMenuButton.hidden = appMenuItems.length === 0;
  }
  function openAppMenu() {
    if (!appMenuItems.length) return;
    const r = appMenuButton.getBoundingClientRect();
    const items = appMenuItems.map((it) => (it.separator ? '-' : {
      label: it.title,
      checked: typeof it.checked === 'boolean' ? it.checked : undefined,
      run: () => post({ action: 'menuItem', title: it.title }),
    }));
    openMenu(items, r.right - 200, r.bottom + 4, appMenuButton,
      () => appMenuButton.setAttribute('aria-expanded', 'false'));
    appMenuButton.setAttribute('aria-expanded', 'true');
  }
  // a click on the open menu's button closes it on the press, then opens it anew
  appMenuButton.addEventListener('click', openAppMenu);
  appMenuButton.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowDown') { openAppMenu(); e.preventDefault(); }
  });
