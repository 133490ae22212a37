// The script of the `ior explain --html` page: renders each data block (a
// script element of class ior-ref, JSON) as a section. Text from the data
// is only ever set as textContent or an attribute value; the only markup
// built from strings holds digits and class names, and the printable
// column escapes the three characters markup gives a meaning to. The
// page's content policy allows this script by its hash, and nothing else.
(function () {
  'use strict';
  const t0 = performance.now();
  const main = document.getElementById('refs');
  const index = document.getElementById('index');
  const HEX = '0123456789abcdef';
  const hx = (v) => HEX[v >> 4] + HEX[v & 15];
  function el(tag, cls, text) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function esc(c) { return c === '<' ? '&lt;' : c === '>' ? '&gt;' : c === '&' ? '&amp;' : c; }
  const plural = (k, w) => k + ' ' + w + (k === 1 ? '' : 's');
  // The height of a grid row, measured once for the page: a measure makes
  // the browser lay out all that is there, and one for each section would
  // make a page of many sections lay out over and over.
  let rowH = 0;

  // A section and its index entry for each reference, at once; the grid
  // and the tree of a section are drawn when it comes near the view (or at
  // once where the browser cannot tell), so that a page of thousands of
  // references opens as fast as one of a few, and lays out only what was
  // seen.
  const waiting = new Map();
  const near = typeof IntersectionObserver === 'function'
    ? new IntersectionObserver((entries) => {
      for (const e of entries) {
        if (!e.isIntersecting || !waiting.has(e.target)) continue;
        const d = waiting.get(e.target);
        waiting.delete(e.target);
        near.unobserve(e.target);
        draw(d, e.target);
      }
      rendered();
    }, { rootMargin: '1500px 0px' })
    : null;
  // The page is ready once the sections in view are drawn: it says so,
  // with the time it took, for whoever waits for it.
  function rendered() {
    const root = document.documentElement;
    if (root.dataset.rendered === undefined) root.dataset.rendered = (performance.now() - t0).toFixed(1);
  }

  function Ref(d, k) {
    const sec = el('section', 'ref');
    sec.id = 'ref-' + k;
    main.append(sec);
    sec.append(el('h2', null, d.label));
    const li = el('li');
    const a = el('a', null, d.label);
    a.href = '#ref-' + k;
    li.append(a);
    index.append(li);
    if (d.error) {
      sec.append(el('p', 'stopmsg', 'error: ' + d.error));
      li.append(el('span', 'bad', 'error'));
      sec.dataset.drawn = '';
      return;
    }
    if (d.stop) li.append(el('span', 'bad', 'stops at octet ' + d.stop[1]));
    if (d.f.length) {
      const counts = {};
      for (const f of d.f) counts[f[0]] = (counts[f[0]] || 0) + 1;
      li.append(el('span', 'fnd', Object.keys(counts).map((g) => plural(counts[g], g)).join(', ')));
    }
    if (!near) return draw(d, sec);
    // About the height it will have, so that what lies below stays below:
    // a stand-in of its own, for the browser keeps the view in place when
    // what is above it grows, but not when the section itself is resized.
    const rows = Math.ceil((d.size + 1) / 16) + 1;
    const later = el('div', 'later');
    later.style.height = 80 + 21 * Math.min(d.f.length, 50) + Math.min(20 * rows, 0.72 * innerHeight) + 'px';
    sec.append(later);
    waiting.set(sec, d);
    near.observe(sec);
  }

  function draw(d, sec) {
    // The walk's nodes, from the differences the page holds them as.
    const S = d.s, F = 11, N = d.n.length / F, size = d.size;
    const P = new Int32Array(N), SEG = new Int32Array(N), IDX = new Int32Array(N), OFF = new Float64Array(N);
    const LEN = new Float64Array(N), CLS = new Int32Array(N), DEP = new Int32Array(N), FLG = new Int32Array(N);
    const MEA = new Int32Array(N), NAM = new Int32Array(N), ENC = new Int32Array(N);
    for (let i = 0, o = 0, b = 0, r = d.n; i < N; i++, b += F) {
      P[i] = r[b] ? i - r[b] : -1; SEG[i] = r[b + 1] - 1; IDX[i] = r[b + 2] - 1; OFF[i] = o += r[b + 3];
      LEN[i] = r[b + 4]; CLS[i] = r[b + 5]; DEP[i] = r[b + 6]; FLG[i] = r[b + 7]; MEA[i] = r[b + 8] - 1;
      NAM[i] = r[b + 9] - 1; ENC[i] = r[b + 10] ? i - r[b + 10] : -1;
    }
    const cls = (i) => S[CLS[i]], meaning = (i) => (MEA[i] < 0 ? '' : S[MEA[i]]);
    const nameOf = (i) => (NAM[i] < 0 ? '' : S[NAM[i]]);
    // The tree shows the fields that lie in an encapsulation inside it: the
    // walk makes them children of the profile or component that holds it.
    const kids = Array.from({ length: N }, () => []);
    const up = new Int32Array(N).fill(-1);
    for (let i = 1; i < N; i++) {
      const e = ENC[i];
      up[i] = e >= 0 && e !== i && P[e] === P[i] ? e : P[i];
      if (up[i] >= 0) kids[up[i]].push(i);
    }
    // A node's octets with those of its children: a run's padding is its
    // child, but lies before the run's own offset.
    const lo = Float64Array.from(OFF), hi = OFF.map((o, i) => o + LEN[i]);
    for (let i = N - 1; i > 0; i--) {
      const p = P[i];
      if (p >= 0) { lo[p] = Math.min(lo[p], lo[i]); hi[p] = Math.max(hi[p], hi[i]); }
    }
    const paths = new Array(N);
    // As the tool writes a path: segments joined by '.', a sequence's
    // element as [i] behind its sequence.
    function path(i) {
      if (paths[i] !== undefined) return paths[i];
      let p = P[i] >= 0 ? path(P[i]) : '';
      const s = SEG[i] >= 0 ? S[SEG[i]] : '';
      if (s) p = (p ? p + '.' : '') + s;
      if (IDX[i] >= 0) p += '[' + IDX[i] + ']';
      return (paths[i] = p);
    }
    // Each octet's line (the item `ior explain` shows it in).
    const owner = new Int32Array(size + 1).fill(-1);
    const lineOf = new Map();
    for (let j = 0, i = 0, end = 0; j < d.l.length; j += 3) {
      i += d.l[j];
      const from = end + d.l[j + 1];
      end = from + d.l[j + 2];
      lineOf.set(i, [from, end]);
      for (let o = from; o < end && o < size; o++) owner[o] = i;
    }
    const stop = d.stop ? { node: d.stop[0], at: d.stop[1], why: d.stop[2] } : null;

    // check's findings, on the node their path names (the first that is
    // not its padding), found by one pass over the nodes for them all.
    const byNode = new Map();
    let nodeOfPath = null;
    const findingNode = (p) => {
      if (!nodeOfPath) {
        nodeOfPath = new Map();
        for (let i = 0; i < N; i++) if (cls(i) !== 'k-pad' && !nodeOfPath.has(path(i))) nodeOfPath.set(path(i), i);
      }
      const i = nodeOfPath.get(p);
      return i === undefined ? 0 : i;
    };
    for (const f of d.f) {
      const i = findingNode(f[1]);
      if (!byNode.has(i)) byNode.set(i, []);
      byNode.get(i).push(f);
    }

    const summary = el('div', 'summary');
    summary.append(plural(size, 'octet') + ', ' +
                   (size && parseInt(d.hex.slice(0, 2), 16) & 1 ? 'little' : 'big') + '-endian, ' +
                   plural(d.profiles, 'profile'));
    const openAll = el('button', 'open-all', 'unfold all'), foldAll = el('button', 'fold-all', 'fold all');
    summary.append(openAll, foldAll);
    sec.append(summary);
    if (stop) sec.append(el('p', 'stopmsg', 'stops: ' + stop.why));
    if (d.f.length) {
      const ul = el('ul', 'findings');
      for (const f of d.f) {
        const item = el('li', null);
        item.append(el('span', 'f g-' + f[0], f[0]), ' ' + (f[1] ? f[1] + ': ' : '') + f[2]);
        item.addEventListener('click', () => select(findingNode(f[1])));
        ul.append(item);
      }
      sec.append(ul);
    }
    const status = el('div', 'status', 'point at an octet, or choose a field');
    sec.append(status);
    const panes = el('div', 'panes');
    const hexPane = el('div', 'hex'), treePane = el('div', 'tree');
    panes.append(hexPane, treePane);
    sec.append(panes);

    // The hex grid: 16 octets a row, each coloured by the line it lies in.
    // Only the rows in view (and some around them) are in the document, so
    // that a reference of 100,000 octets lays out as fast as one of 100.
    const cells = size + (stop && stop.at >= size ? 1 : 0);
    const rows = Math.ceil(cells / 16);
    const marks = { sel: [0, 0], hov: [0, 0] };
    const inMark = (m, o) => o >= marks[m][0] && o < marks[m][1];
    function cellClass(o) {
      let k;
      if (stop && o === stop.at) k = 'stop';
      else if (stop && o > stop.at) k = 'after';
      else if (owner[o] < 0) k = 'k-none';
      else k = cls(owner[o]) + (DEP[owner[o]] ? ' d' + Math.min(DEP[owner[o]], 4) : '');
      if (inMark('sel', o)) k += ' sel';
      if (inMark('hov', o)) k += ' hov';
      return k;
    }
    // Offsets in decimal, as the tree and `ior explain` give them, right
    // aligned to the widest.
    const width = String(Math.max(0, rows - 1) * 16).length;
    const pad = (s) => '&nbsp;'.repeat(width - s.length) + s;
    function rowHtml(r) {
      let h = '<div class="r" data-r="' + r + '"><span class="o">' + pad(String(r * 16)) +
              '</span><span class="h">';
      let t = '</span><span class="a">';
      for (let c = 0; c < 16; c++) {
        const o = r * 16 + c;
        if (o >= cells) { h += '<i class="e"></i>'; t += '<b class="e"></b>'; continue; }
        const k = cellClass(o);
        if (o >= size) { h += '<i class="' + k + '">&middot;&middot;</i>'; t += '<b class="e"></b>'; continue; }
        const v = parseInt(d.hex.substr(o * 2, 2), 16);
        h += '<i class="' + k + '">' + hx(v) + '</i>';
        t += '<b class="' + k + '">' + (v >= 0x20 && v < 0x7f ? esc(String.fromCharCode(v)) : '.') + '</b>';
      }
      return h + t + '</span></div>';
    }
    let head = '<div class="cols"><span class="o">' + pad('') + '</span><span class="h">';
    for (let c = 0; c < 16; c++) head += '<i class="e">' + (c < 10 ? '&nbsp;' : '') + c + '</i>';
    hexPane.innerHTML = head + '</span></div>';
    const body = el('div', 'rows'), before = el('div'), after = el('div');
    hexPane.append(before, body, after);
    const kAll = 1024, kAround = 64;
    let first = 0, last = 0;
    const rowEl = (o) => (o >> 4 >= first && o >> 4 < last ? body.children[(o >> 4) - first] : null);
    const hexCell = (o) => { const r = rowEl(o); return r && r.children[1].children[o & 15]; };
    const textCell = (o) => { const r = rowEl(o); return r && r.children[2].children[o & 15]; };
    function drawRows(from, to) {
      first = from;
      last = to;
      let h = '';
      for (let r = from; r < to; r++) h += rowHtml(r);
      body.innerHTML = h;
      if (!rowH && body.firstChild) rowH = body.firstChild.offsetHeight || 20;
      before.style.height = from * rowH + 'px';
      after.style.height = (rows - to) * rowH + 'px';
      if (stop && stop.at >= from * 16 && stop.at < to * 16) hexCell(stop.at).title = stop.why;
    }
    function drawAround(r) {
      if (rows <= kAll) return;
      const from = Math.max(0, r - kAround), to = Math.min(rows, r + 2 * kAround);
      if (from < first || to > last || r - first > 1.5 * kAround) drawRows(from, to);
    }
    drawRows(0, Math.min(rows, rows <= kAll ? rows : 2 * kAround));
    let pending = false;
    hexPane.addEventListener('scroll', () => {
      if (pending || rows <= kAll) return;
      pending = true;
      requestAnimationFrame(() => {
        pending = false;
        const top = Math.floor(hexPane.scrollTop / rowH);
        const want = Math.ceil(hexPane.clientHeight / rowH);
        if (top < first + 8 || top + want > last - 8) drawRows(Math.max(0, top - kAround), Math.min(rows, top + want + kAround));
      });
    });
    function mark(m, from, to) {
      const [a, b] = marks[m];
      marks[m] = [from, to];
      // Only the cells in the document change; rows drawn later take the
      // marks from `marks`.
      for (const [x, y] of [[a, b], [from, to]])
        for (let o = Math.max(x, first * 16); o < Math.min(y, last * 16, size); o++) {
          hexCell(o).classList.toggle(m, inMark(m, o));
          textCell(o).classList.toggle(m, inMark(m, o));
        }
    }

    // The field tree: every node of the walk; children are made when their
    // parent is first unfolded, so a reference of many profiles starts fast.
    const elOf = new Array(N);
    const small = N <= 400;
    const onStopPath = new Uint8Array(N);
    if (stop) for (let i = stop.node; i >= 0; i = up[i]) onStopPath[i] = 1;
    function makeNode(i) {
      const box = el('div', 'n');
      box.dataset.i = i;
      box.dataset.path = path(i);
      const line = el('div', 'l');
      const s = SEG[i] >= 0 ? S[SEG[i]] : '';
      const piece = (s || (P[i] < 0 && IDX[i] < 0 ? 'reference' : '')) + (IDX[i] >= 0 ? '[' + IDX[i] + ']' : '');
      line.append(el('span', 't', kids[i].length ? '\u25b8' : ''), el('span', 'p', piece));
      if (meaning(i)) line.append(el('span', 'm', meaning(i)));
      if (nameOf(i)) line.append(el('span', 'nm', nameOf(i)));
      line.append(el('span', 'sp', '@' + lo[i] + ' +' + (hi[i] - lo[i])));
      if (!(FLG[i] & 1)) line.append(el('span', 'cut', 'cut short'));
      if (stop && i === stop.node) {
        box.classList.add('stopnode');
        line.append(el('span', 'why', stop.why));
      }
      for (const f of byNode.get(i) || []) line.append(el('span', 'f g-' + f[0], f[0] + ': ' + f[2]));
      box.append(line);
      if (kids[i].length) {
        const c = el('div', 'c');
        c.hidden = true;
        box.append(c);
        if (kids[i].some((j) => ENC[j] === i)) box.classList.add('enc');
      }
      elOf[i] = box;
      return box;
    }
    function unfold(i) {
      const box = elOf[i];
      const c = box.lastChild;
      if (!kids[i].length || !c.hidden) return;
      if (!c.firstChild) {
        const frag = document.createDocumentFragment();
        for (const j of kids[i]) frag.append(makeNode(j));
        c.append(frag);
      }
      c.hidden = false;
      box.firstChild.firstChild.textContent = '\u25be';
    }
    function fold(i) {
      const box = elOf[i];
      if (!kids[i].length) return;
      box.lastChild.hidden = true;
      box.firstChild.firstChild.textContent = '\u25b8';
    }
    // Unfolds a node and what lies in it, but the runs (their length and
    // padding) and, unless asked, each profile and component; always the
    // way to the stop of a damaged reference.
    function unfoldSome(i, units) {
      unfold(i);
      for (const j of kids[i]) if (onStopPath[j] || !(FLG[j] & 2 || (FLG[j] & 4 && !units))) unfoldSome(j, units);
    }
    function show(i) {
      const chain = [];
      for (let j = up[i]; j >= 0; j = up[j]) chain.push(j);
      for (let k = chain.length - 1; k >= 0; k--) unfold(chain[k]);
      return elOf[i];
    }
    if (N) {
      treePane.append(makeNode(0));
      unfoldSome(0, small);
    }

    function scrollTo(pane, top, height) {
      const y = top - (pane === hexPane ? 0 : pane.offsetTop);
      if (y < pane.scrollTop || y + height > pane.scrollTop + pane.clientHeight)
        pane.scrollTop = Math.max(0, y - pane.clientHeight / 3);
    }
    let cur = -1, hov = -1;
    const describe = (i) => path(i) + (meaning(i) ? '  ' + meaning(i) : '') + (nameOf(i) ? '  ' + nameOf(i) : '');
    function select(i) {
      if (cur >= 0 && elOf[cur]) elOf[cur].firstChild.classList.remove('cur');
      cur = i;
      const box = show(i);
      box.firstChild.classList.add('cur');
      if (hi[i] > lo[i] && lo[i] < size) {
        drawAround(lo[i] >> 4);
        scrollTo(hexPane, (lo[i] >> 4) * rowH, rowH);
      }
      mark('sel', lo[i], hi[i]);
      status.textContent = 'octets ' + lo[i] + '..' + hi[i] + ': ' + describe(i);
      status.dataset.path = path(i);
      scrollTo(treePane, box.offsetTop, box.firstChild.offsetHeight);
    }
    function point(o) {
      if (hov >= 0 && elOf[hov]) elOf[hov].firstChild.classList.remove('hov');
      hov = o < size ? owner[o] : -1;
      const head = 'octet ' + o + (o < size ? ' (0x' + d.hex.substr(o * 2, 2) + ')' : '') + ': ';
      if (stop && o >= stop.at) {
        status.textContent = head + (o === stop.at ? stop.why : 'behind the stop: not read');
        status.dataset.path = o === stop.at ? path(stop.node) : '';
      } else if (hov < 0) {
        status.textContent = head + 'in no field';
        status.dataset.path = '';
      } else {
        status.textContent = head + describe(hov);
        status.dataset.path = path(hov);
      }
      if (hov < 0) return mark('hov', 0, 0);
      const box = show(hov);
      box.firstChild.classList.add('hov');
      const span = lineOf.get(hov);
      mark('hov', span[0], span[1]);
      scrollTo(treePane, box.offsetTop, box.firstChild.offsetHeight);
    }
    hexPane.addEventListener('mouseover', (e) => {
      const c = e.target;
      if (c.tagName !== 'I' && c.tagName !== 'B') return;
      const row = c.parentNode.parentNode;
      if (!row.dataset || row.dataset.r === undefined) return;
      const o = Number(row.dataset.r) * 16 + Array.prototype.indexOf.call(c.parentNode.children, c);
      if (o < cells) point(o);
    });
    treePane.addEventListener('click', (e) => {
      const box = e.target.closest('.n');
      if (!box) return;
      const i = Number(box.dataset.i);
      if (e.target.classList.contains('t')) {
        if (box.lastChild.hidden) unfoldSome(i, false); else fold(i);
        return;
      }
      select(i);
    });
    openAll.addEventListener('click', () => {
      for (const stack = N ? [0] : []; stack.length;) {
        const i = stack.pop();
        unfold(i);
        for (const j of kids[i]) stack.push(j);
      }
    });
    foldAll.addEventListener('click', () => { for (let i = 1; i < N; i++) if (elOf[i]) fold(i); });
    if (sec.querySelector('.later')) sec.querySelector('.later').remove();
    sec.dataset.drawn = '';
  }

  let k = 0;
  for (const b of document.querySelectorAll('script.ior-ref')) Ref(JSON.parse(b.textContent), k++);
  if (!waiting.size) rendered();
})();
