  // ---------- keyboard ----------
  board.addEventListener('keydown', (e) => {
    const t = e.target;
    if (t.classList.contains('link-main') && e.altKey && (e.key === 'ArrowUp' || e.key === 'ArrowDown')) {
      const g = groupOf(t), l = linkOf(t);
      const i = g.links.indexOf(l);
      const j = i + (e.key === 'ArrowUp' ? -1 : 1);
      e.preventDefault();
      if (j < 0 || j >= g.links.length) return;
      sendReorder(g, l, j);
      focusLink(l);
      announce(l.title + ' moved to position ' + (j + 1) + ' of ' + g.links.length);
      return;
    }
    if (t.classList.contains('resize-handle') && e.key.startsWith('Arrow')) {
      const g = groupOf(t), el = groupEl.get(g);
      const step = e.shiftKey ? 50 : 10;
      let w = el.offsetWidth, h = el.offsetHeight;
      if (e.key === 'ArrowLeft') w -= step;
      if (e.key === 'ArrowRight') w += step;
      if (e.key === 'ArrowUp') h -= step;
      if (e.key === 'ArrowDown') h += step;
      e.preventDefault();
      sendResizeGroup(g, Math.max(MIN_W, w), Math.max(MIN_H, h));
      t.focus();
    }
  });
