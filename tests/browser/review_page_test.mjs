// The review pages that review_html_test renders from tests/report/fixtures,
// opened in headless Chromium: they load without an error and fetch nothing,
// their counts are the report's totals, the filter narrows the rows, links
// lead from a value to its line and back, writes from another instance stand
// out, hostile texts stay text, and everything reads with JavaScript off.
//
//   node review_page_test.mjs PAGES_DIR FIXTURES_DIR CHROMIUM
//
// Every check runs and is reported; the exit status is 1 when any failed.
import assert from 'node:assert/strict';
import { mkdtemp, readFile, readdir, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import puppeteer from 'puppeteer-core';

const [pagesDir, fixturesDir, chromium] = process.argv.slice(2);
if (!chromium) {
  console.error('usage: node review_page_test.mjs PAGES_DIR FIXTURES_DIR CHROMIUM');
  process.exit(2);
}

const STATUSES = ['written', 'consulted', 'selection', 'notRead'];

let failures = 0;
async function check(name, body) {
  try {
    await body();
    console.log(`ok - ${name}`);
  } catch (error) {
    failures += 1;
    console.log(`not ok - ${name}\n  ${String(error.stack || error).replaceAll('\n', '\n  ')}`);
  }
}

const profile = await mkdtemp(path.join(tmpdir(), 'lximport-chromium-'));
const args = [
  '--headless=new', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage', `--user-data-dir=${profile}`,
];
// Chromium's sandbox refuses to start as root (CI runs as root).
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });

// Opens a page, keeping every console error, script error and request.
async function open(name, { javaScript = true } = {}) {
  const page = await browser.newPage();
  const problems = [];
  const requests = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('request', (request) => requests.push(request.url()));
  await page.setJavaScriptEnabled(javaScript);
  const url = pathToFileURL(path.join(pagesDir, `${name}.html`)).href;
  await page.goto(url, { waitUntil: 'load' });
  return { page, problems, requests, url };
}

// What the page shows: its counts and the rows each part lists.
function shownRows(page) {
  return page.evaluate(() => {
    const visible = (element) => element.getClientRects().length > 0;
    const rows = (selector) => Array.from(document.querySelectorAll(selector)).filter(visible);
    const totals = {};
    for (const element of document.querySelectorAll('[data-total]')) {
      totals[element.getAttribute('data-total')] = visible(element) ? element.textContent : null;
    }
    const byStatus = {};
    for (const status of ['written', 'consulted', 'selection', 'notRead']) {
      byStatus[status] = rows(`#sources tr.st-${status}`).length;
    }
    return {
      totals,
      byStatus,
      values: rows('#sources tbody tr').length,
      notCarried: rows('#not-carried tbody tr').length,
      writes: rows('#targets tbody tr').length,
      valueKeys: rows('#sources tbody tr').map((row) => row.getAttribute('data-key')),
      writeSources: rows('#targets tbody tr').map((row) => row.cells[3].textContent),
      sections: Array.from(document.querySelectorAll('main > section')).map((section) => section.id),
      filterVisible: visible(document.getElementById('filter-bar')),
      shown: document.getElementById('shown').textContent,
    };
  });
}

function expectedCounts(report) {
  const values = report.sources.flatMap((source) => source.values.map((value) => ({ source, value })));
  const writes = report.targets.flatMap((target) => target.writes);
  return { values, writes };
}

async function setFilter(page, text) {
  await page.click('#filter', { clickCount: 3 });
  await page.keyboard.press('Backspace');
  if (text) await page.type('#filter', text);
  return shownRows(page);
}

