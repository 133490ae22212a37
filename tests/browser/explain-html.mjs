// Opens the page `ior explain --html` wrote in the system's headless
// Chromium and holds it to `ior explain`'s text output of the same inputs:
// every line of the text (offset, path, meaning) has its node in the tree
// and its octets in the grid; a click on a node highlights exactly its
// octets; pointing at an octet shows its path; a damaged reference's stop
// is marked at its octet with the reason the command gave. No request
// may leave the page, no script but its own may run.
//
//   node explain-html.mjs PAGE EXPLAIN_TEXT EXPLAIN_ERRORS SCREENSHOT
//   node explain-html.mjs --measure PAGE     (prints size and render time)
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { execFileSync } from 'node:child_process';
import puppeteer from 'puppeteer-core';

// The page draws every row of a reference up to this many rows of 16.
const kAllRows = 1024;

let pass = 0, fail = 0;
const ok = () => pass++;
const bad = (msg) => { fail++; console.log('FAIL: ' + msg); };
const check = (cond, msg) => (cond ? ok() : bad(msg));

// Chromium from IOR_CHROMIUM, or the first of the usual names on PATH.
function chromium() {
  if (process.env.IOR_CHROMIUM) return process.env.IOR_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name], { encoding: 'utf8' }).trim();
    } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (scripts/setup installs it; or set IOR_CHROMIUM)');
}

// The browser of the run, closed however the run ends.
let opened = null;

async function open(pagePath) {
  const profile = mkdtempSync(join(tmpdir(), 'ior-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--user-data-dir=' + profile];
  // Chromium refuses to start as root with its sandbox; nobody else loses it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium(), headless: false, pipe: true, args,
    defaultViewport: { width: 1400, height: 900 } });
  const close = async () => {
    opened = null;
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  };
  opened = close;
  const page = await browser.newPage();
  const url = pathToFileURL(resolve(pagePath)).href;
  const outside = [], problems = [];
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    if (r.url() === url) return r.continue();
    outside.push(r.url());
    return r.abort();
  });
  page.on('dialog', (d) => { problems.push('a dialog: ' + d.message()); d.dismiss(); });
  page.on('pageerror', (e) => problems.push('script error: ' + e.message));
  page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
  const t0 = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  // Rendered, or failed: a script error ends the wait at once.
  for (const end = Date.now() + 60000; ;) {
    if (await page.evaluate(() => document.documentElement.dataset.rendered !== undefined)) break;
    if (problems.length || Date.now() > end) throw new Error('the page did not render: ' + problems.join('; '));
    await new Promise((r) => setTimeout(r, 50));
  }
  const loadMs = Date.now() - t0;
  return { page, url, outside, problems, loadMs, close };
}

// `ior explain`'s text: sections "LABEL: N octets", then one line per
// item: offset, up to eight octets, the path (indented), the meaning, and
// continuation lines of octets.
function parseExplain(text) {
  const sections = [];
  let cur = null;
  for (const line of text.split('\n')) {
    let m = /^(.*): (\d+) octets$/.exec(line);
    if (m && !/^ *\d+  /.test(line)) { cur = { label: m[1], size: Number(m[2]), lines: [] }; sections.push(cur); continue; }
    m = /^ *(\d+)  ((?:[0-9a-f]{2} ?){1,8}) *$/.exec(line);
    if (m && cur && cur.lines.length) { cur.lines[cur.lines.length - 1].count += m[2].trim().split(' ').length; continue; }
    m = /^ *(\d+)  ((?:[0-9a-f]{2} ?)*) +(\S+)  (.*)$/.exec(line);
    if (m && cur) {
      cur.lines.push({ offset: Number(m[1]), count: m[2].trim() ? m[2].trim().split(' ').length : 0,
        path: m[3] === '-' ? '' : m[3], meaning: m[4] });
    }
  }
  return sections;
}

async function measure(pagePath) {
  const { page, loadMs, close } = await open(pagePath);
  const script = await page.evaluate(() => Number(document.documentElement.dataset.rendered));
  const octets = await page.evaluate(() => document.querySelectorAll('.hex i:not(.e)').length);
  const nodes = await page.evaluate(() => document.querySelectorAll('.tree .n').length);
  const t0 = Date.now();
  await clickOn(page, 'button.open-all');
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
  const openMs = Date.now() - t0;
  const all = await page.evaluate(() => document.querySelectorAll('.tree .n').length);
  console.log(`page ${statSync(pagePath).size} bytes; ${octets} octets; load and render ${loadMs} ms ` +
    `(script ${script} ms); ${nodes} tree nodes at first, ${all} after unfolding all in ${openMs} ms`);
  await close();
}

