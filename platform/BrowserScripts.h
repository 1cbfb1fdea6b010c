#pragma once

// Scripts the browser adapter runs in its own script world. Each is the body of a function of one
// argument `a`, an object whose members are named in the comment above it; the adapter writes the call
// with the argument as a JSON literal, so no script waits on a promise. They return JSON texts read by
// PageSnapshot.cpp.

// Name of the script world: the page's own scripts cannot see its globals or change its built-ins.
inline constexpr char kAdapterScriptWorld[] = "suite-browser-adapter";

// Helpers of the snapshot, text and apply scripts, placed at the start of their bodies.
//
// pickTexts decides which elements' texts are worth reading when only answers matter: a.phrases is a
// list of alternatives, each a list of phrases that must all occur in the text (upper case; the engine
// upper-cases the text's ASCII letters). Here texts and phrases are upper-cased in full, which is one
// character at a time, so a text the engine finds a phrase in holds it here too (it may hold more).
// pickTexts returns 'all', 'none' or 'each' (then wants(el) tells, element by element in document
// order). Nothing that could match is left out:
// - An element with a box has as innerText the rendered text of its own subtree, which is a part of the
//   root's rendered text: its characters other than white space stand there in the same order and
//   without gaps (innerText differs only in the white space around blocks and cells). So when the
//   root's innerText, white space removed, holds none of the alternatives (white space removed), no
//   rendered element's text holds one. That text already went through hidden parts, text-transform
//   and white-space collapsing, since it is innerText itself; when it does hold one, every text is read.
// - An element without a box (display:none, inside <head>, a script or a style) has its textContent
//   as innerText (<br> as line breaks), so its textContent, white space removed, is tested. A child's
//   textContent is a part of its parent's: when the root's fails, none can pass, and when an element's
//   fails, its subtree is passed over. Elements other than HTML ones are read by textContent anyway.
inline constexpr char kTextHelpersScript[] = R"JS(
const str = (v) => (v === undefined || v === null) ? '' : String(v);
const upper = (s) => s.toUpperCase();
const squeeze = (s) => s.replace(/\s+/g, '');
const holds = (text, alternatives) => alternatives.some((alt) => alt.every((p) => text.includes(p)));
let phrases = null;
let squeezed = null;
const phrasesOf = () => phrases || (phrases = a.phrases.map((alt) => alt.map(upper)));
const squeezedOf = () => squeezed || (squeezed = phrasesOf().map((alt) => alt.map(squeeze)));
const textOf = (el) => str((el instanceof HTMLElement) ? el.innerText : el.textContent).trim();
const pickTexts = (root, rootText) => {
    if (!(root instanceof HTMLElement))
        return 'all';
    if (holds(squeeze(upper(rootText)), squeezedOf()))
        return 'all';
    return holds(squeeze(upper(str(root.textContent))), squeezedOf()) ? 'each' : 'none';
};
let outside = null;
const wants = (el) => {
    if (outside !== null && outside.contains(el))
        return false;
    if (holds(squeeze(upper(str(el.textContent))), squeezedOf()))
        return true;
    outside = el;
    return false;
};
)JS";

// Arguments: scope (0: no texts, 1: every element's text, 2: answers: the root's text, then the texts
// pickTexts keeps), phrases, budget (number of characters), keep (number of snapshots kept).
// Lists the elements the engine needs in document order, in one of three shapes:
// - document: every element of the document by its position (texts of every element, or those
//   pickTexts keeps);
// - forms: only the form elements (and the root with its text when answers are asked and no other
//   text can matter), numbered among themselves: wrappers are made for these elements only; count
//   says one more when other elements follow the last one;
// - root: the root alone, when its text holds a phrase (the walk ends there).
// Keeps the listed elements in the world's global object (which a new document replaces) for the text
// and apply scripts; doc is a token of that global object, the same for every snapshot of one document.
inline constexpr char kSnapshotScript[] = R"JS(
const wanted = new Set(['INPUT', 'TEXTAREA', 'SELECT', 'A', 'IMG']);
const state = globalThis.__adapterSnapshots ||
    (globalThis.__adapterSnapshots = { next: 1, list: [],
                                       token: String(performance.timeOrigin) + ':' + String(Math.random()).slice(2) });
