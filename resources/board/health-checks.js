  // ---------- health checks ----------
  // The app checks the links when asked: once the board is on screen, and
  // whenever the window comes back into view.
  // At most one request a second; one asked for sooner is sent when the second
  // is over, so a window shown right after a check is still checked again.
  let lastCheck = 0, pendingCheck = 0;
  function askForCheck() {
    if (pendingCheck) return;
    const wait = lastCheck ? lastCheck + 1000 - Date.now() : 0;
    if (wait > 0 && wait <= 1000) {
      pendingCheck = setTimeout(() => { pendingCheck = 0; askForCheck(); }, wait);
      return;
    }
    lastCheck = Date.now();
    post({ action: 'checkHealth' });
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') askForCheck();
  });
