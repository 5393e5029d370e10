// SPDX-License-Identifier: Apache-2.0
// The picture of where a workbook's bytes go, made from the engine's explain
// figures: a bar of its sheets, pictures, styles, shared strings and the
// rest, a legend that gives every figure in words (the colours alone tell a
// screen reader and many readers nothing), and what each option would make
// of the workbook.
import { formatSize, savingText } from './format.js';

export const SEGMENTS = [
    { key: 'sheets', label: 'Sheets' },
    { key: 'pictures', label: 'Pictures' },
    { key: 'styles', label: 'Styles' },
    { key: 'strings', label: 'Shared strings' },
    { key: 'rest', label: 'The rest' },
];

const SEGMENT_OF_KIND = {
    worksheet: 'sheets',
    picture: 'pictures',
    styles: 'styles',
    'shared strings': 'strings',
};

const isLegacy = (figures) => figures.container === 'compound file';

// The bytes of each segment. A package's parts are counted as stored (their
// compressed size). A legacy workbook holds its sheets, pictures, styles and
// strings in one stream, of which only the sheets' records can be told
// apart: it has those two segments alone, rather than three that would claim
// to be empty. The rest is whatever the file holds beyond the others: other
// parts, the container's own bytes. It never goes below zero, so the
// segments never claim more than the file.
export function byteShares(figures) {
    let shares;
    if (isLegacy(figures)) {
        shares = { sheets: 0 };
        for (const sheet of figures.sheets || []) shares.sheets += sheet.record_bytes || 0;
    } else {
        shares = { sheets: 0, pictures: 0, styles: 0, strings: 0 };
        for (const part of figures.parts || []) {
            const key = SEGMENT_OF_KIND[part.kind];
            if (key) shares[key] += part.compressed;
        }
    }
    const counted = Object.values(shares).reduce((sum, bytes) => sum + bytes, 0);
    shares.rest = Math.max(0, (figures.bytes || 0) - counted);
    return shares;
}

function percentOf(part, whole) {
    return whole > 0 ? (100 * part) / whole : 0;
}

function sizeInWords(bytes) {
    return bytes <= 1 ? `${bytes} ${bytes === 1 ? 'Byte' : 'Bytes'}` : formatSize(bytes);
}

// What each option would make of the workbook, or why it was not measured.
export function optionSizes(figures) {
    const options = [
        { key: 'trim-only', label: 'Trim only', bytes: figures.bytes_trimmed },
        { key: 'default', label: 'Default (trim and recompress)', bytes: figures.bytes_default },
        { key: 'best', label: 'Best', bytes: figures.bytes_recompressed },
    ];
    if (figures.deep) {
        options.push({ key: 'deep', label: 'Deep, with trim only', bytes: figures.deep.bytes_after });
    } else if (figures.deep_error) {
        options.push({ key: 'deep', label: 'Deep', bytes: null, why: figures.deep_error });
    }
    return options;
}

function element(tag, className, text) {
    const e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
}

function bar(shares, total) {
    const div = element('div', 'explain-bar');
    div.setAttribute('aria-hidden', 'true');  // the legend says the same in words
    for (const { key } of SEGMENTS) {
        if (!shares[key]) continue;
        const segment = element('span', `segment segment-${key}`);
        segment.dataset.segment = key;
        segment.style.width = `${percentOf(shares[key], total)}%`;
        div.appendChild(segment);
    }
    return div;
}

function legend(shares, total, name) {
    const list = element('ul', 'explain-legend');
    list.setAttribute('aria-label', `Where the ${formatSize(total)} of ${name} go`);
    for (const { key, label } of SEGMENTS) {
        if (!(key in shares)) continue;
        const item = element('li');
        item.dataset.segment = key;
        item.dataset.bytes = String(shares[key]);
        const swatch = element('span', `swatch segment-${key}`);
        swatch.setAttribute('aria-hidden', 'true');
        const share = percentOf(shares[key], total).toFixed(1);
        item.append(swatch, `${label}: ${sizeInWords(shares[key])} (${share}%)`);
        list.appendChild(item);
    }
    return list;
}

function savings(figures) {
    const list = element('ul', 'explain-options');
    list.setAttribute('aria-label', 'What each option would make of it');
    for (const option of optionSizes(figures)) {
        const item = element('li');
        item.dataset.option = option.key;
        if (option.bytes === null || option.bytes === undefined) {
            if (figures.trim_error && !option.why) continue;  // said once, below
            item.dataset.bytes = '';
            const why = option.why || (isLegacy(figures) ? 'a legacy workbook is not recompressed'
                                                         : 'not available for this workbook');
            item.textContent = `${option.label}: not measured (${why})`;
        } else {
            item.dataset.bytes = String(option.bytes);
            const saved = savingText(figures.bytes, option.bytes);
            item.textContent = `${option.label}: ${sizeInWords(option.bytes)}, ${saved} saved`;
        }
        list.appendChild(item);
    }
    return list;
}

// The whole picture for one workbook, ready to be placed in the page.
export function explainPicture(figures, name) {
    const box = element('div', 'explain-picture');
    const total = figures.bytes || 0;
    const shares = byteShares(figures);
    if (total > 0) box.append(bar(shares, total), legend(shares, total, name));
    if (total > 0 && isLegacy(figures)) {
        box.appendChild(element('p', 'note', 'A legacy workbook keeps its pictures, styles and ' +
                                'strings in one stream with its sheets; they count in the rest.'));
    }
    box.appendChild(savings(figures));
    if (figures.trim_error) {
        box.appendChild(element('p', 'note', `Cannot measure the savings: ${figures.trim_error}`));
    }
    for (const damage of figures.damage || []) {
        const where = damage.part ? `${damage.where} (${damage.part})` : damage.where;
        box.appendChild(element('p', 'note', `Damaged: ${where}: ${damage.error} (${damage.kind})`));
    }
    return box;
}
