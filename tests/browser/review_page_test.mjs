// The review pages in headless Chromium: those review_html_test renders from
// tests/report/fixtures, and the CLI's reviews of the bundled sample (whole,
// cut short so that only part of it converts, with a wrong password, with
// none, and with its key block damaged).
// They load without an error and fetch nothing; the worklist comes first and
// shows texts as texts; ticks survive a reload; the counts are of values;
// the filter narrows the rows; links lead from a value to its line and back
// and land clear of the sticky bar; printing gives the worklist alone, with
// the return's identity and page numbers on every page; nothing is cut off
// at 390 px; axe finds no WCAG 2.1 A or AA violation with script on or off;
// hostile texts stay text; every state of the conversion is told truly.
//
//   node review_page_test.mjs PAGES_DIR FIXTURES_DIR RETURNS_DIR CHROMIUM
//
// Every check runs and is reported; the exit status is 1 when any failed.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile, readdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';

import { axeViolations, check, finish, launchChromium } from './browser_support.mjs';

const [pagesDir, fixturesDir, returnsDir, chromium] = process.argv.slice(2);
if (!chromium) {
  console.error('usage: node review_page_test.mjs PAGES_DIR FIXTURES_DIR RETURNS_DIR CHROMIUM');
  process.exit(2);
}
const STATUSES = ['written', 'consulted', 'selection', 'notRead'];

const chrome = await launchChromium(chromium);
const { browser, profile } = chrome;

// The pages and the reports they were made from.
const pages = [];
for (const file of (await readdir(fixturesDir)).filter((f) => f.endsWith('.json')).sort()) {
  const name = path.basename(file, '.json');
  pages.push({ name, html: path.join(pagesDir, `${name}.html`), report: JSON.parse(await readFile(path.join(fixturesDir, file), 'utf8')) });
}
for (const name of ['sample', 'partial', 'wrong-password', 'no-password', 'damaged-key']) {
  pages.push({ name, html: path.join(returnsDir, `${name}.html`), report: JSON.parse(await readFile(path.join(returnsDir, `${name}.json`), 'utf8')) });
}
const pageOf = (name) => pages.find((p) => p.name === name);

// Opens a page, keeping every console error, script error and request.
async function open(name, { javaScript = true, width = 1400 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height: 900 });
  const problems = [];
  const requests = [];
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') problems.push(`console: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('request', (request) => requests.push(request.url()));
  await page.setJavaScriptEnabled(javaScript);
  const url = pathToFileURL(pageOf(name).html).href;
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
    const shown = document.getElementById('shown');
    return {
      totals,
      byStatus,
      values: rows('#sources tbody tr').length,
      toRetype: rows('#worklist table.work tbody tr').length,
      nothingToEnter: document.querySelectorAll('#nothing-to-enter tbody tr').length,
      writes: rows('#targets tbody tr').length,
      valueKeys: rows('#sources tbody tr').map((row) => row.getAttribute('data-key')),
      writeSources: rows('#targets tbody tr').map((row) => row.querySelector('td[data-label="From"]')?.textContent ?? ''),
      sections: Array.from(document.querySelectorAll('main > section')).map((section) => section.id),
      filterVisible: visible(document.getElementById('filter-bar')),
      shown: shown ? shown.textContent : '',
    };
  });
}

function expectedCounts(report) {
  const values = report.sources.flatMap((source) => source.values.map((value) => ({ source, value })));
  const writes = report.targets.flatMap((target) => target.writes);
  const nothing = ({ value }) => value.name === 'NOTUSED' || (value.value === 0 && value.namedText === undefined);
  const notRead = values.filter(({ value }) => value.status === 'notRead');
  return { values, writes, toRetype: notRead.filter((v) => !nothing(v)), nothingToEnter: notRead.filter(nothing) };
}

async function setFilter(page, text) {
  await page.click('#filter', { clickCount: 3 });
  await page.keyboard.press('Backspace');
  if (text) await page.type('#filter', text);
  return shownRows(page);
}

// The first row of the details whose key holds every word.
function rowSelector(page, words) {
  return page.evaluate((wanted) => {
    const row = Array.from(document.querySelectorAll('#sources tr[data-key]'))
      .find((r) => wanted.every((w) => r.getAttribute('data-key').split(' ').includes(w)));
    return row ? `#${row.id}` : null;
  }, words);
}

