  // ---------- find results ----------
  // The list under the find box: a fixed set of rows made once and changed
  // in place, so a keystroke touches these rows and nothing else. A row is
  // an entry: { link, group }, { app } or { typed } (an address or a path
  // as typed, which only the board can take).
  const RESULT_ROWS = 9;        // at most; fewer when the window is short
  const RESULT_PITCH = 44;      // a row's height, for how many fit
  const OPENS_MAX = 64;         // characters of what a row opens before it is cut in the middle
  const resultsBox = document.getElementById('find-results');
  const resultProto = document.getElementById('result-template').content.firstElementChild;
  const failedIcons = new Set(); // icon addresses that did not load: the fallback at once next time
  const resultRows = [];
  for (let i = 0; i < RESULT_ROWS; i++) {
    const row = resultProto.cloneNode(true);
    row.id = 'find-opt-' + i;
    row.hidden = true;
    row._img = row.querySelector('img');
    row._glyph = row.querySelector('.result-glyph');
    // Texts change in place: a text node replaced between two keystrokes
    // ends the find box's undo step, and Ctrl+Z then takes back one letter.
    const textOf = (sel) => row.querySelector(sel).appendChild(document.createTextNode(''));
    row._glyphText = textOf('.result-glyph');
    row._title = textOf('.result-title');
    row._opens = textOf('.result-opens');
    row._where = textOf('.result-where');
    row._add = row.querySelector('.result-add');
    row._shown = {};
    row._img.addEventListener('error', () => {
      failedIcons.add(row._shown.src);
      row._img.hidden = true;
      row._glyph.hidden = false;
    });
    resultRows.push(row);
  }
  resultsBox.append(...resultRows);

  // How many rows fit below the toolbar with some board left in view.
  const fittingRows = () => clamp(Math.floor((window.innerHeight - 160) / RESULT_PITCH), 3, RESULT_ROWS);

  function shortenMiddle(s, max) {
    const chars = [...s];
    if (chars.length <= max) return s;
    const head = Math.ceil((max - 1) / 2), tail = max - 1 - head;
    return chars.slice(0, head).join('') + '…' + chars.slice(chars.length - tail).join('');
  }

  // A desktop entry's command without its field codes (%u, %F...).
  const commandOf = (exec) => exec.replace(/\s*%[a-zA-Z]/g, '').replace(/%%/g, '%').trim();

  function linkOpens(l) {
    if (!l.payload) return opensText(l);
    return l.payload;
  }

  const iconAddress = (kind, id) => ICON_SCHEME + '//' + kind + '/' + encodeURIComponent(id) + '?s=22';

  // What a row shows for an entry: icon (a glyph, else an image), title,
  // what it opens, where it lives.
  function resultLooks(e) {
    if (e.link) {
      const l = e.link;
      return { glyph: l.icon, src: l.icon ? '' : iconAddress('link', l.id), title: l.title, opens: linkOpens(l),
        where: e.group.title || 'Untitled group', add: false };
    }
    if (e.app) {
      const a = e.app;
      return { glyph: '', src: a.icon, title: a.name, opens: commandOf(a.exec) || a.generic,
        where: 'Application', add: true };
    }
    const address = e.typed.kind === 'address';
    return { glyph: address ? '🌐' : '📁', src: '', title: e.typed.text,
      opens: address ? 'A web address: Ctrl+Enter adds it to the board' : 'A path: Ctrl+Enter adds it to the board',
      where: 'Typed', add: true };
  }

  // Only what differs from what the row shows is written.
  function fillRow(row, e, selected) {
    const was = row._shown, v = resultLooks(e);
    row._entry = e;
    if (was.title !== v.title) row._title.data = v.title;
    if (was.opens !== v.opens) row._opens.data = shortenMiddle(v.opens, OPENS_MAX);
    if (was.where !== v.where) row._where.data = v.where;
    if (was.title !== v.title || was.opens !== v.opens) row.title = v.opens ? v.title + '\n' + v.opens : v.title;
    if (was.glyph !== v.glyph) row._glyphText.data = v.glyph;
    if (was.src !== v.src) {
      const image = v.src !== '' && !failedIcons.has(v.src);
      if (image) row._img.src = v.src; else row._img.removeAttribute('src');
      row._img.hidden = !image;
      row._glyph.hidden = image;
    }
    if (was.add !== v.add) row._add.hidden = !v.add;
    if (was.selected !== selected) {
      row.setAttribute('aria-selected', String(selected));
      row.classList.toggle('selected', selected);
    }
    if (row.hidden) row.hidden = false;
    row._shown = { ...v, selected };
  }

  // `entries` fill the first rows, `selected` is the index of the selected one.
  function showResults(entries, selected) {
    resultRows.forEach((row, i) => {
      if (i < entries.length) fillRow(row, entries[i], i === selected);
      else if (!row.hidden) { row.hidden = true; row._entry = null; }
    });
    if (resultsBox.hidden) resultsBox.hidden = false;
    return selected >= 0 && selected < entries.length ? resultRows[selected].id : '';
  }
  function hideResults() {
    if (resultsBox.hidden) return;
    resultsBox.hidden = true;
    for (const row of resultRows) { row.hidden = true; row._entry = null; }
  }

  // The focus stays in the find box whatever is clicked in the list.
  resultsBox.addEventListener('mousedown', (e) => e.preventDefault());
  resultsBox.addEventListener('click', (e) => {
    const row = e.target.closest('.result');
    if (!row || !row._entry) return;
    if (e.target.closest('.result-add')) addResult(row._entry);
    else runResult(row._entry, e);
  });