const fixtures = (await readdir(fixturesDir)).filter((file) => file.endsWith('.json')).sort();
for (const file of fixtures) {
  const name = path.basename(file, '.json');
  const report = JSON.parse(await readFile(path.join(fixturesDir, file), 'utf8'));
  const { values, writes } = expectedCounts(report);

  for (const javaScript of [true, false]) {
    const mode = javaScript ? 'script on' : 'script off';
    const { page, problems, requests, url } = await open(name, { javaScript });
    await check(`${name} (${mode}): loads without console errors and fetches nothing`, async () => {
      assert.deepEqual(problems, []);
      assert.deepEqual(requests, [url]);
    });
    await check(`${name} (${mode}): counts and rows equal the report's totals`, async () => {
      const shown = await shownRows(page);
      for (const key of ['values', ...STATUSES]) assert.equal(shown.totals[key], String(report.totals[key]), key);
      for (const status of STATUSES) assert.equal(shown.byStatus[status], report.totals[status], status);
      assert.equal(shown.values, values.length);
      assert.equal(shown.notCarried, report.totals.notRead);
      assert.equal(shown.writes, writes.length);
      // What was not carried comes first; the filter needs the script.
      assert.deepEqual(shown.sections, ['not-carried', 'sources', 'targets']);
      assert.equal(shown.filterVisible, javaScript);
    });
    await check(`${name} (${mode}): every link leads to an element of the page`, async () => {
      const broken = await page.evaluate(() =>
        Array.from(document.querySelectorAll('a'))
          .filter((a) => !a.getAttribute('href').startsWith('#') || !document.getElementById(a.hash.slice(1)))
          .map((a) => a.getAttribute('href')));
      assert.deepEqual(broken, []);
    });
    await page.close();
  }

  await check(`${name}: prints without the filter box and with every row`, async () => {
    const { page } = await open(name);
    await page.emulateMediaType('print');
    const shown = await shownRows(page);
    assert.equal(shown.filterVisible, false);
    assert.equal(shown.values, values.length);
    assert.equal(shown.writes, writes.length);
    await page.close();
  });
}

await check('converted: the filter narrows the rows by form code, field name and status', async () => {
  const { page, problems } = await open('converted');
  const report = JSON.parse(await readFile(path.join(fixturesDir, 'converted.json'), 'utf8'));
  const { values, writes } = expectedCounts(report);
  const codeOf = new Map(report.sources.map((source) => [source.index, source.code]));
  const all = await shownRows(page);
  assert.equal(all.shown, `${all.values + all.notCarried + all.writes} of ${all.values + all.notCarried + all.writes} rows shown`);

  const byCode = await setFilter(page, 'F1099R');
  assert.equal(byCode.values, values.filter(({ source }) => source.code === 'F1099R').length);
  assert.equal(byCode.notCarried, values.filter(({ source, value }) => source.code === 'F1099R' && value.status === 'notRead').length);
  const from1099 = writes.filter((write) => write.sources.some((from) => codeOf.get(from.source) === 'F1099R'));
  assert.equal(byCode.writes, from1099.length);
  assert.ok(byCode.writeSources.every((text) => text.includes('F1099R')), byCode.writeSources.join(' | '));
  assert.match(byCode.shown, new RegExp(`^${byCode.values + byCode.notCarried + byCode.writes} of `));

  const byName = await setFilter(page, 'wages');
  assert.equal(byName.values, values.filter(({ value }) => value.name === 'WAGES').length);
  assert.ok(byName.valueKeys.every((key) => key.includes('WAGES')));

  const byStatus = await setFilter(page, 'notRead');
  assert.equal(byStatus.values, values.filter(({ value }) => value.status === 'notRead').length);
  assert.equal(byStatus.writes, 0);

  const both = await setFilter(page, 'FW2  written');
  assert.equal(both.values, values.filter(({ source, value }) => source.code === 'FW2' && value.status === 'written').length);

  const none = await setFilter(page, 'no-such-form');
  assert.equal(none.values + none.notCarried + none.writes, 0);
  const visibleGroups = await page.$$eval('[data-group]', (groups) => groups.filter((g) => !g.hidden).length);
  assert.equal(visibleGroups, 0);

  const cleared = await setFilter(page, '');
  assert.deepEqual(cleared, all);
  assert.deepEqual(problems, []);
  await page.close();
});

await check('converted: a written value links to its line, and the line back to the value', async () => {
  const { page } = await open('converted');
  const link = await page.$('#sources tr[data-key="FW2 EIN written"] a');
  assert.ok(link, 'the EIN row links to its line');
  await link.click();
  const line = await page.evaluate(() => {
    const row = document.getElementById(location.hash.slice(1));
    return { line: row.cells[0].textContent, copy: row.cells[1].textContent, written: row.cells[2].textContent,
             back: row.cells[3].querySelector('a').hash, self: location.hash };
  });
  assert.deepEqual({ line: line.line, copy: line.copy, written: line.written }, { line: '456', copy: '1', written: '36-4179255' });
  await page.click(`#targets a[href="${line.back}"]`);
  const back = await page.evaluate(() => document.getElementById(location.hash.slice(1)).getAttribute('data-key'));
  assert.equal(back, 'FW2 EIN written');

  // A link to a row the filter hides shows every row again.
  await setFilter(page, 'no-such-form');
  await page.evaluate((hash) => { location.hash = hash; }, line.self);
  await page.waitForFunction(() => document.getElementById('filter').value === '');
  const visible = await page.evaluate(() => document.getElementById(location.hash.slice(1)).getClientRects().length);
  assert.equal(visible, 1);
  await page.close();
});

