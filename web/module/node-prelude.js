// SPDX-License-Identifier: Apache-2.0
// Put before the generated module: under Node its loader reaches for
// `require` and `__dirname`, which an ES module does not have. Browsers skip it.
const require = typeof process === 'object' && process.versions && process.versions.node
    ? (await import('node:module')).createRequire(import.meta.url) : undefined;
const __dirname = require ? require('node:path').dirname(new URL(import.meta.url).pathname) : '';
