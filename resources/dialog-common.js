'use strict';
// What the link and the group dialog share. Each page's own script comes
// after this one and defines what these call: `fields` (its inputs by the
// name the app knows them by) and refresh() (its preview).
const HANDLER = 'vantarel';
function post(body) {
  try {
    const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers[HANDLER];
    if (h && typeof h.postMessage === 'function') h.postMessage(body);
  } catch (_) {
    // outside the app (plain browser) there is nobody to tell
  }
}

const $ = (id) => document.getElementById(id);

// The item the dialog shows, as the app wrote it, or null.
function readItem(text) {
  try {
    const v = JSON.parse(text);
    return v && typeof v === 'object' && !Array.isArray(v) ? v : null;
  } catch (_) {
    return null; // unfilled template: behave as an add dialog
  }
}
const str = (v, d) => (typeof v === 'string' ? v : d);

// A preset grid is one Tab stop: the arrows move inside it, Space or Enter
// picks, and Tab comes back to the one picked.
function presetGrid(label) {
  const box = document.createElement('div');
  box.className = 'presets';
  box.setAttribute('role', 'radiogroup');
  box.setAttribute('aria-label', label);
  box.addEventListener('keydown', (e) => {
    const items = [...box.children];
    const i = items.indexOf(document.activeElement);
    if (i < 0 || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    const n = items.length;
    const to = { ArrowRight: i + 1, ArrowDown: i + 1, ArrowLeft: i - 1, ArrowUp: i - 1, Home: 0, End: n - 1 }[e.key];
    if (to === undefined) return;
    e.preventDefault();
    const b = items[(to + n) % n];
    for (const x of items) x.tabIndex = x === b ? 0 : -1;
    b.focus();
  });
  box.addEventListener('focusout', (e) => { if (!box.contains(e.relatedTarget)) syncGrid(box); });
  return box;
}
function presetButton(className, label, pick) {
  const b = document.createElement('button');
  b.type = 'button';
  b.className = className;
  b.tabIndex = -1;
  b.setAttribute('role', 'radio');
  b.setAttribute('aria-checked', 'false');
  b.setAttribute('aria-label', label);
  b.addEventListener('click', pick);
  return b;
}
// the picked preset is the grid's stop, else its first
function syncGrid(box) {
  const items = [...box.children];
  const on = items.find((b) => b.getAttribute('aria-checked') === 'true') || items[0];
  for (const b of items) b.tabIndex = b === on ? 0 : -1;
}

// Only a plain colour is shown: #rrggbb, #rgb or a CSS colour name, the rule
// of the board page and the program (board/colours.js, colours.cpp).
const COLOUR_NAMES = new Set(('aliceblue antiquewhite aqua aquamarine azure beige bisque black blanchedalmond blue ' +
  'blueviolet brown burlywood cadetblue chartreuse chocolate coral cornflowerblue cornsilk crimson cyan darkblue ' +
  'darkcyan darkgoldenrod darkgray darkgreen darkgrey darkkhaki darkmagenta darkolivegreen darkorange darkorchid ' +
  'darkred darksalmon darkseagreen darkslateblue darkslategray darkslategrey darkturquoise darkviolet deeppink ' +
  'deepskyblue dimgray dimgrey dodgerblue firebrick floralwhite forestgreen fuchsia gainsboro ghostwhite gold ' +
  'goldenrod gray green greenyellow grey honeydew hotpink indianred indigo ivory khaki lavender lavenderblush ' +
  'lawngreen lemonchiffon lightblue lightcoral lightcyan lightgoldenrodyellow lightgray lightgreen lightgrey ' +
  'lightpink lightsalmon lightseagreen lightskyblue lightslategray lightslategrey lightsteelblue lightyellow lime ' +
  'limegreen linen magenta maroon mediumaquamarine mediumblue mediumorchid mediumpurple mediumseagreen ' +
  'mediumslateblue mediumspringgreen mediumturquoise mediumvioletred midnightblue mintcream mistyrose moccasin ' +
  'navajowhite navy oldlace olive olivedrab orange orangered orchid palegoldenrod palegreen paleturquoise ' +
  'palevioletred papayawhip peachpuff peru pink plum powderblue purple rebeccapurple red rosybrown royalblue ' +
  'saddlebrown salmon sandybrown seagreen seashell sienna silver skyblue slateblue slategray slategrey snow ' +
  'springgreen steelblue tan teal thistle tomato transparent turquoise violet wheat white whitesmoke yellow ' +
  'yellowgreen').split(' '));
function validColor(c) {
  return typeof c === 'string' &&
    (/^#(?:[0-9a-f]{3}|[0-9a-f]{6})$/i.test(c) || (/^[a-z]{1,20}$/i.test(c) && COLOUR_NAMES.has(c.toLowerCase())));
}

// A field shows its text as the engine allows: an input drops line breaks
// and stops at 524,288 characters, a textarea turns \r\n and a lone \r into
// \n. What the item held is kept beside it, so a field left alone saves
// exactly that.
function setField(f, text) {
  f.value = text;
  f._given = text;
  f._shown = f.value;
}
const given = (f) => (f.value === f._shown ? f._given : f.value);
// Blanks count only for telling an empty title. A title typed is trimmed;
// one left alone comes back as held, so the app sees it unchanged.
const titleText = (f) => (f.value === f._shown ? f._given : f.value.trim());

// The program's own rule for a text it saves: no U+0000 and at most `max`
// characters (code points, as the program counts them).
function textError(text, max) {
  if (text.includes('\0')) return 'A NUL character (U+0000) cannot be saved.';
  if (text.length <= max) return '';
  let n = 0;
  for (const _ of text) if (++n > max) return 'At most ' + max.toLocaleString('en-US') + ' characters can be saved here.';
  return '';
}
// Shows the first field of `v` over its limit in `limits`; false if there is one.
function withinLimits(v, limits) {
  for (const name of Object.keys(limits)) {
    const error = textError(v[name], limits[name]);
    if (error) { showFieldError(name, error); return false; }
  }
  return true;
}
// Under its field; the program calls it too, for a save it refused.
function errorFor(f) {
  let p = document.getElementById(f.id + '-error');
  if (!p) {
    p = document.createElement('p');
    p.className = 'error';
    p.id = f.id + '-error';
    p.setAttribute('role', 'alert');
    f.closest('.field').appendChild(p);
  }
  return p;
}
function showFieldError(name, text) {
  const f = fields[name];
  if (!f) return;
  f.setAttribute('aria-invalid', 'true');
  errorFor(f).textContent = String(text);
  f.focus();
}
function clearError(f) {
  f.removeAttribute('aria-invalid');
  const p = document.getElementById(f.id + '-error');
  if (p) p.textContent = '';
}

function cancelDialog() {
  post({ action: 'cancel' });
}

// Called by the app when what this dialog edits was removed from the library
// meanwhile: the form keeps what the user typed, and Save becomes an offer to
// add it as a new one.
let addAsNew = false;
function targetGone(text) {
  addAsNew = true;
  $('gone-error').textContent = String(text);
  $('save').textContent = 'Add as New';
}

// The app's markup for the elements it fills (the title and the edit
// buttons), by their data-fill name; what the program decided, not the page.
function fillParts(parts) {
  if (!parts || typeof parts !== 'object') return;
  for (const el of document.querySelectorAll('[data-fill]')) {
    const markup = parts[el.dataset.fill];
    if (typeof markup === 'string') el.innerHTML = markup;
  }
}

// The start of showing a dialog again: on screen, with the app's title and
// buttons, and nothing left of the last one's errors or its offer to add.
function resetDialog(parts) {
  parked = false;
  document.body.style.visibility = '';
  fillParts(parts);
  for (const f of Object.values(fields)) clearError(f);
  addAsNew = false;
  $('gone-error').textContent = '';
  $('save').textContent = 'Save';
}

// Called by the app once the window shows the page: selecting text sets the
// X selection, which must not meet the window's first paint.
function dialogShown() {
  fields.title.select();
}

// The icon is one emoji: one grapheme cluster, so a flag, a joined family or
// a keycap counts as one. What is typed or pasted takes the place of the one
// there; a piece that joins it (a joiner, a skin tone, the second half of a
// flag) stays with it. An engine without Intl.Segmenter leaves the text be.
const segmenter = window.Intl && Intl.Segmenter ? new Intl.Segmenter(undefined, { granularity: 'grapheme' }) : null;
function keepOneGrapheme(f, before) {
  const now = f.value;
  if (!segmenter || now === before) return;
  let p = 0;
  while (p < before.length && p < now.length && now[p] === before[p]) p++;
  let s = 0;
  while (s < before.length - p && s < now.length - p && now[now.length - 1 - s] === before[before.length - 1 - s]) s++;
  const from = p, to = now.length - s; // what came in
  if (from === to) return; // only taken away
  const hit = [...segmenter.segment(now)].find((g) => g.index < to && g.index + g.segment.length > from && g.segment.trim() !== '');
  f.value = hit ? hit.segment : before;
  f.setSelectionRange(f.value.length, f.value.length);
}
// WebKitGTK hands in every typed character as a composition of its own that
// ends at once (no compositionstart): what came in is known at its end.
function oneGlyphField(f) {
  let before = f.value, composing = null;
  f.addEventListener('beforeinput', () => { if (composing === null) before = f.value; });
  f.addEventListener('compositionstart', () => { composing = f.value; });
  f.addEventListener('compositionend', () => {
    keepOneGrapheme(f, composing === null ? before : composing);
    composing = null;
    refresh();
  });
  // runs before the form's own input listener, which refreshes the preview
  f.addEventListener('input', (e) => { if (!e.isComposing && composing === null) keepOneGrapheme(f, before); });
  // the caret goes after the glyph, never before it
  const caretToEnd = () => { if (f.selectionStart === f.selectionEnd) f.setSelectionRange(f.value.length, f.value.length); };
  f.addEventListener('focus', caretToEnd);
  f.addEventListener('click', caretToEnd);
}

// Called by the app when the dialog closes and the page waits for the next.
// Hidden, not taken out: a page whose elements leave and come back grew the
// web process with every dialog.
let parked = false;
function parkDialog() {
  parked = true;
  if (document.activeElement) document.activeElement.blur();
  document.body.style.visibility = 'hidden';
}
