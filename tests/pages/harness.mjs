// Shared set-up for the page tests and the screenshot script: fills the
// templates the way the app does and loads them into Debian's chromium.
import { readFileSync, mkdtempSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
export const resources = join(here, '..', '..', 'resources');

// The edit buttons the app puts into the link dialog (src/dialogs/link_dialog.cpp).
export const EDIT_BUTTONS =
  "<button type='button' class='btn btn-delete' data-action='delete'>Delete</button>" +
  "<button type='button' class='btn btn-duplicate' data-action='duplicate'>Duplicate</button>";

// The board page exists only put together from resources/board/: the one the
// build made when ctest names it, else made here by the build's own script.
let boardPage = null;
function assembledBoardPage() {
  if (boardPage !== null) return boardPage;
  const built = process.env.VANTAREL_BOARD_PAGE;
  if (built) return (boardPage = readFileSync(built, 'utf8'));
  const dir = mkdtempSync(join(tmpdir(), 'vantarel-board-'));
  try {
    const out = join(dir, 'main.html');
    execFileSync('cmake', [`-DOUT=${out}`, '-P', join(here, '..', '..', 'cmake', 'inline_page.cmake')],
      { stdio: ['ignore', 'ignore', 'inherit'] });
    return (boardPage = readFileSync(out, 'utf8'));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export function template(name) {
  if (name === 'main.html') return assembledBoardPage();
  return readFileSync(join(resources, name), 'utf8');
}

// JSON as the app puts it into a page: "/" and "<" escaped so no string can
// end the script element or change how the page is parsed.
export function pageJson(value) {
  return JSON.stringify(value).replace(/\//g, '\\/').replace(/</g, '\\u003c');
}

// One left-to-right pass; inserted text is never scanned again.
export function fill(text, values) {
  return text.replace(/\{\{([A-Z_]+)\}\}/g, (m, key) => (key in values ? values[key] : m));
}

// What the program puts into every dialog page: the shared style and script.
export const dialogShared = () => ({
  DIALOG_STYLE: template('dialog-common.css'),
  DIALOG_SCRIPT: template('dialog-common.js'),
});

export const boardHtml = (groups) => fill(template('main.html'), { GROUPS_JSON: pageJson(groups) });

export const linkDialogHtml = (link) => fill(template('dialog.html'), {
  ...dialogShared(),
  DIALOG_TITLE: link ? 'Edit Link' : 'Add New Link',
  LINK_JSON: link ? pageJson(link) : 'null',
  EDIT_BUTTONS: link ? EDIT_BUTTONS : '',
});

export const groupDialogHtml = (group) => fill(template('group-dialog.html'), {
  ...dialogShared(),
  DIALOG_TITLE: group ? 'Edit Group' : 'Add New Group',
  GROUP_JSON: group ? pageJson({ title: group.title, headerColor: group.headerColor, bgColor: group.bgColor, icon: group.icon }) : 'null',
  EDIT_BUTTONS: '',
});

// `values` is what the app puts into {{SHORTCUT_JSON}}: current, default, problem.
export const shortcutDialogHtml = (values) => fill(template('shortcut-dialog.html'), {
  ...dialogShared(),
  DIALOG_TITLE: 'Shortcut',
  SHORTCUT_JSON: pageJson(values),
});

// Playwright gives every launch a fresh temporary profile of its own.
// `extraArgs` are more chromium switches (benchmarks).
export async function launch(extraArgs = []) {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      ...extraArgs,
    ],
  });
  const close = () => browser.close();
  return { browser, close };
}

// A page with the app's message handler replaced by a recorder. Page errors
// and any request the page tries to make are recorded too. `init` runs in the
// page after the recorder is in place, before any page script; `clock` puts
// the page on Playwright's fake clock from the start.
export async function openPage(browser, html, { width = 900, height = 650, colorScheme = 'light', init = null, clock = false } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, colorScheme });
  // installed on the context before the page exists, so it is in place before any page script runs
  await context.addInitScript(() => {
    window.__posted = [];
    window.__ran = [];
    window.webkit = { messageHandlers: { vantarel: { postMessage: (body) => { window.__posted.push(JSON.parse(JSON.stringify(body))); } } } };
  });
  if (init) await context.addInitScript(init);
  if (clock) await context.clock.install();
  const page = await context.newPage();
  const errors = [];
  const requests = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  // The program's own icon scheme is served by the program, never the network.
  const own = (url) => url.startsWith('data:') || url.startsWith('vantarel-icon:') || url === 'about:blank';
  page.on('request', (r) => { if (!own(r.url())) requests.push(r.url()); });
  await page.setContent(html);
  // Where the focus went is told on every move; a test asks for it by name.
  const posted = () => page.evaluate(() => window.__posted.filter((m) => m.action !== 'focusAt'));
  const focusTold = () => page.evaluate(() => window.__posted.filter((m) => m.action === 'focusAt'));
  const clearPosted = () => page.evaluate(() => { window.__posted.length = 0; });
  return { page, context, errors, requests, posted, focusTold, clearPosted };
}

let n = 0;
const id = (prefix) => `${prefix}-${String(++n).padStart(4, '0')}`;

export function link(title, icon, color, actionType, payload) {
  return { id: id('L'), title, icon, color, actionType, payload };
}
export function group(title, x, y, links, more = {}) {
  return {
    id: id('G'), title, x, y, w: 180, h: 250, headerColor: '#1a202c', bgColor: '#2d3748',
    icon: '', collapsed: false, links, ...more,
  };
}

// The example library a first start shows.
export function exampleLibrary() {
  return [
    group('VSCode', 20, 20, [
      link('Project01', '📊', '#3b82f6', 'VS Code', '/Users'),
      link('[Project02]', '➕', '#22c55e', 'VS Code', '/Users'),
      link('Config Files', '📄', '#f97316', 'Finder', '/Users'),
      link('Dev Docs', '📝', '#a855f7', 'Chrome', 'https://developer.example.com/docs'),
    ]),
    group('Servers', 280, 20, [
      link('192.168.1.20', '💻', '#14b8a6', 'Terminal', 'ssh admin@192.168.1.20'),
      link('DB Server', '🗄️', '#ef4444', 'Terminal', 'ssh admin@db.example.com'),
      link('AWS Console', '☁️', '#eab308', 'Chrome', 'https://console.example.com'),
      link('Prod Website', '🌐', '#22c55e', 'Chrome', 'https://www.example.com'),
    ]),
    group('Segédappok', 540, 20, [
      link('Képernyőfotó', '📷', '#ec4899', 'Shell', 'screencapture -i ~/Desktop/screenshot.png'),
      link('Szöveg Converter', '📦', '#14b8a6', 'Finder', '/Applications'),
      link('SQL Tool', '💿', '#3b82f6', 'Finder', '/Applications'),
      link('Automator Script', '⚙️', '#a855f7', 'Shell', 'automator ~/Scripts/myscript.workflow'),
    ]),
    group('Munka', 20, 300, [
      link('Kliens Projekt', '📧', '#3b82f6', 'VS Code', '/Users'),
      link('Feladatok', '🚀', '#ec4899', 'Chrome', 'https://tasks.example.com'),
      link('Meeting Link', '📩', '#22c55e', 'Chrome', 'https://meet.example.com'),
      link('Jegyzetek', '📍', '#f97316', 'Finder', '~/Documents/Notes'),
    ]),
  ];
}
