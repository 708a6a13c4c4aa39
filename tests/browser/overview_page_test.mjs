// The migration overview in headless Chromium, as lximport batch wrote it
// for a small migration (tests/report/make_overview_batch.cmake): it loads
// without an error and fetches nothing; its counts are the results file's;
// the returns that need a person are exactly the failed, partial, crashed and
// timed-out ones; every link leads to a file or folder that exists; the list
// filters and sorts; hostile names stay text; no table header breaks inside
// a word, wide or on a phone; axe finds no WCAG 2.1 A or AA
// violation; with script off it still reads.
//
//   node overview_page_test.mjs BATCH_DIR CHROMIUM
//
// Every check runs and is reported; the exit status is 1 when any failed.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { axeViolations, check, finish, launchChromium } from './browser_support.mjs';

const [batchDir, chromium] = process.argv.slice(2);
if (!chromium) {
  console.error('usage: node overview_page_test.mjs BATCH_DIR CHROMIUM');
  process.exit(2);
}
const NEEDS_PERSON = ['failed', 'partial', 'crashed', 'timedOut', 'unreadable'];

// The files' lines; the record of the batch itself speaks for no file.
const lines = (await readFile(path.join(batchDir, 'results.jsonl'), 'utf8'))
  .split('\n').filter((line) => line !== '').map((line) => JSON.parse(line)).filter((line) => !line.batch);
const overview = path.join(batchDir, 'results.html');
const url = pathToFileURL(overview).href;

const chrome = await launchChromium(chromium);
const { browser } = chrome;

async function open({ javaScript = true, width = 1400 } = {}) {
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
  await page.goto(url, { waitUntil: 'load' });
  return { page, problems, requests };
}

const visibleRows = (page) => page.evaluate(() =>
  Array.from(document.querySelectorAll('#files tbody tr'))
    .filter((row) => row.getClientRects().length > 0)
    .map((row) => ({ path: row.getAttribute('data-path'), status: row.getAttribute('data-status') })));

for (const javaScript of [true, false]) {
  const mode = javaScript ? 'script on' : 'script off';
  const { page, problems, requests } = await open({ javaScript });
  await check(`overview (${mode}): loads without console errors and fetches nothing`, async () => {
    assert.deepEqual(problems, []);
    assert.deepEqual(requests, [url]);
  });
  await check(`overview (${mode}): every file is listed once, and its counts are the results file's`, async () => {
    const rows = await visibleRows(page);
    assert.deepEqual(rows.map((r) => r.path).sort(), lines.map((l) => l.input).sort());
    const counts = await page.evaluate(() => Object.fromEntries(
      Array.from(document.querySelectorAll('.totals li')).map((li) => [
        li.textContent.replace(/^\S+\s*/, ''), li.querySelector('.count').textContent])));
    const words = { failed: 'failed', partial: 'converted in part', crashed: 'crashed', timedOut: 'timed out',
                    unreadable: 'unreadable', converted: 'converted', skipped: 'converted by an earlier batch',
                    notReturn: 'not a return' };
    for (const [status, word] of Object.entries(words)) {
      assert.equal(counts[word], String(lines.filter((l) => l.status === status).length), word);
    }
  });
  await check(`overview (${mode}): the returns that need a person are exactly the failed, partial, crashed and timed-out ones`, async () => {
    const listed = await page.evaluate(() =>
      Array.from(document.querySelectorAll('#attention tbody tr td.path')).map((td) => td.textContent));
    assert.deepEqual(listed.sort(), lines.filter((l) => NEEDS_PERSON.includes(l.status)).map((l) => l.input).sort());
    assert.ok(listed.length >= 2);
  });
  await check(`overview (${mode}): hostile names stay text`, async () => {
    const found = await page.evaluate(() => ({
      images: document.querySelectorAll('img').length,
      scripts: document.scripts.length,
      text: document.body.textContent.includes('<img src=x onerror=alert(1)>/hostile.ret'),
    }));
    assert.deepEqual(found, { images: 0, scripts: 1, text: true });
  });
  await page.close();
}

