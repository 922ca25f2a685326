// Stamps of the find box at work, kept in window.__find (performance.now):
// each keydown (capture listener), each run of the find code (the find box's
// input handler, between a capture listener on the document, which runs
// before it, and a bubbling one, which runs after it), each time the match
// count is rewritten ("applied", a microtask after the run) and the frame
// after it: "drawn" is a message posted from that frame's
// requestAnimationFrame, which runs once the main thread has done the
// frame's style, layout and paint; "nextRaf" is the following frame's callback.
// Loaded into a loaded page (browser and program alike).
(function findProbe() {
  if (window.__find) return true;
  const now = () => performance.now();
  const rec = window.__find = { keys: [], runs: [], frames: [] };
  const filter = document.getElementById('filter');
  document.addEventListener('keydown', (e) => { rec.keys.push({ key: e.key, at: now() }); }, true);
  let start = 0;
  document.addEventListener('input', (e) => { if (e.target === filter) start = now(); }, true);
  document.addEventListener('input', (e) => { if (e.target === filter) rec.runs.push({ start, end: now() }); });
  new MutationObserver(() => {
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
  return true;
})
