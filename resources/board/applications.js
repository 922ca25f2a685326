  // ---------- installed applications ----------
  // The program sends the applications the user can start once, after the
  // first frame, then only what changed. The list is replaced, never changed
  // in place, so the find index sees a change by identity.
  let applications = [];
  const ICON_SCHEME = 'vantarel-icon:';

  function normApp(a) {
    if (!a || typeof a !== 'object') return null;
    const id = text(a.id);
    if (!id) return null;
    const icon = text(a.icon);
    return {
      id, name: text(a.name) || id, generic: text(a.generic),
      keywords: Array.isArray(a.keywords) ? a.keywords.map(text).filter(Boolean) : [],
      exec: text(a.exec),
      // only the program's own icons: a page never loads from elsewhere
      icon: icon.startsWith(ICON_SCHEME) ? icon : '',
    };
  }

  function setApplications(list) {
    const seen = new Set();
    applications = (Array.isArray(list) ? list : []).map(normApp)
      .filter((a) => a && !seen.has(a.id) && seen.add(a.id));
    applicationsChanged();
  }

  // An upserted application keeps its place; a new one goes to the end.
  function changeApplications(change) {
    const c = change && typeof change === 'object' ? change : {};
    const gone = new Set(Array.isArray(c.remove) ? c.remove.map(text) : []);
    const next = applications.filter((a) => !gone.has(a.id));
    const at = new Map(next.map((a, i) => [a.id, i]));
    for (const raw of Array.isArray(c.upsert) ? c.upsert : []) {
      const a = normApp(raw);
      if (!a) continue;
      if (at.has(a.id)) next[at.get(a.id)] = a;
      else { at.set(a.id, next.length); next.push(a); }
    }
    applications = next;
    applicationsChanged();
  }

  window.setApplications = setApplications;
  window.changeApplications = changeApplications;
