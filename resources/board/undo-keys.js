  // Undo and redo are the app's: the page only asks. A field keeps its own
  // undo, and an open menu or a press on the board holds the keys, as a menu
  // or a drag in a native window would.
  function historyAction(e) {
    if (!e.ctrlKey || e.altKey || e.metaKey || e.isComposing) return '';
    // the letter as printed, or where it sits when the layout has no Latin letters
    const k = /^[a-z]$/i.test(e.key) ? e.key.toLowerCase() : ({ KeyZ: 'z', KeyY: 'y' })[e.code] || '';
    if (k === 'z') return e.shiftKey ? 'redo' : 'undo';
    return k === 'y' && !e.shiftKey ? 'redo' : '';
  }
  document.addEventListener('keydown', (e) => {
    const action = historyAction(e);
    if (!action || e.defaultPrevented) return;
    const t = e.target;
    if ((t.closest && t.closest('input, textarea, select')) || t.isContentEditable) return;
    e.preventDefault();
    if (!menu.hidden || gesture || pending) return;
    post({ action });
  });
