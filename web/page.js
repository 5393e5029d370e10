// SPDX-License-Identifier: Apache-2.0
// The page: a list of workbooks, each reduced in turn by the engine in a Web
// Worker, with its sizes, its state and a download of its reduced copy.
// Nothing is sent anywhere: the files are read here and the copies made here.
// On request the same worker also measures where a workbook's bytes go; that
// waits until no reduction is waiting, so it never holds one up.
import { explainPicture } from './explain.js';
import { formatSize, savingText } from './format.js';

// A workbook needs its own bytes, the copy being written and the engine's
// work beside them in the 4 GiB a page's WebAssembly memory can reach;
// larger ones are refused up front rather than freezing the tab.
const MEMORY_LIMIT = '4 GiB';
const LARGEST_WORKBOOK = 1024 * 1024 * 1024;
const WORKBOOK = /\.(xlsx|xlsm|xltx|xltm|xlsb|xls|xlt|xla|xlam)$/i;

const $ = (id) => document.getElementById(id);
// {file, name, tr, cells, state, result, url, explain: {state, tr, button}}
const rows = [];
let worker = null;
let job = null;  // the worker's one piece of work: {id, row, op: 'reduce' | 'explain'}
let nextId = 0;

function reducedName(name) {
    const dot = name.lastIndexOf('.');
    return dot > 0 ? `${name.slice(0, dot)}-reduced${name.slice(dot)}` : `${name}-reduced`;
}

function options() {
    return {
        mode: document.querySelector('input[name=mode]:checked').value,
        deep: $('deep').checked,
    };
}

function startWorker() {
    worker = new Worker(new URL('./worker.mjs', import.meta.url), { type: 'module' });
    worker.onmessage = (event) => answer(event.data);
    worker.onerror = (event) => {
        event.preventDefault();
        const stopped = { message: `The engine stopped: ${event.message}`, kind: 'unknown' };
        if (job && job.op === 'reduce') finish(job.row, 'failed', stopped);
        else if (job) explained(job.row, null, stopped);
    };
}

function cell(tr, className) {
    const td = document.createElement('td');
    if (className) td.className = className;
    tr.appendChild(td);
    return td;
}

function addRow(file) {
    const tr = document.createElement('tr');
    const row = { file, name: file.name, tr, state: 'waiting', id: ++nextId };
    row.cells = {
        name: cell(tr, 'name'), before: cell(tr, 'number'), after: cell(tr, 'number'),
        saving: cell(tr, 'number'), state: cell(tr, 'state'), download: cell(tr),
    };
    const th = document.createElement('th');
    th.scope = 'row';
    th.className = 'name';
    th.textContent = file.webkitRelativePath || file.name;
    th.appendChild(explainButton(row));
    tr.replaceChild(th, row.cells.name);
    row.cells.name = th;
    row.cells.before.textContent = formatSize(file.size);
    tr.dataset.name = file.name;
    $('results').tBodies[0].appendChild(tr);
    rows.push(row);
    if (file.size > LARGEST_WORKBOOK) {
        finish(row, 'failed', {
            kind: 'limit_exceeded',
            message: `${file.name} is ${formatSize(file.size)}: too large for a browser page, whose ` +
                `memory ends at ${MEMORY_LIMIT} (workbooks of up to 1 GB are taken here). ` +
                'Reduce it with tessaline-cli instead.',
        });
        row.explain.button.hidden = true;
    } else {
        setState(row, 'waiting', 'Waiting');
    }
}

function setState(row, state, text, note) {
    row.state = state;
    row.tr.dataset.state = state;
    const td = row.cells.state;
    td.replaceChildren();
    td.className = `state state-${state}`;
    const main = document.createElement('span');
    main.textContent = text;
    td.appendChild(main);
    if (note) {
        const small = document.createElement('span');
        small.className = 'note';
        small.textContent = note;
        td.appendChild(small);
    }
}

function showProgress(row, phase, percent) {
    row.state = 'reducing';
    row.tr.dataset.state = 'reducing';
    const td = row.cells.state;
    td.replaceChildren();
    td.className = 'state state-reducing';
    const bar = document.createElement('progress');
    bar.max = 100;
    if (percent >= 0) bar.value = percent;
    const label = { saving: 'Saving', recompressing: 'Recompressing' }[phase] || 'Trimming';
    bar.setAttribute('aria-label', `${label} ${row.name}`);
    td.append(bar, ` ${label}${percent >= 0 ? ` ${Math.round(percent)}%` : ''}`);
}

function keptNote(sheets) {
    return sheets.map((s) => `Sheet "${s.name}" was left as it was: ${s.reason}`).join('\n');
}

