// Stamps of the find box at work, kept in window.__find (performance.now):
// each keydown (capture listener), each run of the find code (its timer of
// `wait` ms, timed by wrapping setTimeout), each time the match count is
// rewritten ("applied", a microtask after the run) and the frame after it:
// "drawn" is a message posted from that frame's requestAnimationFrame,
// which runs once the main thread has done the frame's style, layout and
// paint; "nextRaf" is the following frame's callback.
// Set __find.noWait to run the find code's timer at once (a what-if).
// Loaded before the page's script (browser) or into a loaded page (program).
(function findProbe(wait) {
  if (window.__find) return true;
  const now = () => performance.now();
  const rec = window.__find = { keys: [], runs: [], frames: [], noWait: false };
  document.addEventListener('keydown', (e) => { rec.keys.push({ key: e.key, at: now() }); }, true);
  const setTimer = window.setTimeout;
  window.setTimeout = function (fn, ms, ...rest) {
    if (typeof fn !== 'function' || ms !== wait) return setTimer.call(this, fn, ms, ...rest);
    const timed = function (...a) {
      const start = now();
      try { return fn.apply(this, a); } finally { rec.runs.push({ start, end: now() }); }
    };
    return setTimer.call(this, timed, rec.noWait ? 0 : ms, ...rest);
  };
  const observe = () => new MutationObserver(() => {
    const frame = { applied: now() };
    rec.frames.push(frame);
    requestAnimationFrame(() => {
      frame.raf = now();
      const channel = new MessageChannel();
      channel.port1.onmessage = () => { frame.drawn = now(); };
      channel.port2.postMessage(0);
      requestAnimationFrame(() => { frame.nextRaf = now(); });
    });
  }).observe(document.getElementById('find-status'), { childList: true, characterData: true, subtree: true });
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', observe);
  else observe();
  return true;
})
