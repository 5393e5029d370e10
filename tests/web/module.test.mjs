// SPDX-License-Identifier: Apache-2.0
// tessaline.mjs against tessaline-cli: for every workbook of tests/data and
// the generated picture workbooks, and every option, the module's reduced
// copy is byte for byte the command line's, its figures and failures are the
// same JSON, and its --explain object is the command line's.
//
//   node --test tests/web/module.test.mjs   (TESS_WEB_SITE, TESS_CLI, TESS_DATA, TESS_ROOT)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { pathToFileURL } from 'node:url';

const site = process.env.TESS_WEB_SITE;
const cli = process.env.TESS_CLI;
const root = process.env.TESS_ROOT;
const { reduce, explain, reducedName } = await import(pathToFileURL(join(site, 'tessaline.mjs')));

const scratch = mkdtempSync(join(tmpdir(), 'tessaline-web-test-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// The workbooks, as folder and name: the command line runs in their folder
// with the bare name, so its messages name them as the module's do.
function workbooks() {
    const data = process.env.TESS_DATA;
    const pictures = join(scratch, 'pictures');
    execFileSync('/usr/bin/python3', [join(root, 'scripts/make-pictures.py'), 'workbooks', pictures]);
    const list = [];
    for (const dir of [data, pictures]) {
        for (const name of readdirSync(dir).sort()) {
            if (/\.xl[a-z]*$/i.test(name) && statSync(join(dir, name)).isFile()) {
                list.push({ dir, name });
            }
        }
    }
    return list;
}

const books = workbooks();

// --best (zopfli) and --explain (which measures --best too) take minutes over
// all of them: the picture workbooks, and of tests/data one workbook of each
// format and the ones that cannot be read whole.
const chosen = ['xlsxwriter-table01.xlsx', 'sheetjs-merge_cells.xlsb', 'calamine-issue444.xls',
                'poi-47089.xlsm', 'poi-test.xltx', 'openpyxl-null_file.xlsx', 'poi-password.xls',
                'calamine-pass_protected.xlsb', 'poi-poc-xmlbomb-empty.xlsx'];
const fewer = books.filter((b) => b.dir !== process.env.TESS_DATA || chosen.includes(b.name));

const options = [
    { mode: 'trim-only', deep: false, args: ['--trim-only'], books },
    { mode: 'default', deep: false, args: [], books },
    { mode: 'best', deep: false, args: ['--best'], books: fewer },
    { mode: 'trim-only', deep: true, args: ['--trim-only', '--deep'], books },
    { mode: 'default', deep: true, args: ['--deep'], books },
    { mode: 'best', deep: true, args: ['--best', '--deep'], books: fewer },
];

// The command line's JSON lines for all the books of one folder at once.
function cliRun(dir, names, args) {
    const out = mkdtempSync(join(scratch, 'cli-'));
    let text;
    try {
        text = execFileSync(cli, ['-q', '--json', '-j', '2', '-o', out, ...args, ...names],
                            { cwd: dir, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    } catch (e) {
        text = e.stdout;  // exit status 1: some failed, as some of these must
    }
    return { out, lines: text.trim().split('\n').map((l) => JSON.parse(l)) };
}

function byFolder(list) {
    const folders = new Map();
    for (const b of list) {
        if (!folders.has(b.dir)) folders.set(b.dir, []);
        folders.get(b.dir).push(b.name);
    }
    return folders;
}

for (const option of options) {
    test(`reduce ${option.args.join(' ') || '(default)'}: the command line's bytes and figures`, async () => {
        let failures = 0, reduced = 0;
        for (const [dir, names] of byFolder(option.books)) {
            const { out, lines } = cliRun(dir, names, option.args);
            assert.equal(lines.length, names.length);
            for (const [i, name] of names.entries()) {
                const expected = lines[i];
                const bytes = readFileSync(join(dir, name));
                let result, error;
                try {
                    result = await reduce(bytes, { mode: option.mode, deep: option.deep, name });
                } catch (e) {
                    error = e;
                }
                if (expected.status === 'reduced') {
                    assert.ok(result, `${name}: ${error && error.message}`);
                    const native = readFileSync(join(out, reducedName(name)));
                    assert.ok(Buffer.from(result.bytes).equals(native),
                              `${name}: ${result.bytes.length} bytes, the command line ${native.length}`);
                    assert.equal(result.bytes_before, expected.bytes_before, name);
                    assert.equal(result.bytes_after, expected.bytes_after, name);
                    assert.deepEqual(result.sheets_kept, expected.sheets_kept, name);
                    ++reduced;
                } else {
                    assert.ok(error, `${name} was reduced; the command line said: ${expected.error}`);
                    assert.equal(error.kind, expected.kind, name);
                    assert.equal(error.message, expected.error, name);
                    assert.equal(error.part, expected.part, name);
                    assert.equal(error.offset, expected.offset, name);
                    ++failures;
                }
            }
        }
        // The data hold damaged and protected workbooks, and many good ones.
        assert.ok(failures > 0 && reduced > 5, `${reduced} reduced, ${failures} failed`);
    });
}

test('explain: the command line\'s --explain --json object', async () => {
    for (const [dir, names] of byFolder(fewer)) {
        let text;
        try {
            text = execFileSync(cli, ['--explain', '--json', ...names],
                                { cwd: dir, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
        } catch (e) {
            text = e.stdout;
        }
        const lines = text.trim().split('\n').map((l) => JSON.parse(l));
        for (const [i, name] of names.entries()) {
            const figures = await explain(readFileSync(join(dir, name)), { name });
            assert.deepEqual(figures, lines[i], name);
        }
    }
});

test('a failure carries its kind, and the engine goes on with the next workbook', async () => {
    await assert.rejects(reduce(new TextEncoder().encode('not a workbook'), { name: 'notes.xlsx' }),
                         (e) => e.kind === 'not_a_workbook' && /notes\.xlsx/.test(e.message));
    await assert.rejects(reduce(new Uint8Array(4), { mode: 'fastest' }), (e) => e.kind === 'usage');
    const good = books.find((b) => b.name === 'xlsxwriter-set_column04.xlsx');
    const result = await reduce(readFileSync(join(good.dir, good.name)), { name: '../a/b.xlsx' });
    assert.equal(result.status, 'reduced');
    assert.equal(result.input, '.._a_b.xlsx');  // a name, never a path out of its folder
});

test('progress: the recompression\'s share rises part by part to 100%', async () => {
    const book = books.find((b) => b.name === 'poi-56644.xlsx');
    const seen = [];
    await reduce(readFileSync(join(book.dir, book.name)),
                 { name: book.name, onProgress: (phase, percent) => seen.push([phase, percent]) });
    const shares = seen.filter(([phase]) => phase === 'recompressing').map(([, percent]) => percent);
    assert.ok(shares.length > 2 && shares[0] > 0 && shares[0] < 100, JSON.stringify(seen));
    assert.deepEqual(shares, [...shares].sort((a, b) => a - b));
    assert.equal(shares.at(-1), 100);
});