const id = state.next++;
const all = document.getElementsByTagName('*');
let count = all.length;
const root = count > 0 ? all[0] : null;
// The properties read for every element are strings already: they are not passed through str there,
// for the script engine compiles a small function called that often anew for each document.
const tagOf = (el) => {
    const t = el.tagName;
    return (typeof t === 'string' ? t : str(t)).toUpperCase();
};
const nodes = [];
const elements = [];
const texts = [];
let lastText = null;
let used = 0;
let truncated = false;
// Lists the element at the position; false when the budget ran out.
const add = (el, tag, formLike, position, text) => {
    const e = { i: position, tag: tag };
    let size = tag.length + 24;
    let v;
    if (formLike) {
        v = el.name;
        e.name = typeof v === 'string' ? v : str(el.getAttribute('name'));
        size += e.name.length;
        if (tag === 'INPUT' || tag === 'SELECT') {
            v = el.type;
            e.type = typeof v === 'string' ? v : str(v);
            size += e.type.length;
        }
        if (tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT') {
            v = el.value;
            e.value = typeof v === 'string' ? v : str(v);
            size += e.value.length;
        }
        if (tag === 'INPUT' || tag === 'IMG') {
            v = el.src;
            e.src = typeof v === 'string' ? v : str(v);
            size += e.src.length;
        }
        if (tag === 'A') {
            v = el.href;
            e.href = typeof v === 'string' ? v : str(v);
            size += e.href.length;
        }
        if (tag === 'SELECT') {
            e.opts = [];
            const options = el.options;
            for (let k = 0; k < options.length; k++) {
                v = options[k].text;
                const t = typeof v === 'string' ? v : str(v);
                e.opts.push(t);
                size += t.length + 4;
            }
            e.sel = el.selectedIndex;
        }
    }
    if (text !== null) {
        // Nested elements often have the same text: it is sent once.
        if (text !== lastText)
            size += text.length;
        e.t = text !== lastText ? texts.length : texts.length - 1;
    }
    if (used + size > a.budget) {
        truncated = true;
        return false;
    }
    if (text !== null && text !== lastText) {
        texts.push(text);
        lastText = text;
    }
    used += size;
    elements.push(e);
    nodes.push(el);
    return true;
};
let shape = 'document';
let textTo = 0;
let mode = a.scope === 1 ? 'all' : 'none';
let rootText = null;
if (a.scope === 2 && root !== null) {
    rootText = textOf(root);
    if (holds(upper(rootText), phrasesOf()))
        shape = 'root';
    else
        mode = pickTexts(root, rootText);
}
if (mode === 'none' && shape !== 'root' && !(root !== null && wanted.has(tagOf(root))))
    shape = 'forms';
if (shape === 'root') {
    add(root, tagOf(root), false, 0, rootText);
    textTo = 1;
} else if (shape === 'forms') {
    if (rootText !== null)
        add(root, tagOf(root), false, 0, rootText);
    const list = document.querySelectorAll('input,textarea,select,a,img');
    for (let k = 0; k < list.length && !truncated; k++) {
        const el = list[k];
        const tag = tagOf(el);
        if ((el instanceof HTMLElement) && wanted.has(tag))
            add(el, tag, true, nodes.length, null);
    }
    const last = nodes.length > 0 ? nodes[nodes.length - 1] : null;
    count = nodes.length + (!truncated && count > 0 && all[count - 1] !== last ? 1 : 0);
    textTo = rootText !== null ? count : 0;
} else {
    textTo = a.scope === 0 ? 0 : count;
    for (let i = 0; i < count; i++) {
        const el = all[i];
        const tag = tagOf(el);
        const formLike = (el instanceof HTMLElement) && wanted.has(tag);
        const withText = a.scope !== 0 && (i === 0 && rootText !== null || mode === 'all' || mode === 'each' && wants(el));
        if (!formLike && !withText)
            continue;
        if (!add(el, tag, formLike, i, withText ? (i === 0 && rootText !== null ? rootText : textOf(el)) : null))
            break;
    }
}
const positions = elements.map((e) => e.i);
let byPosition = nodes;
if (shape === 'document') {
    byPosition = [];
    nodes.forEach((el, k) => { byPosition[positions[k]] = el; });
}
state.list.push({ id: id, doc: document, nodes: nodes, positions: positions, byPosition: byPosition,
                  truncated: truncated, used: used });
