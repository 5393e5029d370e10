// SPDX-License-Identifier: Apache-2.0
// Sizes and savings as the command line and the window write them.

export function formatSize(size) {
    if (size <= 1) return '';
    if (size < 1024) return `${size} Bytes`;
    if (size < 1024 * 1024) return `${Math.round(size / 1024)} KB`;
    if (size < 1024 ** 3) return `${(size / 1024 ** 2).toFixed(2)} MB`;
    return `${(size / 1024 ** 3).toFixed(2)} GB`;
}

export function savingText(before, after) {
    return before > 0 ? `${(100 * (before - after) / before).toFixed(1)}%` : '';
}