// A click once the element is drawn: on a loaded machine layout can lag
// behind the script that made the element, and a tree that draws only what
// is in view may replace the element while the mouse moves to it. After a
// few tries with the mouse, the element's own click() does it.
async function clickOn(page, selector) {
  for (let tries = 0; tries < 5; tries++) {
    const handle = await page.waitForSelector(selector, { visible: true, timeout: 10000 });
    try {
      await handle.click();
      return;
    } catch (e) {
      if (!/not clickable|not an Element|detached/.test(e.message)) throw e;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  await page.$eval(selector, (el) => { el.scrollIntoView(); el.click(); });
}

async function test(pagePath, textPath, errPath, shotPath) {
  const expected = parseExplain(readFileSync(textPath, 'utf8'));
  const errors = readFileSync(errPath, 'utf8');
  const { page, outside, problems, close } = await open(pagePath);
  const sections = await page.$$('section.ref');
  check(sections.length === expected.length,
    `${sections.length} sections for ${expected.length} references`);
  const index = await page.$$eval('#index a', (as) => as.map((a) => a.getAttribute('href')));
  check(index.length === sections.length && index.every((h, k) => h === '#ref-' + k), 'an index entry for each section: ' + index);

  for (const [k, want] of expected.entries()) {
    const sel = '#ref-' + k;
    const label = await page.$eval(sel + ' h2', (h) => h.textContent);
    check(label === want.label, `section ${k} is labelled "${label}", not "${want.label}"`);
    check(want.lines.length > 0, `${want.label}: no lines parsed from the text`);
    // A long reference draws only the rows in view: it gets the click and
    // pointing checks below, on its last profile.
    if (want.size > kAllRows * 16) continue;
    await clickOn(page, sel + ' button.open-all');
    // Every line of the text has its node, and its octets name it.
    const seen = await page.evaluate((sel, lines) => {
      const sec = document.querySelector(sel);
      const paths = new Set([...sec.querySelectorAll('.tree .n')].map((n) => n.dataset.path));
      const status = sec.querySelector('.status');
      const cells = [...sec.querySelectorAll('.hex .r')].map((r) => r.children[1].children);
      const out = [];
      for (const l of lines) {
        const missing = [];
        if (!paths.has(l.path)) missing.push('no node');
        for (let o = l.offset; o < l.offset + l.count; o++) {
          cells[o >> 4][o & 15].dispatchEvent(new MouseEvent('mouseover', { bubbles: true }));
          if (status.dataset.path !== l.path) { missing.push(`octet ${o} shows "${status.dataset.path}"`); break; }
          if (!status.textContent.includes(l.meaning)) { missing.push(`octet ${o} shows "${status.textContent}"`); break; }
        }
        if (missing.length) out.push(`${l.offset} ${l.path}: ${missing.join(', ')}`);
      }
      return out;
    }, sel, want.lines);
    check(seen.length === 0, `${want.label}: lines of the text that the page lacks:\n  ${seen.slice(0, 8).join('\n  ')}`);

    // A damaged reference: the stop in red at its octet, the rest greyed,
    // its node marked with the reason the command printed.
    const stop = await page.evaluate((sel) => {
      const sec = document.querySelector(sel);
      const msg = sec.querySelector('.stopmsg');
      if (!msg) return null;
      const cells = [...sec.querySelectorAll('.hex .r .h i')];
      const at = cells.findIndex((c) => c.classList.contains('stop'));
      return { msg: msg.textContent.replace(/^stops: /, ''), at, marked: cells.filter((c) => c.classList.contains('stop')).length,
        greyed: cells.slice(at + 1).every((c) => c.classList.contains('after') || c.classList.contains('e')),
        node: sec.querySelector('.n.stopnode .why')?.textContent, title: cells[at]?.title };
    }, sel);
    const damaged = errors.split('\n').find((e) => e.startsWith(`ior: ${want.label}: error: `));
    if (damaged) {
      const why = damaged.slice(`ior: ${want.label}: error: `.length);
      check(stop && stop.msg === why, `${want.label}: stop "${stop && stop.msg}", the command says "${why}"`);
      check(stop && stop.marked === 1 && stop.at === Number(/at octet (\d+)$/.exec(why)[1]),
        `${want.label}: the stop is marked at ${stop && stop.at}`);
      check(stop && stop.greyed, `${want.label}: octets after the stop not greyed`);
      check(stop && stop.node === why && stop.title === why, `${want.label}: the stop's node or octet lacks the reason`);
    } else {
      check(stop === null, `${want.label}: a stop on a reference that reads`);
    }
  }

  // A click on a node highlights exactly its octets: those of the text's
  // lines at its path and below; the real mouse on an octet shows its path.
  let clicked = 0;
  for (const [k, want] of expected.entries()) {
    const hosts = want.lines.filter((l) => /^profiles\[\d+\]\.host$/.test(l.path) &&
      want.lines.some((p) => p.path === l.path.replace(/host$/, 'port') && p.meaning.startsWith('port')));
    if (hosts.length < 2) continue;
    clicked++;
    const sel = '#ref-' + k, host = hosts[hosts.length - 1].path, profile = host.replace(/\.host$/, '');
    const wanted = new Set();
    for (const l of want.lines)
      if (l.path === host || l.path.startsWith(host + '.'))
        for (let o = l.offset; o < l.offset + l.count; o++) wanted.add(o);
    // Folded at first in a long reference: unfold the profile by its marker.
    if (!(await page.$(`${sel} .tree .n[data-path="${host}"]`)))
      await clickOn(page, `${sel} .tree .n[data-path="${profile}"] > .l > .t`);
    await clickOn(page, `${sel} .tree .n[data-path="${host}"] > .l`);
    const got = await page.$eval(sel, (sec) => [...sec.querySelectorAll('.hex .r')].flatMap((r) =>
      [...r.children[1].children].map((c, k) => (c.classList.contains('sel') ? Number(r.dataset.r) * 16 + k : -1)))
      .filter((o) => o >= 0));
    check(got.length === wanted.size && got.every((o) => wanted.has(o)),
      `${want.label}: clicking ${host} selects octets ${got}, not ${[...wanted]}`);
    const cur = await page.$eval(`${sel} .tree .l.cur`, (l) => l.parentNode.dataset.path);
    check(cur === host, `${want.label}: the clicked node is marked: ${cur}`);

    const port = want.lines.find((l) => l.path === profile + '.port' && l.meaning.startsWith('port'));
    const cellSel = `${sel} .hex .r[data-r="${port.offset >> 4}"] .h i:nth-child(${(port.offset & 15) + 1})`;
    const drawn = await page.$(cellSel);
    check(drawn !== null, `${want.label}: the row of ${port.path} is not drawn after the click`);
    if (!drawn) continue;
    // The real mouse: the grid may draw the row anew while it moves there.
    for (let tries = 0; ; tries++) {
      try {
        await (await page.waitForSelector(cellSel, { visible: true, timeout: 10000 })).hover();
        break;
      } catch (e) {
        if (tries >= 5 || !/not clickable|not an Element|detached/.test(e.message)) throw e;
      }
      await new Promise((r) => setTimeout(r, 100));
    }
    const shown = await page.$eval(`${sel} .status`, (s) => [s.dataset.path, s.textContent]);
    check(shown[0] === port.path && shown[1].includes(port.meaning), `${want.label}: pointing at the port shows ${shown}`);
    const hov = await page.$eval(`${sel} .tree .l.hov`, (l) => l.parentNode.dataset.path);
    check(hov === port.path, `${want.label}: pointing at the port marks node ${hov}`);
  }
  check(clicked >= 2, `the click checks ran on ${clicked} references (a short one and a long one expected)`);
  await page.$eval('#ref-0', (s) => s.scrollIntoView());

  // Hostile text stays text: no element, attribute or script came from it.
  const dom = await page.evaluate(() => ({
    imgs: document.querySelectorAll('img, iframe, object, embed, link, base, form').length,
    scripts: [...document.scripts].filter((s) => s.type !== 'application/json').length,
    handlers: [...document.querySelectorAll('*')].filter((e) => [...e.attributes].some((a) => a.name.startsWith('on'))).length,
    text: document.body.textContent,
  }));
  check(dom.imgs === 0 && dom.scripts === 1 && dom.handlers === 0,
    `markup from the wire: ${dom.imgs} embedded elements, ${dom.scripts} scripts, ${dom.handlers} handlers`);
  for (const t of (process.env.IOR_HOSTILE_TEXT || '').split('\n').filter(Boolean))
    check(dom.text.includes(t), 'the hostile text is not shown as text: ' + t);

  await page.screenshot({ path: shotPath, fullPage: false });
  check(outside.length === 0, 'requests left the page: ' + outside.join(' '));
  check(problems.length === 0, problems.join('; '));
  await close();
  console.log(`explain-html: ${pass} passed, ${fail} failed`);
  process.exitCode = fail ? 1 : 0;
}

const argv = process.argv.slice(2);
// A page that never finishes must not hold the test up.
const watchdog = setTimeout(() => { console.log('FAIL: no end within 120 s'); process.exit(1); }, 120000);
try {
  if (argv[0] === '--measure') await measure(argv[1]);
  else await test(...argv);
} catch (e) {
  console.log('FAIL: ' + (e.stack || e));
  console.log(`explain-html: ${pass} passed, ${fail + 1} failed`);
  process.exitCode = 1;
} finally {
  if (opened) await opened();
  clearTimeout(watchdog);
}
