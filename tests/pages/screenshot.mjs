// Renders the board and both dialogs, light and dark, to /tmp/shots for a look.
// Not part of the test run: node screenshot.mjs
import { mkdirSync } from 'node:fs';
import { launch, openPage, boardHtml, linkDialogHtml, groupDialogHtml, exampleLibrary, link } from './harness.mjs';

const out = process.env.SHOTS_DIR || '/tmp/shots';
mkdirSync(out, { recursive: true });
const lib = exampleLibrary();
lib[3].collapsed = false;
const script = link('Nightly backup', '🗄️', '#14b8a6', 'Shell',
  'set -e\ncd ~/Projects/website\nrsync -a --delete ./public/ backup@db.example.com:/srv/www/\necho "done at $(date)"\n');
const editedGroup = { ...lib[1], icon: '🖥️', headerColor: '#1e3a8a', bgColor: '#334155' };

// what the app says about the board: two links that cannot start, and notices
async function withNotices(page) {
  await page.evaluate(([a, b]) => {
    setHealth({ [a]: 'code editor is not installed', [b]: 'ssh is not installed' });
    showNotice({ kind: 'error', title: 'Could not open “Dev Docs”', detail: 'The web browser did not start.\nchromium: command not found\nExit status 127' });
    showNotice({ kind: 'info', title: 'Link deleted', detail: '“DB Server” was removed from Servers.', action: { label: 'Undo', message: { action: 'undo' } } });
  }, [lib[0].links[0].id, lib[1].links[1].id]);
}

const shots = [
  ['board', boardHtml(lib), 900, 650],
  ['board-notices', boardHtml(lib), 900, 650, withNotices],
  ['board-notices-small', boardHtml(lib), 600, 400, withNotices],
  ['board-small', boardHtml(lib), 600, 400],
  ['board-empty', boardHtml([]), 900, 650],
  ['link-add', linkDialogHtml(null), 700, 460],
  ['link-edit', linkDialogHtml(lib[0].links[3]), 700, 460],
  ['link-edit-lines', linkDialogHtml(script), 700, 460],
  ['link-edit-narrow', linkDialogHtml(script), 480, 560],
  ['group-add', groupDialogHtml(null), 500, 500],
  ['group-edit', groupDialogHtml(editedGroup), 500, 500],
];

const { browser, close } = await launch();
try {
  for (const scheme of ['light', 'dark']) {
    for (const [name, html, width, height, prepare] of shots) {
      const { page, context, errors } = await openPage(browser, html, { width, height, colorScheme: scheme });
      if (name === 'board') await page.hover('.link >> nth=5');
      if (prepare) await prepare(page);
      const file = `${out}/${name}-${scheme}.png`;
      await page.screenshot({ path: file, animations: 'disabled' });
      if (errors.length) console.error(name, scheme, errors);
      console.log(file);
      await context.close();
    }
  }
} finally {
  await close();
}
