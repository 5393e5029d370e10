// SPDX-License-Identifier: Apache-2.0
// The in-memory file system finds an open file's status by its path, which
// a temporary file (made by tmpfile and unlinked at once) no longer has, so
// fstat on it fails and libzip takes the file for missing. The status comes
// from the open file itself here, as a POSIX system gives it.
mergeInto(LibraryManager.library, {
    __syscall_fstat64__deps: ['$SYSCALLS', '$FS'],
    __syscall_fstat64__sig: 'iii',
    __syscall_fstat64: function(fd, buf) {
        try {
            var stream = SYSCALLS.getStreamFromFD(fd);
            var node = stream.node;
            return SYSCALLS.doStat(function() { return node.node_ops.getattr(node); },
                                   stream.path, buf);
        } catch (e) {
            if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
            return -e.errno;
        }
    },
});