function finish(row, state, detail) {
    if (state === 'reduced') {
        const r = detail;
        row.result = r;
        row.cells.after.textContent = formatSize(r.bytes_after);
        row.cells.saving.textContent = savingText(r.bytes_before, r.bytes_after);
        const kept = r.sheets_kept || [];
        if (kept.length) {
            setState(row, 'kept', `Reduced, ${kept.length === 1 ? '1 sheet' : `${kept.length} sheets`} left as ${kept.length === 1 ? 'it was' : 'they were'}`, keptNote(kept));
        } else {
            setState(row, 'reduced', 'Reduced');
        }
        const blob = new Blob([r.bytes], { type: 'application/octet-stream' });
        row.url = URL.createObjectURL(blob);
        const a = document.createElement('a');
        a.href = row.url;
        a.download = reducedName(row.name);
        a.textContent = 'Download';
        a.setAttribute('aria-label', `Download ${reducedName(row.name)}`);
        row.cells.download.replaceChildren(a);
    } else if (state === 'failed') {
        row.cells.after.textContent = 'failed';
        row.error = detail;
        row.tr.dataset.kind = detail.kind;
        setState(row, 'failed', `Failed (${detail.kind})`, detail.message);
    } else {
        setState(row, state, 'Cancelled');
    }
    if (job && job.row === row && job.op === 'reduce') job = null;
    update();
}

// The button under a workbook's name that shows, or hides, where its bytes go.
function explainButton(row) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'link explain-button';
    button.textContent = 'Where the bytes go';
    button.setAttribute('aria-label', `Where the bytes of ${row.name} go`);
    button.setAttribute('aria-expanded', 'false');
    button.addEventListener('click', () => toggleExplanation(row));
    row.explain = { state: 'none', tr: null, button };
    return button;
}

function explainRow(row) {
    if (!row.explain.tr) {
        const tr = document.createElement('tr');
        tr.className = 'explain';
        tr.id = `explain-${row.id}`;
        const td = document.createElement('td');
        td.colSpan = row.tr.children.length;
        td.setAttribute('aria-live', 'polite');
        tr.appendChild(td);
        row.tr.after(tr);
        row.explain.tr = tr;
        row.explain.button.setAttribute('aria-controls', tr.id);
    }
    return row.explain.tr;
}

function showExplainText(row, text) {
    explainRow(row).firstChild.replaceChildren(text);
}

function toggleExplanation(row) {
    const e = row.explain;
    const open = e.button.getAttribute('aria-expanded') === 'true';
    e.button.setAttribute('aria-expanded', open ? 'false' : 'true');
    if (open) {
        if (e.tr) e.tr.hidden = true;
        return;
    }
    explainRow(row).hidden = false;
    if (e.state === 'none') {
        e.state = 'waiting';
        showExplainText(row, 'Measuring where the bytes go (after the reductions waiting)…');
        update();
        next();
    }
}

function explained(row, figures, error) {
    const e = row.explain;
    e.state = figures ? 'done' : 'none';
    e.tr.dataset.state = figures ? 'done' : 'failed';
    if (figures) {
        explainRow(row).firstChild.replaceChildren(explainPicture(figures, row.name));
    } else {
        showExplainText(row, `Cannot measure where the bytes go (${error.kind}): ${error.message}`);
    }
    if (job && job.row === row && job.op === 'explain') job = null;
    update();
}

function answer(message) {
    if (message.type === 'ready') {
        document.body.dataset.ready = 'yes';
        return;
    }
    if (message.type === 'broken') {
        $('summary').textContent = `The engine cannot start in this browser: ${message.error.message}`;
        return;
    }
    if (!job || message.id !== job.id) return;
    const { row, op } = job;
    if (message.type === 'progress') {
        if (op === 'reduce') showProgress(row, message.phase, message.percent);
        return;
    }
    const failed = message.type === 'failed';
    if (op === 'reduce') finish(row, failed ? 'failed' : 'reduced', failed ? message.error : message.result);
    else explained(row, failed ? null : message.result, message.error);
    next();
}

async function readInto(row) {
    try {
        return await row.file.arrayBuffer();
    } catch (error) {
        return { error: { kind: 'cannot_read', message: `Cannot read ${row.name}: ${error.message}` } };
    }
}

