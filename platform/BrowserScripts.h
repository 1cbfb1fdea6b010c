#pragma once

// Scripts the browser adapter runs in its own script world. Each is the body of a function of one
// argument `a`, an object whose members are named in the comment above it; the adapter writes the call
// with the argument as a JSON literal, so no script waits on a promise. They return JSON texts read by
// PageSnapshot.cpp.

// Name of the script world: the page's own scripts cannot see its globals or change its built-ins.
inline constexpr char kAdapterScriptWorld[] = "suite-browser-adapter";

// Helpers of the snapshot and text scripts, placed at the start of their bodies.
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
const phrases = a.phrases.map((alt) => alt.map(upper));
const squeezed = phrases.map((alt) => alt.map(squeeze));
const textOf = (el) => str((el instanceof HTMLElement) ? el.innerText : el.textContent).trim();
const pickTexts = (root, rootText) => {
    if (!(root instanceof HTMLElement))
        return 'all';
    if (holds(squeeze(upper(rootText)), squeezed))
        return 'all';
    return holds(squeeze(upper(str(root.textContent))), squeezed) ? 'each' : 'none';
};
let outside = null;
const wants = (el) => {
    if (outside !== null && outside.contains(el))
        return false;
    if (holds(squeeze(upper(str(el.textContent))), squeezed))
        return true;
    outside = el;
    return false;
};
)JS";

// Arguments: scope (0: no texts, 1: every element's text, 2: answers: the root's text, then, unless it
// holds one of the phrases, the texts pickTexts keeps), phrases, budget (number of
// characters), keep (number of snapshots kept).
// Walks every element of the document in document order; keeps the elements in the world's global
// object (which a new document replaces) for the text and apply scripts.
inline constexpr char kSnapshotScript[] = R"JS(
const wanted = new Set(['INPUT', 'TEXTAREA', 'SELECT', 'A', 'IMG']);
const state = globalThis.__adapterSnapshots || (globalThis.__adapterSnapshots = { next: 1, list: [] });
const id = state.next++;
const all = document.getElementsByTagName('*');
const count = all.length;
const nodes = [];
const elements = [];
const texts = [];
let lastText = null;
let used = 0;
let truncated = false;
let textTo = a.scope === 1 ? count : 0;
let mode = a.scope === 1 ? 'all' : 'none';
let rootText = null;
if (a.scope === 2 && count > 0) {
    rootText = textOf(all[0]);
    textTo = holds(upper(rootText), phrases) ? 1 : count;
    if (textTo === count)
        mode = pickTexts(all[0], rootText);
}
let i = 0;
for (; i < count; i++) {
    const el = all[i];
    const tag = str(el.tagName).toUpperCase();
    const formLike = (el instanceof HTMLElement) && wanted.has(tag);
    const withText = i < textTo && (i === 0 && rootText !== null || mode === 'all' || mode === 'each' && wants(el));
    nodes.push(el);
    if (!formLike && !withText)
        continue;
    const e = { i: i, tag: tag };
    let size = tag.length + 24;
    if (formLike) {
        e.name = str(typeof el.name === 'string' ? el.name : el.getAttribute('name'));
        size += e.name.length;
        if (tag === 'INPUT' || tag === 'SELECT') {
            e.type = str(el.type);
            size += e.type.length;
        }
        if (tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT') {
            e.value = str(el.value);
            size += e.value.length;
        }
        if (tag === 'INPUT' || tag === 'IMG') {
            e.src = str(el.src);
            size += e.src.length;
        }
        if (tag === 'A') {
            e.href = str(el.href);
            size += e.href.length;
        }
        if (tag === 'SELECT') {
            e.opts = [];
            const options = el.options;
            for (let k = 0; k < options.length; k++) {
                const t = str(options[k].text);
                e.opts.push(t);
                size += t.length + 4;
            }
            e.sel = el.selectedIndex;
        }
    }
    if (withText) {
        const t = i === 0 && rootText !== null ? rootText : textOf(el);
        // Nested elements often have the same text: it is sent once.
        if (t !== lastText) {
            texts.push(t);
            lastText = t;
            size += t.length;
        }
        e.t = texts.length - 1;
    }
    if (used + size > a.budget) {
        truncated = true;
        nodes.pop();
        break;
    }
    used += size;
    elements.push(e);
}
state.list.push({ id: id, doc: document, nodes: nodes, used: used });
while (state.list.length > a.keep)
    state.list.shift();
return JSON.stringify({
    v: 2, id: id, url: str(document.URL), title: str(document.title),
    html: document instanceof HTMLDocument, truncated: truncated, count: count,
    textFrom: 0, textTo: Math.min(textTo, i), texts: texts, elements: elements
});
)JS";

// Arguments: snapshot (the snapshot's id), after (a position), all (true: every text), phrases, budget.
// The texts of the snapshot's elements after the position (those pickTexts keeps, unless all), read
// now; the snapshot's budget goes on.
inline constexpr char kTextsScript[] = R"JS(
const out = { v: 2, id: a.snapshot, stale: false, truncated: false, from: a.after + 1, to: a.after + 1, texts: [], elements: [] };
const state = globalThis.__adapterSnapshots;
const snap = state ? state.list.find((s) => s.id === a.snapshot) : undefined;
if (!snap || snap.doc !== document) {
    out.stale = true;
    return JSON.stringify(out);
}
const nodes = snap.nodes;
const root = nodes.length > 0 ? nodes[0] : null;
const mode = a.all || root === null ? 'all' : pickTexts(root, textOf(root));
let lastText = null;
let i = a.after + 1;
if (mode !== 'none') {
    for (; i < nodes.length; i++) {
        const el = nodes[i];
        if (mode === 'each' && !wants(el))
            continue;
        const tag = str(el.tagName).toUpperCase();
        const t = textOf(el);
        let size = tag.length + 16;
        if (t !== lastText)
            size += t.length;
        if (snap.used + size > a.budget) {
            out.truncated = true;
            break;
        }
        snap.used += size;
        if (t !== lastText) {
            out.texts.push(t);
            lastText = t;
        }
        out.elements.push({ i: i, tag: tag, t: out.texts.length - 1 });
    }
}
out.to = Math.max(out.from, out.truncated ? i : nodes.length);
return JSON.stringify(out);
)JS";

// Arguments: snapshot (the snapshot's id), decisions (the array of BuildDecisionsJson).
inline constexpr char kApplyScript[] = R"JS(
const result = { stale: false, applied: 0, skipped: 0, clicked: false };
const state = globalThis.__adapterSnapshots;
const snap = state ? state.list.find((s) => s.id === a.snapshot) : undefined;
if (!snap || snap.doc !== document) {
    result.stale = true;
    return JSON.stringify(result);
}
for (const d of a.decisions) {
    const el = snap.nodes[d.i];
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
