#!/usr/bin/env python3
"""Opens the page `ior explain --html` wrote in the system's headless
Chromium and holds it to `ior explain`'s text output of the same inputs:
every line of the text (offset, path, meaning) has its node in the tree
and its octets in the grid; a click on a node highlights exactly its
octets; pointing at an octet shows its path; a damaged reference's stop
is marked at its octet with the reason the command gave. No request
may leave the page, no script but its own may run.

  explain-html.py PAGE EXPLAIN_TEXT EXPLAIN_ERRORS SCREENSHOT
  explain-html.py --many PAGE COUNT  (a page of COUNT references draws what is seen)
  explain-html.py --measure PAGE     (prints size and render time)

The browser's profile and log go to a fresh folder under $TMPDIR.
"""
import os
import pathlib
import re
import shutil
import signal
import sys
import tempfile
import time
import traceback

# The helper beside this script, without leaving compiled files in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, ProtocolError  # noqa: E402

# The page draws every row of a reference up to this many rows of 16.
ALL_ROWS = 1024
# The longest a run may take: the test, and a measure of a large page.
TEST_SECONDS, MEASURE_SECONDS = 120, 900

passed = failed = 0


def check(cond, msg):
    global passed, failed
    if cond:
        passed += 1
    else:
        failed += 1
        print("FAIL: " + msg, flush=True)