await check('overview: every link leads to a folder or review page that exists', async () => {
  const { page } = await open();
  const hrefs = await page.evaluate(() => Array.from(document.querySelectorAll('a[href]')).map((a) => a.href));
  assert.ok(hrefs.length >= lines.length);
  assert.ok(hrefs.some((href) => href.endsWith('.report.html')));
  for (const href of hrefs) {
    assert.ok(href.startsWith('file://'), href);
    assert.ok(existsSync(fileURLToPath(href)), href);
  }
  // A review page opens from its link.
  const review = hrefs.find((href) => href.endsWith('.report.html'));
  await page.goto(review, { waitUntil: 'load' });
  assert.match(await page.title(), /review/i);
  await page.close();
});

await check('overview: the list filters by status and by path, and sorts by each column', async () => {
  const { page } = await open();
  await page.select('#show', 'partial');
  assert.deepEqual((await visibleRows(page)).map((r) => r.status), ['partial']);
  await page.select('#show', 'person');
  assert.deepEqual((await visibleRows(page)).map((r) => r.status).sort(),
    lines.filter((l) => NEEDS_PERSON.includes(l.status)).map((l) => l.status).sort());
  assert.match(await page.$eval('#shown', (e) => e.textContent), /^\d+ of \d+ files shown$/);
  await page.select('#show', '');
  await page.type('#find', 'øster');
  assert.deepEqual((await visibleRows(page)).map((r) => r.path), ['in/Øster & Co/good.ret']);
  await page.$eval('#find', (e) => { e.value = ''; e.dispatchEvent(new Event('input')); });
  // Accents and case are ignored: "jose nino" finds "José Niño".
  await page.type('#find', 'JOSE nino');
  assert.deepEqual((await visibleRows(page)).map((r) => r.path), ['in/José Niño/2005.ret']);
  await page.$eval('#find', (e) => { e.value = ''; e.dispatchEvent(new Event('input')); });
  const button = await page.$('th[data-sort="path"] button');
  await button.click();
  const ascending = (await visibleRows(page)).map((r) => r.path);
  assert.deepEqual(ascending, [...ascending].sort());
  await button.click();
  assert.deepEqual((await visibleRows(page)).map((r) => r.path), [...ascending].reverse());
  assert.equal(await page.$eval('th[data-sort="path"]', (e) => e.getAttribute('aria-sort')), 'descending');
  await (await page.$('th[data-sort="status"] button')).click();
  const statuses = (await visibleRows(page)).map((r) => r.status);
  assert.deepEqual(statuses, [...statuses].sort());
  await page.close();
});

await check('overview: nothing is cut off at 390 px', async () => {
  const { page } = await open({ width: 390 });
  const fits = await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);
  assert.ok(fits);
  await page.close();
});

// The words of the tables' headers, each split over more than one line
// ("What happene/d" at 1400 px was one).
const brokenHeaderWords = (page) => page.evaluate(() => {
  const broken = [];
  for (const header of document.querySelectorAll('th')) {
    const texts = document.createTreeWalker(header, NodeFilter.SHOW_TEXT);
    for (let text = texts.nextNode(); text; text = texts.nextNode()) {
      for (const word of text.data.matchAll(/\S+/g)) {
        const range = document.createRange();
        range.setStart(text, word.index);
        range.setEnd(text, word.index + word[0].length);
        const lines = new Set(Array.from(range.getClientRects(), (box) => Math.round(box.top)));
        if (lines.size > 1) broken.push(`${header.textContent.trim()}: ${word[0]}`);
      }
    }
  }
  return broken;
});

for (const width of [1400, 390]) {
  await check(`overview: no table header breaks inside a word at ${width} px`, async () => {
    const { page } = await open({ width });
    assert.ok(await page.$$eval('th', (headers) => headers.length) > 0);
    assert.deepEqual(await brokenHeaderWords(page), []);
    await page.close();
  });
}

await check('overview: axe finds no WCAG 2.1 A or AA violation, with script on and with the script removed', async () => {
  const { page } = await open();
  await page.setBypassCSP(true);
  await page.reload({ waitUntil: 'load' });
  assert.deepEqual(await axeViolations(page), []);
  await page.close();
  const bare = await browser.newPage();
  await bare.setBypassCSP(true);
  const html = (await readFile(overview, 'utf8')).replace(/<script>[\s\S]*?<\/script>/, '');
  await bare.setContent(html, { waitUntil: 'load' });
  assert.deepEqual(await axeViolations(bare), []);
  await bare.close();
});

await finish(chrome);
