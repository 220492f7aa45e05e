// SPDX-License-Identifier: GPL-3.0-or-later
// Reference for bench_cli: reads a playlist (one entry per line, relative
// with backslashes, "#" lines skipped), makes each entry a path beside the
// playlist and stats it; prints the number of entries and of missing ones.
// The least that listing a playlist's entries with their state can do.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    FILE *f = fopen(argv[1], "rb");
    if (!f)
        return 1;
    char folder[4096];
    snprintf(folder, sizeof folder, "%s", argv[1]);
    char *slash = strrchr(folder, '/');
    size_t base = 0;
    if (slash) {
        slash[1] = 0;
        base = strlen(folder);
    } else {
        folder[0] = 0;
    }
    char line[8192], path[12288];
    long entries = 0, missing = 0;
    while (fgets(line, sizeof line, f)) {
        size_t n = strcspn(line, "\r\n");
        line[n] = 0;
        if (n == 0 || line[0] == '#')
            continue;
        for (size_t i = 0; i < n; ++i)
            if (line[i] == '\\')
                line[i] = '/';
        memcpy(path, folder, base);
        memcpy(path + base, line, n + 1);
        struct stat st;
        ++entries;
        if (stat(path, &st) != 0)
            ++missing;
    }
    fclose(f);
    printf("%ld %ld\n", entries, missing);
    return 0;
}