class Page:
    """The page in a browser of its own, with what it tried that it may not:
    requests that leave it, dialogs, script errors, console errors."""

    def __init__(self, path, timeout=60.0):
        self.timeout = timeout
        self.folder = tempfile.mkdtemp(prefix="ior-chromium-")
        self.log = os.path.join(self.folder, "chromium.log")
        self.url = pathlib.Path(path).resolve().as_uri()
        self.outside, self.problems = [], []
        self.browser = None
        try:
            self.browser = Browser(os.path.join(self.folder, "profile"), self.log)
            self._open()
        except BaseException:
            self.close()
            raise

    def _open(self):
        b = self.browser
        try:
            b.open_page()
        except ProtocolError as e:
            with open(self.log, errors="replace") as f:
                tail = f.read().splitlines()[-5:]
            raise RuntimeError("%s; the browser said:\n  %s" % (e, "\n  ".join(tail))) from None
        b.on("Fetch.requestPaused", self._request)
        b.on("Page.javascriptDialogOpening", self._dialog)
        b.on("Runtime.exceptionThrown", lambda p: self.problems.append(
            "script error: " + p["exceptionDetails"].get("exception", {}).get(
                "description", p["exceptionDetails"].get("text", ""))))
        b.on("Runtime.consoleAPICalled", lambda p: p["type"] == "error" and self.problems.append(
            "console: " + " ".join(str(a.get("value", a.get("description", ""))) for a in p["args"])))
        b.on("Log.entryAdded", lambda p: p["entry"]["level"] == "error" and self.problems.append(
            "console: " + p["entry"]["text"]))
        b.send("Fetch.enable", {"patterns": [{"urlPattern": "*"}]})
        t0 = time.monotonic()
        b.navigate(self.url, self.timeout)
        # Rendered, or failed: a script error ends the wait at once.
        end = time.monotonic() + self.timeout
        while not self.eval("() => document.documentElement.dataset.rendered !== undefined"):
            if self.problems or time.monotonic() > end:
                raise RuntimeError("the page did not render: " + "; ".join(self.problems))
            b.pump(0.05)
        self.load_ms = round((time.monotonic() - t0) * 1000)

    def _request(self, p):
        url = p["request"]["url"]
        if url == self.url:
            self.browser.send("Fetch.continueRequest", {"requestId": p["requestId"]})
        else:
            self.outside.append(url)
            self.browser.send("Fetch.failRequest", {"requestId": p["requestId"], "errorReason": "BlockedByClient"})

    def _dialog(self, p):
        self.problems.append("a dialog: " + p.get("message", ""))
        self.browser.send("Page.handleJavaScriptDialog", {"accept": False})

    def eval(self, function, *args):
        return self.browser.evaluate(function, *args, timeout=self.timeout)

    def exists(self, selector):
        return self.eval("(s) => document.querySelector(s) !== null", selector)

    def text(self, selector):
        value = self.eval("(s) => { const e = document.querySelector(s); return e ? e.textContent : null; }", selector)
        if value is None:
            raise RuntimeError("no element " + selector)
        return value

    def draw(self, selector, timeout=10.0):
        """Brings a section into view and waits until the page has drawn it
        (it draws a section's grid and tree when it comes near the view)."""
        end = time.monotonic() + timeout
        while not self.eval("""(s) => {
            const e = document.querySelector(s);
            if (e.dataset.drawn === undefined) e.scrollIntoView();
            return e.dataset.drawn !== undefined;
          }""", selector):
            if time.monotonic() > end:
                raise RuntimeError("%s not drawn within %g s" % (selector, timeout))
            self.browser.pump(0.05)

    def wait_visible(self, selector, timeout=10.0):
        end = time.monotonic() + timeout
        while not self.eval("""(s) => {
            const e = document.querySelector(s);
            if (!e) return false;
            const r = e.getBoundingClientRect();
            return getComputedStyle(e).visibility !== 'hidden' && !!(r.top || r.bottom || r.width || r.height);
          }""", selector):
            if time.monotonic() > end:
                raise RuntimeError("%s not shown within %g s" % (selector, timeout))
            self.browser.pump(0.05)

    def _point(self, selector):
        """The middle of the element's part in view, scrolled there first
        when it is not wholly in view; None when it is gone or not in view."""
        return self.eval("""(s) => {
            const e = document.querySelector(s);
            if (!e) return null;
            const inView = (r) => r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth;
            if (!inView(e.getBoundingClientRect())) e.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' });
            const r = e.getBoundingClientRect();
            const x0 = Math.max(r.left, 0), x1 = Math.min(r.right, innerWidth);
            const y0 = Math.max(r.top, 0), y1 = Math.min(r.bottom, innerHeight);
            if (x1 <= x0 || y1 <= y0) return null;
            return [(x0 + x1) / 2, (y0 + y1) / 2];
          }""", selector)

    def click(self, selector):
        """A click once the element is drawn: on a loaded machine layout can
        lag behind the script that made the element, and a tree that draws
        only what is in view may replace the element while the mouse moves
        to it. After a few tries with the mouse, the element's own click()
        does it."""
        for _ in range(5):
            self.wait_visible(selector)
            point = self._point(selector)
            if point:
                self.browser.mouse("mouseMoved", *point)
                self.browser.mouse("mousePressed", *point, button="left", clicks=1)
                self.browser.mouse("mouseReleased", *point, button="left", clicks=1)
                return
            time.sleep(0.1)
        self.eval("(s) => { const e = document.querySelector(s); e.scrollIntoView(); e.click(); }", selector)

    def hover(self, selector):
        """The real mouse onto the element: the grid may draw the row anew
        while it moves there."""
        for _ in range(6):
            self.wait_visible(selector)
            point = self._point(selector)
            if point:
                self.browser.mouse("mouseMoved", *point)
                return
            time.sleep(0.1)
        raise RuntimeError("cannot point at " + selector)

    def close(self):
        if self.browser:
            self.browser.close()
            self.browser = None
        shutil.rmtree(self.folder, ignore_errors=True)


def parse_explain(text):
    """`ior explain`'s text: sections "LABEL: N octets", then one line per
    item: offset, up to eight octets, the path (indented), the meaning, and
    continuation lines of octets."""
    sections, cur = [], None
    for line in text.split("\n"):
        m = re.match(r"^(.*): (\d+) octets$", line)
        if m and not re.match(r"^ *\d+  ", line):
            cur = {"label": m[1], "size": int(m[2]), "lines": []}
            sections.append(cur)
            continue
        m = re.match(r"^ *(\d+)  ((?:[0-9a-f]{2} ?){1,8}) *$", line)
        if m and cur and cur["lines"]:
            cur["lines"][-1]["count"] += len(m[2].split())
            continue
        m = re.match(r"^ *(\d+)  ((?:[0-9a-f]{2} ?)*) +(\S+)  (.*)$", line)
        if m and cur:
            cur["lines"].append({"offset": int(m[1]), "count": len(m[2].split()),
                                 "path": "" if m[3] == "-" else m[3], "meaning": m[4]})
    return sections