await check('converted: writes from another instance stand out', async () => {
  const { page } = await open('converted');
  const rows = await page.$$eval('#targets tbody tr', (all) => all.map((row) => ({
    other: row.classList.contains('other-instance'),
    badge: row.textContent.includes('other instance'),
    background: getComputedStyle(row.cells[0]).backgroundColor,
    border: getComputedStyle(row.cells[0]).borderLeftWidth,
  })));
  const marked = rows.filter((row) => row.other);
  const plain = rows.filter((row) => !row.other);
  assert.equal(marked.length, 1);
  assert.ok(marked[0].badge);
  assert.ok(plain.every((row) => !row.badge && row.background !== marked[0].background && row.border !== marked[0].border));
  // The value it came from says so beside its link.
  const valueRow = await page.$eval('#sources tr[data-key="F1099R GROSSDIST written"]', (row) => row.textContent);
  assert.match(valueRow, /other instance/);
  await page.close();
});

await check('hostile: no text of the report ran as a script or became markup', async () => {
  for (const javaScript of [true, false]) {
    const { page, problems } = await open('hostile', { javaScript });
    // Pointing at every element gives a smuggled onmouseover its chance.
    await page.evaluate(() => {
      for (const element of document.querySelectorAll('body *')) element.dispatchEvent(new MouseEvent('mouseover'));
    });
    const state = await page.evaluate(() => ({
      pwned: window.__pwned,
      smuggled: document.querySelectorAll('img, svg, iframe, b, i, body style, body script:not(:last-of-type)').length,
      scripts: document.scripts.length,
      styles: document.querySelectorAll('style').length,
      title: document.title,
      text: document.body.innerText,
    }));
    assert.equal(state.pwned, undefined);
    assert.equal(state.smuggled, 0);
    assert.equal(state.scripts, 1);
    assert.equal(state.styles, 1);
    assert.equal(state.title, "Conversion review: C:\\returns\\<script>window.__pwned = 'path'</script>.ret");
    for (const literal of [
      `"><img src=x onerror=window.__pwned='name'>`,
      `<script>window.__pwned = 'text'</script>`,
      `</script><script>window.__pwned = 'script end'</script><!--`,
      `"><img src=x onerror="window.__pwned = 'version'">`,
      `</p><script>window.__pwned = 'message'</script>`,
      `<img src=x onerror=window.__pwned='write'>`,
      `"><img src=x onerror=window.__pwned='status'>`,
      '<style>body{display:none}</style>',
      '&lt;not a tag&gt; &',
      'F<b>W2</b> #<i>1</i>',
    ]) {
      assert.ok(state.text.includes(literal), `shown as text: ${literal}`);
    }
    // Invisible characters are named, not acted on.
    assert.match(state.text, /U\+202E/);
    assert.match(state.text, /U\+0001/);
    assert.deepEqual(problems, []);
    await page.close();
  }
});

await check('failed: the result, the row that stopped the first part, the skipped rows and the failing row', async () => {
  const { page } = await open('failed', { javaScript: false });
  const text = await page.evaluate(() => ({
    result: document.getElementById('result').className + ' ' + document.getElementById('result').textContent,
    stopped: document.getElementById('stopped').textContent,
    failedAt: document.getElementById('failed-at').textContent,
    targets: document.getElementById('targets').textContent,
  }));
  assert.match(text.result, /^failed .*not a tax-year-2005 return, or the conversion failed.*65533.*0xFFFD/);
  assert.match(text.stopped, /row 60 \(FW2\): the converter of FW2 failed\. Rows skipped: 61, 62\./);
  assert.match(text.failedAt, /row 70 \(F1099I\)/);
  assert.match(text.targets, /not ended/);
  assert.match(text.targets, /20000\.5/);
  await page.close();
});

await browser.close();
await rm(profile, { recursive: true, force: true });
console.log(failures ? `${failures} check(s) failed` : 'all checks passed');
process.exit(failures ? 1 : 0);
