'use strict';
// Drives the page of zid050 serve in the system's Chromium, as a user would, and prints what it saw as JSON.
// Environment: BASE and LARGE_BASE (two servers: the demo data and the large demo data), DOWNLOADS (a
// folder), SCREENSHOT (a PNG file), CHROMIUM (the browser).

const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const env = (name) => {
  if (!process.env[name]) throw new Error(name + ' is not set');
  return process.env[name];
};

async function typeInto(page, selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.type(selector, text);
}

async function choose(page, company, from, to, variant) {
  await page.waitForFunction(() => document.querySelectorAll('#company option').length > 1, { timeout: 30000 });
  await page.select('#company', String(company));
  await typeInto(page, '#from', from);
  await typeInto(page, '#to', to);
  await page.click('input[name=variant][value=' + variant + ']');
}

async function waitForFile(folder, extension, timeout) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const done = fs.readdirSync(folder).find((f) => f.endsWith(extension));
    if (done) return path.join(folder, done);
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('no ' + extension + ' file was downloaded');
}

const pageShown = () => {
  const img = document.getElementById('page');
  return !document.getElementById('viewer').hidden && img.complete && img.naturalWidth > 0 && img.src;
};

(async () => {
  const out = {};
  const browser = await puppeteer.launch({
    executablePath: env('CHROMIUM'),
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--font-render-hinting=none'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 1250 });
    const downloads = env('DOWNLOADS');
    const cdp = await page.createCDPSession();
    await cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    page.on('pageerror', (e) => { out.pageErrors = (out.pageErrors || []).concat(String(e)); });

    await page.goto(env('BASE') + '/', { waitUntil: 'networkidle0' });
    out.companies = await page.$$eval('#company option', (o) => o.map((x) => x.textContent));

    // The window's message for an inverted period.
    await choose(page, 1, '30/11/2026', '01/11/2026', 'analitico');
    await page.click('#view');
    await page.waitForSelector('#message:not([hidden])', { timeout: 30000 });
    out.invertedMessage = await page.$eval('#message', (m) => m.textContent);

    // Pages of one month, from the click on "Visualizar" to the first page on screen.
    await choose(page, 1, '01/11/2026', '30/11/2026', 'analitico');
    const clicked = Date.now();
    await page.click('#view');
    await page.waitForFunction(pageShown, { timeout: 120000, polling: 20 });
    out.firstPageMs = Date.now() - clicked;
    out.label1 = await page.$eval('#pageLabel', (l) => l.textContent);
    out.width1 = await page.$eval('#page', (i) => i.naturalWidth);
    await page.screenshot({ path: env('SCREENSHOT') });
    const first = await page.$eval('#page', (i) => i.src);
    await page.click('#next');
    await page.waitForFunction((src) => document.getElementById('page').src !== src && document.getElementById('page').naturalWidth > 0,
                               { timeout: 30000 }, first);
    out.label2 = await page.$eval('#pageLabel', (l) => l.textContent);
    await page.select('#zoom', '50');
    await page.waitForFunction(() => document.getElementById('page').naturalWidth < 500, { timeout: 30000 });
    out.width2At50 = await page.$eval('#page', (i) => i.naturalWidth);

    // Downloads of the report on screen.
    await page.click('#pdf');
    out.pdf = await waitForFile(downloads, '.pdf', 60000);
    await page.click('#xlsx');
    out.xlsx = await waitForFile(downloads, '.xlsx', 60000);

    // A long report: its progress, then cancelled.
    await page.goto(env('LARGE_BASE') + '/', { waitUntil: 'networkidle0' });
    await choose(page, 1, '01/01/2026', '31/12/2026', 'analitico');
    await page.click('#view');
    await page.waitForSelector('#progress:not([hidden]) progress', { timeout: 30000 });
    await page.waitForFunction(() => /Páginas prontas: \d+/.test(document.getElementById('pagesDone').textContent),
                               { timeout: 240000, polling: 20 });
    out.progressText = await page.$eval('#pagesDone', (p) => p.textContent);
    const id = await page.evaluate(() => state.report.id);
    await page.click('#cancel');
    await page.waitForSelector('#progress', { hidden: true, timeout: 30000 });
    // The message follows the DELETE's answer, which may come after the bar is gone.
    await page.waitForFunction(() => document.getElementById('message').textContent !== '', { timeout: 30000 });
    out.cancelMessage = await page.$eval('#message', (m) => m.textContent);
    out.afterCancelStatus = await page.evaluate(async (id) => (await fetch('/api/reports/' + id)).status, id);
  } finally {
    await browser.close();
  }
  process.stdout.write(JSON.stringify(out) + '\n');
})().catch((e) => {
  process.stderr.write(String(e && e.stack || e) + '\n');
  process.exit(1);
});