def measure(page_path):
    # A page much larger than the test's may take long: the measure says how long.
    page = Page(page_path, timeout=MEASURE_SECONDS)
    try:
        page.draw("#ref-0", MEASURE_SECONDS)
        script = page.eval("() => Number(document.documentElement.dataset.rendered)")
        octets = page.eval("() => document.querySelectorAll('.hex i:not(.e)').length")
        nodes = page.eval("() => document.querySelectorAll('.tree .n').length")
        t0 = time.monotonic()
        page.click("button.open-all")
        page.eval("() => new Promise((r) => requestAnimationFrame(() => r()))")
        open_ms = round((time.monotonic() - t0) * 1000)
        unfolded = page.eval("() => document.querySelectorAll('.tree .n').length")
        print("page %d bytes; %d octets; load and render %d ms (script %d ms); %d tree nodes at first, "
              "%d after unfolding all in %d ms" % (os.stat(page_path).st_size, octets, page.load_ms, script,
                                                   nodes, unfolded, open_ms))
    finally:
        page.close()


def many(page_path, count):
    """A page of many references has a section and an index entry for each
    at once, and draws the grid and tree of those near the view only, so
    that it opens as fast as a page of a few; one far down, chosen in the
    index, is drawn at the top of the view, and stays there while those
    around it are drawn."""
    page = Page(page_path)
    try:
        got = page.eval("() => [document.querySelectorAll('section.ref').length, "
                        "document.querySelectorAll('#index a').length]")
        check(got == [count, count], "%s sections and index entries for %d references" % (got, count))
        drawn = page.eval("() => document.querySelectorAll('section.ref[data-drawn]').length")
        check(0 < drawn < count // 4, "%d of %d sections drawn at first" % (drawn, count))
        last = "#ref-%d" % (count * 2 // 3)
        check(not page.exists(last + " .tree .n"), "a section far down drawn before it is seen")
        page.click('#index a[href="%s"]' % last)
        end = time.monotonic() + 10
        while not page.exists(last + "[data-drawn] .tree .n") and time.monotonic() < end:
            page.browser.pump(0.05)
        check(page.exists(last + "[data-drawn] .tree .n"), "the section chosen in the index is not drawn")
        page.eval("() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))")
        top = page.eval("(s) => document.querySelector(s).getBoundingClientRect().top", last)
        check(0 <= top < 200, "the chosen section is %s px from the top of the view" % top)
        check(not page.outside and not page.problems, "; ".join(page.outside + page.problems))
    finally:
        page.close()


# Every line of the text has its node, and its octets name it.
LINES_SHOWN = """(sel, lines) => {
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
}"""

# A damaged reference's stop: its message, the octet marked, whether the
# rest is greyed, the reason on its node and its octet.
STOP = """(sel) => {
  const sec = document.querySelector(sel);
  const msg = sec.querySelector('.stopmsg');
  if (!msg) return null;
  const cells = [...sec.querySelectorAll('.hex .r .h i')];
  const at = cells.findIndex((c) => c.classList.contains('stop'));
  return { msg: msg.textContent.replace(/^stops: /, ''), at, marked: cells.filter((c) => c.classList.contains('stop')).length,
    greyed: cells.slice(at + 1).every((c) => c.classList.contains('after') || c.classList.contains('e')),
    node: sec.querySelector('.n.stopnode .why')?.textContent ?? null, title: cells[at]?.title ?? null };
}"""

SELECTED = """(sel) => [...document.querySelector(sel).querySelectorAll('.hex .r')].flatMap((r) =>
  [...r.children[1].children].map((c, k) => (c.classList.contains('sel') ? Number(r.dataset.r) * 16 + k : -1)))
  .filter((o) => o >= 0)"""

DOM = """() => ({
  imgs: document.querySelectorAll('img, iframe, object, embed, link, base, form').length,
  scripts: [...document.scripts].filter((s) => s.type !== 'application/json').length,
  handlers: [...document.querySelectorAll('*')].filter((e) => [...e.attributes].some((a) => a.name.startsWith('on'))).length,
  text: document.body.textContent,
})"""


def test(page_path, text_path, err_path, shot_path):
    with open(text_path, encoding="utf-8") as f:
        expected = parse_explain(f.read())
    with open(err_path, encoding="utf-8") as f:
        errors = f.read()
    page = Page(page_path)
    try:
        run(page, expected, errors, shot_path)
    finally:
        page.close()


def run(page, expected, errors, shot_path):
    sections = page.eval("() => document.querySelectorAll('section.ref').length")
    check(sections == len(expected), "%d sections for %d references" % (sections, len(expected)))
    index = page.eval("() => [...document.querySelectorAll('#index a')].map((a) => a.getAttribute('href'))")
    check(len(index) == sections and all(h == "#ref-%d" % k for k, h in enumerate(index)),
          "an index entry for each section: %s" % index)

    for k, want in enumerate(expected):
        sel = "#ref-%d" % k
        page.draw(sel)
        label = page.text(sel + " h2")
        check(label == want["label"], 'section %d is labelled "%s", not "%s"' % (k, label, want["label"]))
        check(len(want["lines"]) > 0, "%s: no lines parsed from the text" % want["label"])
        # A long reference draws only the rows in view: it gets the click and
        # pointing checks below, on its last profile.
        if want["size"] > ALL_ROWS * 16:
            continue
        page.click(sel + " button.open-all")
        seen = page.eval(LINES_SHOWN, sel, want["lines"])
        check(not seen, "%s: lines of the text that the page lacks:\n  %s" % (want["label"], "\n  ".join(seen[:8])))

        # A damaged reference: the stop in red at its octet, the rest greyed,
        # its node marked with the reason the command printed.
        stop = page.eval(STOP, sel)
        prefix = "ior: %s: error: " % want["label"]
        damaged = next((e for e in errors.split("\n") if e.startswith(prefix)), None)
        if damaged:
            why = damaged[len(prefix):]
            at = re.search(r"at octet (\d+)$", why)
            check(stop and stop["msg"] == why, '%s: stop "%s", the command says "%s"'
                  % (want["label"], stop and stop["msg"], why))
            check(stop and at and stop["marked"] == 1 and stop["at"] == int(at[1]),
                  "%s: the stop is marked at %s" % (want["label"], stop and stop["at"]))
            check(stop and stop["greyed"], "%s: octets after the stop not greyed" % want["label"])
            check(stop and stop["node"] == why and stop["title"] == why,
                  "%s: the stop's node or octet lacks the reason" % want["label"])
        else:
            check(stop is None, "%s: a stop on a reference that reads" % want["label"])

    # A click on a node highlights exactly its octets: those of the text's
    # lines at its path and below; the real mouse on an octet shows its path.
    clicked = 0
    for k, want in enumerate(expected):
        lines = want["lines"]
        hosts = [l for l in lines if re.match(r"^profiles\[\d+\]\.host$", l["path"]) and any(
            p["path"] == re.sub(r"host$", "port", l["path"]) and p["meaning"].startswith("port") for p in lines)]
        if len(hosts) < 2:
            continue
        clicked += 1
        sel, host = "#ref-%d" % k, hosts[-1]["path"]
        page.draw(sel)
        profile = re.sub(r"\.host$", "", host)
        wanted = set()
        for l in lines:
            if l["path"] == host or l["path"].startswith(host + "."):
                wanted.update(range(l["offset"], l["offset"] + l["count"]))
        # Folded at first in a long reference: unfold the profile by its marker.
        if not page.exists('%s .tree .n[data-path="%s"]' % (sel, host)):
            page.click('%s .tree .n[data-path="%s"] > .l > .t' % (sel, profile))
        page.click('%s .tree .n[data-path="%s"] > .l' % (sel, host))
        got = page.eval(SELECTED, sel)
        check(len(got) == len(wanted) and all(o in wanted for o in got),
              "%s: clicking %s selects octets %s, not %s" % (want["label"], host, got, sorted(wanted)))
        cur = page.eval("(s) => document.querySelector(s)?.parentNode.dataset.path ?? null", sel + " .tree .l.cur")
        check(cur == host, "%s: the clicked node is marked: %s" % (want["label"], cur))

        port = next(l for l in lines if l["path"] == profile + ".port" and l["meaning"].startswith("port"))
        cell = '%s .hex .r[data-r="%d"] .h i:nth-child(%d)' % (sel, port["offset"] >> 4, (port["offset"] & 15) + 1)
        drawn = page.exists(cell)
        check(drawn, "%s: the row of %s is not drawn after the click" % (want["label"], port["path"]))
        if not drawn:
            continue
        page.hover(cell)
        shown = page.eval("(s) => { const e = document.querySelector(s); return [e.dataset.path, e.textContent]; }",
                          sel + " .status")
        check(shown[0] == port["path"] and port["meaning"] in shown[1],
              "%s: pointing at the port shows %s" % (want["label"], shown))
        hov = page.eval("(s) => document.querySelector(s)?.parentNode.dataset.path ?? null", sel + " .tree .l.hov")
        check(hov == port["path"], "%s: pointing at the port marks node %s" % (want["label"], hov))
        # The grid's rows and the tree's offsets in one base, the text's.
        row = page.text('%s .hex .r[data-r="%d"] .o' % (sel, port["offset"] >> 4)).replace("\u00a0", "").strip()
        check(row == str(port["offset"] & ~15), "%s: the port's row is labelled %s" % (want["label"], row))
        at = page.eval("""(s, meaning) => [...document.querySelectorAll(s)]
            .filter((l) => l.querySelector('.m')?.textContent === meaning).map((l) => l.querySelector('.sp').textContent)""",
                       '%s .tree .n[data-path="%s"] > .l' % (sel, port["path"]), port["meaning"])
        check(at == ["@%d +2" % port["offset"]], "%s: the port's node says %s" % (want["label"], at))
    check(clicked >= 2, "the click checks ran on %d references (a short one and a long one expected)" % clicked)
    page.eval("() => document.querySelector('#ref-0').scrollIntoView()")

    # Hostile text stays text: no element, attribute or script came from it.
    dom = page.eval(DOM)
    check(dom["imgs"] == 0 and dom["scripts"] == 1 and dom["handlers"] == 0,
          "markup from the wire: %d embedded elements, %d scripts, %d handlers"
          % (dom["imgs"], dom["scripts"], dom["handlers"]))
    for t in filter(None, os.environ.get("IOR_HOSTILE_TEXT", "").split("\n")):
        check(t in dom["text"], "the hostile text is not shown as text: " + t)

    page.browser.screenshot(shot_path)
    page.browser.pump(0.1)
    check(not page.outside, "requests left the page: " + " ".join(page.outside))
    check(not page.problems, "; ".join(page.problems))


class Overdue(Exception):
    pass


def main(argv):
    # A page that never finishes must not hold the test up; the browser is
    # closed on the way out all the same.
    limit = MEASURE_SECONDS + 60 if argv[:1] == ["--measure"] else TEST_SECONDS

    def watchdog(*_):
        raise Overdue("no end within %d s" % limit)
    signal.signal(signal.SIGALRM, watchdog)
    signal.alarm(limit)
    try:
        if argv[:1] == ["--measure"]:
            measure(argv[1])
            return 0
        if argv[:1] == ["--many"]:
            many(argv[1], int(argv[2]))
        else:
            test(*argv)
    except Overdue as e:
        print("FAIL: %s" % e, flush=True)
        return 1
    except Exception:
        print("FAIL: " + traceback.format_exc(), flush=True)
        print("explain-html: %d passed, %d failed" % (passed, failed + 1))
        return 1
    print("explain-html: %d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
