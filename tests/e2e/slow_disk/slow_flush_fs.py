#!/usr/bin/python3
"""A pass-through folder whose flush to the disk (fsync) takes its time, as a sleeping hard disk,
a network share or a large history flushed to a slow disk does.

    slow_flush_fs.py SOURCE MOUNTPOINT SECONDS

Mounts SOURCE at MOUNTPOINT in the foreground until unmounted (fusermount3 -u MOUNTPOINT). Every
operation goes straight to SOURCE; fsync of a file waits SECONDS first, then flushes for real.
"""
import errno
import os
import sys
import time

from fusepy import FUSE, FuseOSError, Operations


class SlowFlush(Operations):
    def __init__(self, source, delay):
        self.source = source
        self.delay = delay

    def _real(self, path):
        return os.path.join(self.source, path.lstrip("/"))

    def access(self, path, mode):
        if not os.access(self._real(path), mode):
            raise FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        st = os.lstat(self._real(path))
        return {key: getattr(st, key) for key in (
            "st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime", "st_nlink", "st_size", "st_uid")}

    def readdir(self, path, fh):
        return [".", ".."] + os.listdir(self._real(path))

    def mkdir(self, path, mode):
        return os.mkdir(self._real(path), mode)

    def rmdir(self, path):
        return os.rmdir(self._real(path))

    def unlink(self, path):
        return os.unlink(self._real(path))

    def rename(self, old, new):
        return os.rename(self._real(old), self._real(new))

    def link(self, target, name):
        return os.link(self._real(name), self._real(target))

    def chmod(self, path, mode):
        return os.chmod(self._real(path), mode)

    def chown(self, path, uid, gid):
        return os.chown(self._real(path), uid, gid)

    def truncate(self, path, length, fh=None):
        with open(self._real(path), "r+b") as f:
            f.truncate(length)

    def utimens(self, path, times=None):
        return os.utime(self._real(path), times)

    def statfs(self, path):
        st = os.statvfs(self._real(path))
        return {key: getattr(st, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files", "f_flag",
            "f_frsize", "f_namemax")}

    def open(self, path, flags):
        return os.open(self._real(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._real(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)

    def read(self, path, length, offset, fh):
        return os.pread(fh, length, offset)

    def write(self, path, data, offset, fh):
        return os.pwrite(fh, data, offset)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        time.sleep(self.delay)
        os.fsync(fh)
        return 0

    def release(self, path, fh):
        return os.close(fh)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, mountpoint, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
    FUSE(SlowFlush(os.path.abspath(source), seconds), mountpoint, foreground=True, nothreads=False)


if __name__ == "__main__":
    main()
