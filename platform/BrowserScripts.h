#pragma once

// Scripts the browser adapter runs in its own script world. Each is the body of a function; the
// arguments are named in the comment above it. They return JSON texts read by PageSnapshot.cpp.

// Name of the script world: the page's own scripts cannot see its globals or change its built-ins.
inline constexpr char kAdapterScriptWorld[] = "suite-browser-adapter";

// Arguments: withText (boolean), budget (number of characters), keep (number of snapshots kept).
// Walks every element of the document in document order; keeps the element references of the snapshot
// in the world's global object (which a new document replaces) for the apply script.
inline constexpr char kSnapshotScript[] = R"JS(
const str = (v) => (v === undefined || v === null) ? '' : String(v);
const wanted = new Set(['INPUT', 'TEXTAREA', 'SELECT', 'A', 'IMG']);
const state = globalThis.__adapterSnapshots || (globalThis.__adapterSnapshots = { next: 1, list: [] });
const id = state.next++;
const all = document.getElementsByTagName('*');
const count = all.length;
const refs = new Map();
const elements = [];
const texts = [];
const textIndex = new Map();
let used = 0;
let truncated = false;
for (let i = 0; i < count; i++) {
    const el = all[i];
    const tag = str(el.tagName).toUpperCase();
    const formLike = (el instanceof HTMLElement) && wanted.has(tag);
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
            for (let k = 0; k < el.options.length; k++) {
                const t = str(el.options[k].text);
                e.opts.push(t);
                size += t.length + 4;
            }
            e.sel = el.selectedIndex;
        }
    }
    if (withText) {
        const raw = (el instanceof HTMLElement) ? el.innerText : el.textContent;
        const t = str(raw).trim();
        let k = textIndex.get(t);
        if (k === undefined) {
            k = texts.length;
            texts.push(t);
            textIndex.set(t, k);
            size += t.length;
        }
        e.t = k;
    }
    if (used + size > budget) {
        truncated = true;
        break;
    }
    used += size;
    elements.push(e);
    refs.set(i, el);
}
state.list.push({ id: id, doc: document, refs: refs });
while (state.list.length > keep)
    state.list.shift();
const out = {
    v: 1, id: id, url: str(document.URL), title: str(document.title),
    html: document instanceof HTMLDocument, withText: !!withText, truncated: truncated,
    count: count, elements: elements
};
if (withText)
    out.texts = texts;
return JSON.stringify(out);
)JS";

// Arguments: snapshot (the snapshot's id), decisions (JSON text of BuildDecisionsJson).
inline constexpr char kApplyScript[] = R"JS(
const result = { stale: false, applied: 0, skipped: 0, clicked: false };
const state = globalThis.__adapterSnapshots;
const snap = state ? state.list.find((s) => s.id === snapshot) : undefined;
if (!snap || snap.doc !== document) {
    result.stale = true;
    return JSON.stringify(result);
}
for (const d of JSON.parse(decisions)) {
    const el = snap.refs.get(d.i);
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
