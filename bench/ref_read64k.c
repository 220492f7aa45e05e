// SPDX-License-Identifier: GPL-3.0-or-later
// Reference for bench_cli: opens each file named on the command line, reads
// its first 64 KiB and closes it; prints the number of bytes read. The least
// a tag reader has to do for files whose tags sit at their start.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    static char buffer[65536];
    long long total = 0;
    for (int i = 1; i < argc; ++i) {
        const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            total += n;
        close(fd);
    }
    printf("%lld\n", total);
    return 0;
}
