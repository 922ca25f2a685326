  // ---------- automatic icons ----------
  // A link with no glyph of its own shows the icon of what it opens, drawn
  // and served by the program (vantarel-icon:). The images are asked for
  // only once the first frame is painted; until one comes, and where there
  // is none, the row shows its glyph box as before.
  const ICON_PX = 18;
  let iconsStarted = false;
  let iconsWaiting = [];
  // A link's address changes with what it opens, so an edited link is never
  // shown an icon the engine kept for it before.
  function iconVersion(l) {
    const text = l.actionType + '\n' + l.payload;
    let h = 0;
    for (let i = 0; i < text.length; i++) h = (Math.imul(h, 31) + text.charCodeAt(i)) | 0;
    return (h >>> 0).toString(36);
  }
  const iconAddressOf = (l) =>
    'vantarel-icon://link/' + encodeURIComponent(l.id) + '?s=' + ICON_PX + '&v=' + iconVersion(l);

  function showLinkIcon(box, l) {
    box.textContent = l.icon;
    if (l.icon) return;
    const img = document.createElement('img');
    img.className = 'auto-icon';
    img.alt = '';
    img.draggable = false;
    img.addEventListener('load', () => box.classList.add('has-image'), { once: true });
    // No icon for it: the box stays as it was.
    img.addEventListener('error', () => { img.remove(); box.classList.remove('has-image'); }, { once: true });
    img._src = iconAddressOf(l);
    box.appendChild(img);
    if (iconsStarted) img.src = img._src;
    else iconsWaiting.push(img);
  }

  function startIcons() {
    iconsStarted = true;
    for (const img of iconsWaiting) img.src = img._src;
    iconsWaiting = [];
  }
