// SPDX-License-Identifier: GPL-3.0-or-later
// Reference for bench_cli: a bare walk of a folder tree with getdents64,
// one thread, sub-folders known from the entries' types; prints the number
// of files and folders. The least that analysing a tree has to read.
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static long files, folders;

static void walk(int parent, const char *name)
{
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ++folders;
    char buffer[32768];
    for (;;) {
        const long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (long at = 0; at < n;) {
            struct dirent64 *d = (struct dirent64 *)(buffer + at);
            at += d->d_reclen;
            if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0)
                continue;
            if (d->d_type == DT_DIR)
                walk(fd, d->d_name);
            else
                ++files;
        }
    }
    close(fd);
}

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    walk(AT_FDCWD, argv[1]);
    printf("%ld files, %ld folders\n", files, folders);
    return 0;
}
