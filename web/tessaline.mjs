// SPDX-License-Identifier: Apache-2.0
// Tessaline's engine in WebAssembly, for a page, a Web Worker or Node:
//
//   import { reduce, explain } from './tessaline.mjs';
//   const result = await reduce(bytes, { mode: 'default', deep: false, name: 'book.xlsx' });
//   // result.bytes: the reduced workbook (Uint8Array); the rest: tessaline-cli --json's figures
//   const figures = await explain(bytes, { name: 'book.xlsx' });  // tessaline-cli --explain --json
//
// A failure rejects with an Error whose `kind` is the command line's
// ("not_a_workbook", "damaged_part", ...), with `part` and `offset` where the
// fault's place is known, and `result`, the whole JSON object. Everything
// happens in this process's memory: nothing is sent anywhere.
import createEngine from './tessaline-engine.mjs';

const modes = { 'trim-only': 0, default: 1, best: 2 };

// What the workbooks are called inside the module: its own file system
// takes any name but a path.
function safeName(name) {
    const base = String(name || 'workbook.xlsx').replace(/[/\0]/g, '_');
    return base === '.' || base === '..' || base === '' ? 'workbook.xlsx' : base;
}

// NAME-reduced.EXT, as the command line names its outputs.
export function reducedName(name) {
    const dot = name.lastIndexOf('.');
    return dot > 0 ? `${name.slice(0, dot)}-reduced${name.slice(dot)}` : `${name}-reduced`;
}

const isNode = typeof process === 'object' && process.versions && process.versions.node;

// The engine's code, compiled once: an engine started again (after running
// out of memory) fetches nothing.
let compiled = null;

async function compile() {
    const wasmUrl = new URL('./tessaline-engine.wasm', import.meta.url);
    if (isNode) {
        // The generated loader fetches its WebAssembly, which Node cannot do
        // from a file: it gets the bytes.
        const { readFile } = await import('node:fs/promises');
        return WebAssembly.compile(await readFile(wasmUrl));
    }
    const response = await fetch(wasmUrl);
    if (!response.ok) {
        throw new Error(`cannot load ${wasmUrl}: ${response.status} ${response.statusText}`);
    }
    return WebAssembly.compile(await response.arrayBuffer());
}

async function instantiate() {
    if (!compiled) {
        compiled = compile();
    }
    const code = await compiled;
    const module = await createEngine({
        instantiateWasm(imports, receive) {
            WebAssembly.instantiate(code, imports).then((instance) => receive(instance));
            return {};
        },
    });
    module.FS.mkdir('/work');
    module.FS.chdir('/work');
    return module;
}

let engine = null;

// One engine per worker or process; one that ran out of memory is not
// trusted again.
function current() {
    if (!engine) {
        engine = instantiate();
    }
    return engine;
}

// Loads and starts the engine now rather than with the first workbook, so
// that nothing is fetched once a page has started.
export async function ready() {
    await current();
}

function forget() {
    engine = null;
}

function failure(result) {
    const error = new Error(result.error);
    error.kind = result.kind;
    if (result.part !== undefined) error.part = result.part;
    if (result.offset !== undefined) error.offset = result.offset;
    error.result = result;
    return error;
}

function outOfMemory(name) {
    const error = new Error(
        `Cannot reduce ${name}: it needs more memory than a browser gives a page (4 GiB)`);
    error.kind = 'limit_exceeded';
    return error;
}

// Runs `call` with the workbook written into the module, and removes every
// file of the call afterwards, however it ends.
async function withWorkbook(bytes, name, call) {
    const m = await current();
    const input = safeName(name);
    try {
        m.FS.writeFile(input, bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));
    } catch (e) {
        forget();
        throw outOfMemory(input);
    }
    try {
        return call(m, input);
    } catch (e) {
        if (e instanceof Error && e.kind) {
            throw e;  // the workbook's own failure, reported by the engine
        }
        // The module aborted (out of memory, most likely): start afresh.
        forget();
        throw outOfMemory(input);
    } finally {
        try {
            for (const file of m.FS.readdir('.')) {
                if (file !== '.' && file !== '..') m.FS.unlink(file);
            }
        } catch (e) {
            // An engine that aborted is not used again.
        }
    }
}

function callText(m, fn, args) {
    const pointers = args.map((a) => {
        if (typeof a !== 'string') return a;
        const size = m.lengthBytesUTF8(a) + 1;
        const p = m._malloc(size);
        m.stringToUTF8(a, p, size);
        return p;
    });
    try {
        const out = m[fn](...pointers);
        if (!out) throw new Error('out of memory');
        const text = m.UTF8ToString(out);
        m._tess_free(out);
        return JSON.parse(text);
    } finally {
        args.forEach((a, i) => { if (typeof a === 'string') m._free(pointers[i]); });
    }
}

export async function reduce(bytes, options = {}) {
    const mode = modes[options.mode ?? 'default'];
    if (mode === undefined) {
        throw Object.assign(new Error(`unknown mode ${options.mode}: default, trim-only or best`),
                            { kind: 'usage' });
    }
    return withWorkbook(bytes, options.name, (m, input) => {
        m.onProgress = options.onProgress || null;
        const output = reducedName(input);
        const result = callText(m, '_tess_reduce', [input, output, mode, options.deep ? 1 : 0]);
        m.onProgress = null;
        if (result.status !== 'reduced') {
            throw failure(result);
        }
        result.bytes = m.FS.readFile(output);
        return result;
    });
}

export async function explain(bytes, options = {}) {
    return withWorkbook(bytes, options.name, (m, input) => {
        m.onProgress = options.onProgress || null;
        const result = callText(m, '_tess_explain', [input]);
        m.onProgress = null;
        return result;
    });
}