while (state.list.length > a.keep)
    state.list.shift();
return JSON.stringify({
    v: 2, id: id, doc: state.token, url: str(document.URL), title: str(document.title),
    html: document instanceof HTMLDocument, shape: shape, truncated: truncated, count: count, total: all.length,
    textFrom: 0, textTo: textTo, texts: texts, elements: elements
});
)JS";

// Arguments: snapshot (the snapshot's id), after (the position of one of its elements), all (true:
// every text), phrases, budget, keep. The texts of the elements that follow that element in the
// document now (those pickTexts keeps, unless all); the snapshot's budget goes on. The snapshot's
// elements are numbered anew by their document positions (remap: the new position of each listed
// element, count: the document's elements), as a snapshot of its own (renumbered: its id); the answer
// is stale when one of them left the document.
inline constexpr char kTextsScript[] = R"JS(
const out = { v: 2, id: a.snapshot, stale: false, truncated: false, from: 0, to: 0, texts: [], elements: [] };
const state = globalThis.__adapterSnapshots;
const snap = state ? state.list.find((s) => s.id === a.snapshot) : undefined;
const listed = snap ? snap.positions.indexOf(a.after) : -1;
if (!snap || snap.doc !== document || listed < 0) {
    out.stale = true;
    return JSON.stringify(out);
}
const all = document.getElementsByTagName('*');
const nodes = [];
const where = new Map();
for (let i = 0; i < all.length; i++) {
    nodes.push(all[i]);
    where.set(all[i], i);
}
const remap = snap.nodes.map((el) => where.has(el) ? where.get(el) : -1);
if (remap.some((p) => p < 0)) {
    out.stale = true;
    return JSON.stringify(out);
}
out.remap = remap;
out.count = nodes.length;
// The snapshot numbered anew is a snapshot of its own, for the apply script; the old one stays.
const byPosition = [];
snap.nodes.forEach((el, k) => { byPosition[remap[k]] = el; });
const renumbered = { id: state.next++, doc: document, nodes: snap.nodes, positions: remap, byPosition: byPosition,
                     truncated: snap.truncated, used: snap.used };
state.list.push(renumbered);
while (state.list.length > a.keep)
    state.list.shift();
out.renumbered = renumbered.id;
const end = snap.truncated ? (remap.length > 0 ? remap[remap.length - 1] + 1 : 0) : nodes.length;
const root = nodes.length > 0 ? nodes[0] : null;
const mode = a.all || root === null ? 'all' : pickTexts(root, textOf(root));
let lastText = null;
out.from = remap[listed] + 1;
let i = out.from;
if (mode !== 'none') {
    for (; i < end; i++) {
        const el = nodes[i];
        if (mode === 'each' && !wants(el))
            continue;
        const tag = str(el.tagName).toUpperCase();
        const t = textOf(el);
        let size = tag.length + 16;
        if (t !== lastText)
            size += t.length;
        if (renumbered.used + size > a.budget) {
            out.truncated = true;
            break;
        }
        renumbered.used += size;
        if (t !== lastText) {
            out.texts.push(t);
            lastText = t;
        }
        out.elements.push({ i: i, tag: tag, t: out.texts.length - 1 });
    }
}
out.to = Math.max(out.from, out.truncated ? i : end);
return JSON.stringify(out);
)JS";

