// SPDX-License-Identifier: Apache-2.0
// The in-memory file system grows a file by an eighth once it passes 1 MiB,
// copying all of it each time: a part spooled to a temporary file 20 MiB
// long is copied some thirty times over. Doubling up to 64 MiB keeps the
// copies to about the file's own size; past that, an eighth again, so that a
// file of hundreds of MiB does not ask for twice its size at once.
MEMFS.expandFileStorage = function(node, newCapacity) {
    newCapacity >>>= 0;
    var prevCapacity = node.contents ? node.contents.length : 0;
    if (prevCapacity >= newCapacity) return;
    var factor = prevCapacity < 64 * 1024 * 1024 ? 2.0 : 1.125;
    newCapacity = Math.max(newCapacity, (prevCapacity * factor) >>> 0, 256);
    var oldContents = node.contents;
    node.contents = new Uint8Array(newCapacity);
    if (node.usedBytes > 0) node.contents.set(oldContents.subarray(0, node.usedBytes), 0);
};