async function printedText(page, file) {
  await writeFile(file, await page.pdf({ printBackground: true }));
  const run = promisify(execFile);
  const { stdout: info } = await run('pdfinfo', [file]);
  const { stdout: text } = await run('pdftotext', ['-layout', file, '-']);
  return { pages: Number(/Pages:\s+(\d+)/.exec(info)[1]), text, byPage: text.split('\f').filter((t) => t.trim() !== '') };
}

for (const { name, report } of pages) {
  const { values, writes, toRetype, nothingToEnter } = expectedCounts(report);

  for (const javaScript of [true, false]) {
    const mode = javaScript ? 'script on' : 'script off';
    const { page, problems, requests, url } = await open(name, { javaScript });
    await check(`${name} (${mode}): loads without console errors and fetches nothing`, async () => {
      assert.deepEqual(problems, []);
      assert.deepEqual(requests, [url]);
    });
    await check(`${name} (${mode}): counts and rows equal the report's values`, async () => {
      const shown = await shownRows(page);
      for (const key of ['values', ...STATUSES]) assert.equal(shown.totals[key], String(report.totals[key]), key);
      for (const status of STATUSES) assert.equal(shown.byStatus[status], report.totals[status], status);
      assert.equal(shown.values, values.length);
      assert.equal(shown.toRetype, toRetype.length);
      assert.equal(shown.nothingToEnter, nothingToEnter.length);
      assert.equal(shown.writes, writes.length);
      // The worklist comes first; the filter needs the script, and counts values once each.
      assert.deepEqual(shown.sections, ['worklist', 'details']);
      assert.equal(shown.filterVisible, javaScript);
      if (javaScript) assert.equal(shown.shown, `${values.length} of ${values.length} values, ${writes.length} of ${writes.length} lines`);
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

  await check(`${name}: at 390 px nothing is cut off and the filter bar keeps to one line`, async () => {
    const { page } = await open(name, { width: 390 });
    const fit = await page.evaluate(() => {
      const bar = document.getElementById('filter-bar');
      const line = parseFloat(getComputedStyle(bar).fontSize) * 1.45;
      const wide = Array.from(document.querySelectorAll('body *'))
        .filter((e) => e.getBoundingClientRect().right > window.innerWidth + 0.5 && e.getClientRects().length > 0)
        .map((e) => e.outerHTML.slice(0, 80));
      return { scroll: document.documentElement.scrollWidth, inner: window.innerWidth, barHeight: bar.getBoundingClientRect().height, line, wide };
    });
    assert.ok(fit.scroll <= fit.inner, `page ${fit.scroll} px wide`);
    assert.deepEqual(fit.wide.slice(0, 3), []);
    assert.ok(fit.barHeight < 2.6 * fit.line, `filter bar ${fit.barHeight} px high`);
    await page.close();
  });

  await check(`${name}: axe finds no WCAG 2.1 A or AA violation, with script on and with the script removed`, async () => {
    const { page } = await open(name);
    await page.setBypassCSP(true);
    await page.reload({ waitUntil: 'load' });
    assert.deepEqual(await axeViolations(page), []);
    await page.close();
    const bare = await browser.newPage();
    await bare.setBypassCSP(true);
    const html = await readFile(pageOf(name).html, 'utf8');
    await bare.setContent(html.replace(/<script>[\s\S]*<\/script>/, ''), { waitUntil: 'load' });
    assert.equal(await bare.evaluate(() => document.getElementById('filter-bar').hidden), true);
    assert.deepEqual(await axeViolations(bare), []);
    await bare.close();
  });
}

await check('converted: printing shows the worklist alone, and the details once asked for', async () => {
  const { page } = await open('converted');
  await page.emulateMediaType('print');
  const printed = await shownRows(page);
  assert.equal(printed.filterVisible, false);
  assert.equal(printed.values + printed.writes, 0);
  assert.equal(printed.toRetype, expectedCounts(pageOf('converted').report).toRetype.length);
  // The box itself is not printed: ticked before printing, as a person would.
  await page.$eval('#print-all', (box) => box.click());
  const everything = await shownRows(page);
  assert.equal(everything.values, expectedCounts(pageOf('converted').report).values.length);
  assert.equal(everything.writes, expectedCounts(pageOf('converted').report).writes.length);
  await page.close();
});

await check('converted: the filter narrows the rows by form code, title, field name and status, counting values', async () => {
  const { page, problems } = await open('converted');
  const { report } = pageOf('converted');
  const { values, writes } = expectedCounts(report);
  const codeOf = new Map(report.sources.map((source) => [source.index, source.code]));
  const all = await shownRows(page);

  const byCode = await setFilter(page, 'F1099R');
  const of1099 = values.filter(({ source }) => source.code === 'F1099R');
  assert.equal(byCode.values, of1099.length);
  const from1099 = writes.filter((write) => write.sources.some((from) => codeOf.get(from.source) === 'F1099R'));
  assert.equal(byCode.writes, from1099.length);
  assert.ok(byCode.writeSources.every((text) => text.includes('F1099R')), byCode.writeSources.join(' | '));
  // A value in the worklist and in the details is one value.
  assert.equal(byCode.shown, `${of1099.length} of ${values.length} values, ${from1099.length} of ${writes.length} lines`);

  const byTitle = await setFilter(page, 'wage statement');
  assert.equal(byTitle.values, values.filter(({ source }) => source.code === 'FW2').length);

  const byName = await setFilter(page, 'wages');
  assert.equal(byName.values, values.filter(({ value }) => value.name === 'WAGES').length);
  assert.ok(byName.valueKeys.every((key) => key.includes('WAGES')));

  const byStatus = await setFilter(page, 'notRead');
  const notRead = values.filter(({ value }) => value.status === 'notRead');
  assert.equal(byStatus.values, notRead.length);
  assert.equal(byStatus.writes, 0);
  assert.match(byStatus.shown, new RegExp(`^${notRead.length} of ${values.length} values`));

  const both = await setFilter(page, 'FW2 consulted');
  assert.equal(both.values, values.filter(({ source, value }) => source.code === 'FW2' && value.status === 'consulted').length);

  const none = await setFilter(page, 'no-such-form');
  assert.equal(none.values + none.toRetype + none.writes, 0);
  const visibleGroups = await page.$$eval('[data-group]', (groups) => groups.filter((g) => !g.hidden).length);
  assert.equal(visibleGroups, 0);

  const cleared = await setFilter(page, '');
  assert.deepEqual(cleared, all);
  assert.deepEqual(problems, []);
  await page.close();
});

await check('converted: a written value links to its line, the line back, and neither lands under the sticky bar', async () => {
  const { page } = await open('converted', { width: 900 });
  const ein = await rowSelector(page, ['FW2', 'EIN', 'written']);
  assert.ok(ein, 'the EIN row is listed');
  await page.click(`${ein} a`);
  const line = await page.evaluate(() => {
    const row = document.getElementById(location.hash.slice(1));
    return { line: row.cells[0].textContent, copy: row.cells[1].textContent, written: row.cells[2].textContent,
             back: row.cells[3].querySelector('a').hash, self: location.hash,
             top: row.getBoundingClientRect().top, bar: document.getElementById('filter-bar').getBoundingClientRect().bottom };
  });
  assert.deepEqual({ line: line.line, copy: line.copy, written: line.written }, { line: '456', copy: '1', written: '36-4179255' });
  assert.ok(line.top >= line.bar, `the line's row at ${line.top} px, under the bar ending at ${line.bar} px`);
  await page.click(`#targets a[href="${line.back}"]`);
  const back = await page.evaluate(() => {
    const row = document.getElementById(location.hash.slice(1));
    return { id: `#${row.id}`, top: row.getBoundingClientRect().top, bar: document.getElementById('filter-bar').getBoundingClientRect().bottom };
  });
  assert.equal(back.id, ein);
  assert.ok(back.top >= back.bar, `the value's row at ${back.top} px, under the bar ending at ${back.bar} px`);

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
  const value = await rowSelector(page, ['F1099R', 'GROSSDIST', 'written']);
  assert.match(await page.$eval(value, (row) => row.textContent), /other instance/);
  await page.close();
});

await check('hostile: no text of the report ran as a script or became markup or style', async () => {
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
      rules: document.styleSheets[0].cssRules.length,
      bodyShown: getComputedStyle(document.body).display,
      title: document.title,
      text: document.body.innerText,
    }));
    assert.equal(state.pwned, undefined);
    assert.equal(state.smuggled, 0);
    assert.equal(state.scripts, 1);
    assert.equal(state.styles, 1);
    assert.equal(state.bodyShown, 'block');
    assert.ok(state.title.endsWith(" - C:\\returns\\<script>window.__pwned = 'path'</script>.ret - conversion review"), state.title);
    for (const literal of [
      `"><img src=x onerror=window.__pwned='name'>`,
      `<script>window.__pwned = 'text'</script>`,
      `</script><script>window.__pwned = 'script end'</script><!--`,
      `"><img src=x onerror="window.__pwned = 'version'">`,
      `"><img src=x onerror=window.__pwned='status'>`,
      `"><img src=x onerror=window.__pwned='tool'>`,
      `<img src=x onerror=window.__pwned='made'>`,
      `</style><script>window.__pwned = 'css'</script>`,
      `<img src=x onerror=window.__pwned='write'>`,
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
  // The name in the printed pages' running header stays one string.
  const { page } = await open('hostile');
  await page.emulateMediaType('print');
  const printed = await printedText(page, path.join(profile, 'hostile.pdf'));
  const squeezed = (text) => text.replace(/\s+/g, '');
  assert.ok(squeezed(printed.byPage[0]).startsWith(squeezed(`\\"; } body { display: none } </style><script>window.__pwned = 'css'</script>`)),
    printed.byPage[0].slice(0, 300));
  await page.close();
});

await check('failed: the result, where the first part stopped, the forms skipped and the failing form, its rows in small print', async () => {
  const { page } = await open('failed', { javaScript: false });
  const text = await page.evaluate(() => ({
    result: document.getElementById('result').className + ' ' + document.getElementById('result').textContent,
    worklist: document.getElementById('worklist').textContent.trim(),
    stopped: document.getElementById('stopped').textContent,
    skipped: document.getElementById('skipped').textContent,
    failedAt: document.getElementById('failed-at').textContent,
    targets: document.getElementById('targets').textContent,
    detail: document.getElementById('result-detail').textContent,
  }));
  assert.match(text.result, /^failed The conversion failed: not a tax-year-2005 return, or the conversion failed\. Nothing was carried/);
  assert.doesNotMatch(text.result, /65533|0xFFFD|row \d/);
  assert.match(text.detail, /Result 65533 0xFFFD; the schedule's first part stopped at row 60, rows 61 to 62 skipped; it ended at row 70/);
  assert.match(text.worklist, /^Nothing was carried/);
  assert.doesNotMatch(text.worklist, /every value|whole return|by hand/i);
  assert.match(text.stopped, /stopped at Wage and tax statement FW2: the converter of FW2 failed\./);
  // Rows 61 and 62 take neither of its forms.
  assert.equal(text.skipped, "None of the return's forms was among the forms it skipped.");
  assert.match(text.failedAt, /^The conversion ended at Interest statement F1099I, whose converter failed/);
  assert.match(text.targets, /not ended/);
  assert.match(text.targets, /20000\.5/);
  await page.close();
});

// The worklist's rows: the form's code, the field as shown, what to enter.
function worklistRows(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#worklist table.work tbody tr'))
    .map((row) => {
      // A form without a title is named by its code alone.
      const heading = row.closest('section').querySelector('h3');
      const code = (heading.querySelector('small') || heading.querySelector('.title')).textContent.split(' #')[0];
      return { code, field: row.cells[1].textContent, enter: row.cells[2].textContent, id: row.getAttribute('data-value') };
    }));
}
const enterOf = (work, code, field) => work.filter((r) => r.code === code && r.field.split(' ')[0] === field).map((r) => r.enter);
const cents = (stored, amount) => `${stored} as stored \u2014 ${amount} if the return kept cents: check the client's document`;

// A conversion that did not run says why and what to do, by its cause; a
// wrong password and a key block damaged in the file share one wording;
// none speaks of retyping the whole return, and its codes are small print.
const notRun = [
  ['wrong-password', 'the password is wrong, or the file is damaged where the password is checked', /Check the password with the client/],
  ['damaged-key', 'the password is wrong, or the file is damaged where the password is checked', /look for an undamaged copy/],
  ['no-password', "give the return's password", /Convert it again with its password/],
];
for (const [name, why, todo] of notRun) {
  await check(`${name}: says nothing was converted, why and what to do, never to retype the whole return`, async () => {
    const { page } = await open(name, { javaScript: false });
    const text = await page.evaluate(() => ({
      result: document.getElementById('result').className + ' ' + document.getElementById('result').innerText,
      told: document.querySelector('header').innerText + document.getElementById('worklist').innerText,
      detail: document.getElementById('result-detail').innerText,
    }));
    assert.ok(text.result.startsWith(`failed Nothing was converted: ${why}.`), text.result);
    assert.match(text.result, todo);
    assert.doesNotMatch(text.told, /every value|succeeded|Converted in part|whole return|by hand|retype the/i);
    assert.doesNotMatch(text.told, /65530|0xFFFA|row \d/);
    assert.match(text.detail, /Result 65530 0xFFFA/);
    await page.close();
  });
}

await check('partial: says it converted in part, where it stopped and the forms it skipped', async () => {
  const { report } = pageOf('partial');
  assert.equal(report.result.partial, true, 'the cut-short sample converts in part');
  const { page } = await open('partial', { javaScript: false });
  const text = await page.evaluate(() => ({
    result: document.getElementById('result').className + ' ' + document.getElementById('result').textContent,
    body: document.body.innerText,
  }));
  assert.match(text.result, /^warn Converted in part: the conversion stopped while reading the return's data\./);
  // It opens on what is missing, counted, then the steps: an undamaged copy first.
  const missing = await page.evaluate(() => ({
    items: Array.from(document.querySelectorAll('#missing > li')).map((li) => li.textContent),
    steps: Array.from(document.querySelectorAll('#steps > li')).map((li) => li.textContent),
  }));
  assert.equal(missing.items[0], 'The forms after the 36th could not be read: their values are not in this list.');
  assert.match(missing.items[1], /^36 forms were skipped, so not carried: .*Filer information worksheet FINFOWKS.*Wage and tax statement FW2.*Their values are in this list\.$/);
  assert.match(missing.steps[0], /^Look for an undamaged copy of the return/);
  assert.match(missing.steps[1], /enter by hand the values this list gives/);
  assert.match(missing.steps[2], /forms named above whose values could not be read/);
  assert.doesNotMatch(text.result, /row \d|rows \d|Result \d/);
  assert.doesNotMatch(text.body, /succeeded/);
  // The converter of the wage statements divides by 100: the amount to type.
  const work = await worklistRows(page);
  assert.deepEqual(enterOf(work, 'FW2', 'WAGES').slice(0, 1), ['72,450.00 (stored 7245000)']);
  assert.deepEqual(enterOf(work, 'FW2', 'FEDTAX').slice(0, 1), ['9,812.40 (stored 981240)']);
  // At the cut a value shaped as a text reference lost its text: both readings.
  assert.deepEqual(enterOf(work, 'FK1PW', 'field').slice(0, 2),
    ['65536: the number, or a text that could not be read', '131072: the number, or a text that could not be read']);
  assert.doesNotMatch(text.body, /\(\s*\)/);
  await page.close();
});

await check('sample: says it succeeded and names the return, showing only the last digits of the ID', async () => {
  const { report } = pageOf('sample');
  const { page } = await open('sample');
  const text = await page.evaluate(() => ({
    result: document.getElementById('result').textContent,
    header: document.querySelector('header').innerText,
    title: document.title,
  }));
  assert.match(text.result, /^The conversion succeeded/);
  // The tab names the client first, then the file.
  assert.equal(text.title, `Daniel R Whitcombe and Maria L Whitcombe - ${report.file.path} - conversion review`);
  assert.match(text.header, /Daniel R Whitcombe and Maria L Whitcombe/);
  assert.match(text.header, /ending 0193/);
  assert.match(text.header, /Reviewed\s+2026-01-01 00:00 \(UTC\+00:00\)/);
  assert.match(text.header, new RegExp(`lximport ${report.tool.version}; conversion library \\(vers:`));
  for (const part of [text.header, text.title]) assert.ok(!part.includes('412-55-0193') && !part.includes('412550193'));
  await page.close();
});

await check('sample: the worklist shows the texts values name, amounts with their reading in cents, and nothing to enter apart', async () => {
  const { page } = await open('sample');
  const work = await worklistRows(page);
  const find = (code, field) => enterOf(work, code, field);
  assert.deepEqual(find('F4255', 'DESC'), ['Drafting workstation recapture']);
  assert.deepEqual(find('F2120', 'NAME'), ['Ruth Whitcombe']);
  assert.deepEqual(find('F2120', 'SSN'), ['322-18-4460']);
  assert.deepEqual(find('F1099R', 'L7'), ['7']);
  // No converter tells the unit: the stored number and its reading in cents.
  // An amount stays a number, though its high half would name the text "IL".
  assert.deepEqual(find('F1099R', 'L1'), [cents('642,000', '6,420.00')]);
  assert.deepEqual(find('FHOMEINT', 'L1'), [cents('684,210', '6,842.10')]);
  // A field named for its line says which line.
  assert.ok(work.some((r) => r.code === 'F1099R' && r.field === 'L7 line 7'), JSON.stringify(work.filter((r) => r.code === 'F1099R')));
  // Shown as texts, not as the numbers that name them.
  assert.ok(!work.some(({ enter }) => ['65536', '131072', '524288'].includes(enter)));
  assert.ok(!work.some(({ field }) => field === 'NOTUSED'));
  // No bare stored amount: an amount of a known unit is shown in it, and one
  // of two digits or more whose unit no converter tells has both readings.
  const { report } = pageOf('sample');
  for (const { code, field, enter, id } of work) {
    const [, s, v] = /^s(\d+)-v(\d+)$/.exec(id);
    const value = report.sources[Number(s)].values[Number(v)];
    if (value.namedText !== undefined) continue;
    if (value.divisor === 100) assert.match(enter, /^-?[\d,]+\.\d\d \(stored -?\d+\)$/, `${code} ${field}: ${enter}`);
    else if (value.divisor === 1) assert.equal(enter.replaceAll(',', ''), String(value.value), `${code} ${field}`);
    else if (Math.abs(value.value) >= 10) assert.match(enter, / as stored \u2014 |: the number, or a text that could not be read$/, `${code} ${field}: ${enter}`);
  }
  // No column without content, and every form has a title beside its code.
  const emptyColumns = await page.$$eval('table', (tables) => tables.flatMap((table) => {
    const headers = Array.from(table.querySelectorAll('thead th')).map((th) => th.textContent);
    const rows = Array.from(table.querySelectorAll('tbody tr'));
    return headers.filter((header, i) => header !== 'Done' && rows.every((row) => row.cells[i].textContent.trim() === ''))
      .map((header) => `${table.closest('section').querySelector('h3, h4').textContent}: ${header}`);
  }));
  assert.deepEqual(emptyColumns, []);
  const untitled = await page.$$eval('#worklist section.form h3', (all) => all.filter((h) => !h.querySelector('small')).map((h) => h.textContent));
  assert.deepEqual(untitled, []);
  const heading = await page.$eval('#worklist h3', (h) => h.textContent);
  assert.match(heading, /^Electronic filing summary #1 FEFHDSUM/);
  const nothing = await page.evaluate(() => ({
    open: document.getElementById('nothing-to-enter').open,
    summary: document.querySelector('#nothing-to-enter summary').textContent,
  }));
  assert.equal(nothing.open, false);
  assert.match(nothing.summary, /^Nothing to enter: \d+ values/);
  await page.close();
});

await check('sample: ticks survive a reload, are counted per form and in all, and clear', async () => {
  const { page } = await open('sample');
  const state = () => page.evaluate(() => ({
    ticked: Array.from(document.querySelectorAll('#worklist input[data-tick]')).filter((t) => t.checked).map((t) => t.id),
    left: Number(document.getElementById('left').textContent),
    firstForm: document.querySelector('#worklist [data-work] .left').textContent,
  }));
  const before = await state();
  assert.deepEqual(before.ticked, []);
  const boxes = await page.$$eval('#worklist input[data-tick]', (all) => all.slice(0, 3).map((t) => t.id));
  // By keyboard: to the box, then space.
  await page.focus(`#${boxes[0]}`);
  await page.keyboard.press('Space');
  await page.click(`label[for="${boxes[2]}"]`);
  await page.reload({ waitUntil: 'load' });
  const after = await state();
  assert.deepEqual(after.ticked, [boxes[0], boxes[2]]);
  assert.equal(after.left, before.left - 2);
  assert.equal(after.firstForm, '0');
  // A new review of the unchanged return finds them; another return does not.
  const later = path.join(returnsDir, 'sample-later.html');
  assert.notEqual(await readFile(later, 'utf8'), await readFile(pageOf('sample').html, 'utf8'));
  for (const [html, ticked] of [[later, 2], [pageOf('partial').html, 0]]) {
    const again = await browser.newPage();
    await again.goto(pathToFileURL(html).href, { waitUntil: 'load' });
    assert.equal(await again.$$eval('#worklist input:checked', (all) => all.length), ticked, html);
    await again.close();
  }
  // Clearing asks first; kept, nothing changes.
  const shown = (id) => page.$eval(`#${id}`, (element) => element.getClientRects().length > 0);
  await page.click('#clear-ticks');
  assert.equal(await shown('clear-ask'), true);
  assert.equal(await shown('clear-ticks'), false);
  assert.equal(await page.$eval('#clear-question', (q) => q.textContent), 'Clear all 2 ticks of this return?');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'clear-no');
  await page.click('#clear-no');
  assert.equal(await shown('clear-ask'), false);
  assert.deepEqual((await state()).ticked, [boxes[0], boxes[2]]);
  // Cleared, then put back by Undo, in the page and in the browser's keeping.
  await page.click('#clear-ticks');
  await page.click('#clear-yes');
  assert.deepEqual((await state()).ticked, []);
  assert.equal(await page.$eval('#clear-said', (said) => said.textContent), '2 ticks cleared.');
  assert.equal(await page.$eval('#clear-ticks', (button) => button.disabled), true);
  await page.click('#clear-undo');
  assert.equal(await shown('clear-done'), false);
  await page.reload({ waitUntil: 'load' });
  assert.deepEqual((await state()).ticked, [boxes[0], boxes[2]]);
  // Left cleared, the page forgets what it cleared.
  await page.click('#clear-ticks');
  await page.click('#clear-yes');
  await page.reload({ waitUntil: 'load' });
  const cleared = await state();
  assert.deepEqual(cleared.ticked, []);
  assert.equal(cleared.left, before.left);
  assert.equal(await shown('clear-done'), false);
  await page.close();
});

await check('sample: says that ticks are kept with script on, and that they need it with script off', async () => {
  for (const javaScript of [true, false]) {
    const { page } = await open('sample', { javaScript });
    const lead = await page.$eval('#worklist-lead', (p) => p.innerText);
    if (javaScript) {
      assert.match(lead, /The ticks are kept in this browser for this return\./);
      assert.doesNotMatch(lead, /script/);
    } else {
      assert.match(lead, /Ticks are kept only with script, which is off for this page/);
      assert.doesNotMatch(lead, /are kept in this browser/);
    }
    await page.close();
  }
});

await check('sample: prints the worklist in at most 8 pages, each with the name and its number, and no detail', async () => {
  const { report } = pageOf('sample');
  const { page } = await open('sample');
  await page.emulateMediaType('print');
  const printed = await printedText(page, path.join(profile, 'sample.pdf'));
  assert.ok(printed.pages <= 8, `${printed.pages} pages`);
  assert.equal(printed.byPage.length, printed.pages);
  printed.byPage.forEach((text, i) => {
    assert.match(text, /Daniel R Whitcombe/, `page ${i + 1}`);
    assert.match(text, new RegExp(`Page ${i + 1} of ${printed.pages}`), `page ${i + 1}`);
  });
  // Written texts are the details' alone: the filer's ID and a payer's.
  const written = report.sources.flatMap((s) => s.values).filter((v) => v.status === 'written' && v.text);
  assert.ok(written.length > 10);
  for (const value of written.filter((v) => /\d{2}-\d{7}|\d{3}-\d{2}-\d{4}/.test(v.text))) {
    assert.ok(!printed.text.includes(value.text), `printed a detail: ${value.text}`);
  }
  assert.ok(!printed.text.includes('412-55-0193'));
  assert.match(printed.text, /95 not carried: 69 to retype, 26 with nothing to enter/);
  // "Print the details too" prints everything.
  await page.$eval('#print-all', (box) => box.click());
  const everything = await printedText(page, path.join(profile, 'sample-all.pdf'));
  assert.ok(everything.pages > printed.pages);
  assert.ok(everything.text.includes('36-4179255'));
  console.log(`# sample: the worklist prints on ${printed.pages} pages, everything on ${everything.pages}`);
  await page.close();
});

await finish(chrome);