// Arguments: snapshot (the snapshot's id), decisions (the array of BuildDecisionsJson), lines (0: none, 1:
// every line, 2: the lines that hold one of the phrases), phrases (alternatives of one phrase each),
// budget (number of characters). Before a click, the lines of the page's texts as they stand then
// are read (once, each trimmed): those of the root's text and of every text pickTexts keeps, so that no
// line holding a phrase is left out (a line is tested with a space at either end, as it may stand in a
// longer text). They come back as `lines`; reading stops at the budget.
inline constexpr char kApplyScript[] = R"JS(
const result = { stale: false, applied: 0, skipped: 0, clicked: false };
const readLines = () => {
    const seen = new Set();
    const out = [];
    let used = 0;
    const add = (text) => {
        // No line holds a phrase when the whole text, white space removed, holds none: its lines are
        // not tested one by one (which has the script engine compile the test anew for each page).
        if (a.lines === 2 && !holds(squeeze(upper(text)), squeezedOf()))
            return true;
        for (const piece of text.split(/\r\n|\r|\n/)) {
            const line = piece.trim();
            if (line === '' || seen.has(line) || (a.lines === 2 && !holds(upper(' ' + line + ' '), phrasesOf())))
                continue;
            used += line.length + 4;
            if (used > a.budget)
                return false;
            seen.add(line);
            out.push(line);
        }
        return true;
    };
    const all = document.getElementsByTagName('*');
    const root = all.length > 0 ? all[0] : null;
    if (root === null)
        return out;
    const rootText = textOf(root);
    if (!add(rootText))
        return out;
    const mode = a.lines === 1 ? 'all' : pickTexts(root, rootText);
    let last = rootText;
    for (let i = 1; mode !== 'none' && i < all.length; i++) {
        const el = all[i];
        if (mode === 'each' && !wants(el))
            continue;
        const t = textOf(el);
        if (t === last)
            continue;
        last = t;
        if (!add(t))
            break;
    }
    return out;
};
const state = globalThis.__adapterSnapshots;
const snap = state ? state.list.find((s) => s.id === a.snapshot) : undefined;
if (!snap || snap.doc !== document) {
    result.stale = true;
    return JSON.stringify(result);
}
// Values are set without events, so the texts before the loop are the texts the click is made on.
if (a.lines !== 0 && a.decisions.some((d) => d.c)) {
    try {
        result.lines = readLines();
    } catch (e) {
        result.lines = [];
    }
}
for (const d of a.decisions) {
    const el = snap.byPosition[d.i];
    if (!el || !el.isConnected || el.ownerDocument !== document || String(el.tagName).toUpperCase() !== d.tag) {
        result.skipped++;
        continue;
    }
    try {
        if (typeof d.v === 'string' && 'value' in el)
            el.value = d.v;
        if (typeof d.o === 'number' && el.options && d.o >= 0 && d.o < el.options.length)
            el.selectedIndex = d.o;
        if (d.c) {
            el.click();
            result.clicked = true;
        }
        result.applied++;
    } catch (e) {
        result.skipped++;
    }
}
return JSON.stringify(result);
)JS";

// No arguments.
inline constexpr char kPageTextScript[] = R"JS(
const root = document.documentElement;
return root ? String(root.innerText === undefined ? root.textContent : root.innerText) : '';
)JS";

// Injected into every frame: a frame other than the top-level one reports its completed load to the
// adapter (WebKit reports loads of the top-level document only). %s is the message handler's name.
inline constexpr char kFrameReportScript[] = R"JS(
(function () {
    if (window === window.top)
        return;
    const report = function () {
        try {
            window.webkit.messageHandlers['%s'].postMessage(String(document.URL));
        } catch (e) {
        }
    };
    if (document.readyState === 'complete')
        report();
    else
        window.addEventListener('load', report, { once: true });
})();
)JS";