// Starts the next piece of work: reductions first, then the explanations
// asked for.
async function next() {
    if (job) return;
    let row = rows.find((r) => r.state === 'waiting');
    const op = row ? 'reduce' : 'explain';
    if (!row) row = rows.find((r) => r.explain.state === 'waiting');
    if (!row) {
        update();
        return;
    }
    const current = { id: ++nextId, row, op };
    job = current;
    if (op === 'reduce') showProgress(row, 'reading', -1);
    else row.explain.state = 'running';
    update();
    const bytes = await readInto(row);
    if (job !== current) return;  // cancelled while reading
    if (bytes.error) {
        if (op === 'reduce') finish(row, 'failed', bytes.error);
        else explained(row, null, bytes.error);
        next();
        return;
    }
    worker.postMessage({ id: current.id, op, name: row.name, bytes, options: row.options }, [bytes]);
}

function addFiles(files) {
    const opts = options();
    for (const file of files) {
        if (!WORKBOOK.test(file.name) || file.name.startsWith('~')) continue;
        addRow(file);
        rows[rows.length - 1].options = opts;
    }
    update();
    next();
}

// Ends the engine's worker, which stops the reduction at once; the ones
// still waiting are cancelled too. A new worker starts with the next run.
function cancel() {
    if (worker) {
        worker.terminate();
        worker = null;
    }
    const stopped = job;
    job = null;
    for (const row of rows) {
        if (row.state === 'waiting' || (stopped && stopped.row === row && stopped.op === 'reduce')) {
            finish(row, 'cancelled');
        }
        if (row.explain.state === 'waiting' || row.explain.state === 'running') {
            row.explain.state = 'none';
            row.explain.button.setAttribute('aria-expanded', 'false');
            row.explain.tr.hidden = true;
        }
    }
    startWorker();
    update();
    next();
}

function update() {
    const busy = rows.some((r) => r.state === 'waiting') || (job !== null && job.op === 'reduce');
    const explaining = rows.some((r) => r.explain.state === 'waiting' || r.explain.state === 'running');
    const reduced = rows.filter((r) => r.result);
    $('cancel').disabled = !busy && !explaining;
    $('download-all').disabled = reduced.length === 0;
    $('clear').disabled = rows.length === 0 || busy || explaining;
    $('empty').hidden = rows.length > 0;
    const failed = rows.filter((r) => r.state === 'failed').length;
    const before = reduced.reduce((n, r) => n + r.result.bytes_before, 0);
    const after = reduced.reduce((n, r) => n + r.result.bytes_after, 0);
    let text = busy ? `Reducing: ${reduced.length + failed} of ${rows.length} done.` :
        rows.length ? `Done: ${reduced.length} of ${rows.length} reduced` : '';
    if (!busy && reduced.length) text += `, ${formatSize(before)} to ${formatSize(after)} (${savingText(before, after)} saved)`;
    if (!busy && rows.length) text += '.';
    if (!busy && failed) text += ` ${failed} failed.`;
    $('summary').textContent = text;
    document.body.dataset.busy = busy ? 'yes' : 'no';
    document.body.dataset.explaining = explaining ? 'yes' : 'no';
}

function downloadAll() {
    for (const row of rows.filter((r) => r.url)) {
        const a = document.createElement('a');
        a.href = row.url;
        a.download = reducedName(row.name);
        document.body.appendChild(a);
        a.click();
        a.remove();
    }
}

function clearList() {
    for (const row of rows) {
        if (row.url) URL.revokeObjectURL(row.url);
    }
    rows.length = 0;
    $('results').tBodies[0].replaceChildren();
    update();
}

// Everything below a dropped folder, as a list of files.
async function entryFiles(entry) {
    if (entry.isFile) {
        return [await new Promise((resolve, reject) => entry.file(resolve, reject))];
    }
    if (!entry.isDirectory || entry.name.startsWith('.')) return [];
    const reader = entry.createReader();
    const files = [];
    for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (!batch.length) break;
        for (const child of batch) files.push(...await entryFiles(child));
    }
    return files;
}

function setUp() {
    $('limit').textContent = `Workbooks of up to 1 GB each: a page's memory ends at ${MEMORY_LIMIT}.`;
    const drop = $('drop');
    drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
    drop.addEventListener('dragleave', () => drop.classList.remove('over'));
    drop.addEventListener('drop', async (e) => {
        e.preventDefault();
        drop.classList.remove('over');
        const entries = [...e.dataTransfer.items].map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry());
        if (entries.every(Boolean)) {
            const files = [];
            for (const entry of entries) files.push(...await entryFiles(entry));
            addFiles(files);
        } else {
            addFiles(e.dataTransfer.files);
        }
    });
    for (const id of ['pick-files', 'pick-folder']) {
        $(id).addEventListener('change', (e) => { addFiles(e.target.files); e.target.value = ''; });
    }
    $('cancel').addEventListener('click', cancel);
    $('download-all').addEventListener('click', downloadAll);
    $('clear').addEventListener('click', clearList);
    startWorker();
    update();
}

setUp();
