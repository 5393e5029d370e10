// SPDX-License-Identifier: Apache-2.0
// The page's engine, in a Web Worker so the page answers while a large
// workbook is reduced. One request at a time: {id, op: 'reduce' | 'explain',
// name, bytes, options}; answers {id, type: 'progress' | 'done' | 'failed'}.
// The page cancels by ending this worker and starting another.
import { explain, ready, reduce } from './tessaline.mjs';

function errorFields(error) {
    return {
        message: error && error.message ? error.message : String(error),
        kind: (error && error.kind) || 'unknown',
        part: error && error.part,
        offset: error && error.offset,
    };
}

self.onmessage = async (event) => {
    const { id, op, name, bytes, options } = event.data;
    const onProgress = (phase, percent) => self.postMessage({ id, type: 'progress', phase, percent });
    try {
        if (op === 'explain') {
            const result = await explain(bytes, { name, onProgress });
            self.postMessage({ id, type: 'done', result });
        } else {
            const result = await reduce(bytes, { ...options, name, onProgress });
            self.postMessage({ id, type: 'done', result }, [result.bytes.buffer]);
        }
    } catch (error) {
        self.postMessage({ id, type: 'failed', error: errorFields(error) });
    }
};
try {
    await ready();
    self.postMessage({ type: 'ready' });
} catch (error) {
    self.postMessage({ type: 'broken', error: errorFields(error) });
}
