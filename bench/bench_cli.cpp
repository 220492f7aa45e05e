// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line program end to end: whole processes of cantorel-cli
// against whole processes of reference programs doing the same work, in one
// run, interleaved (ours, reference, ours, reference, ...), each figure the
// best of its rounds. Every ratio is printed beside its target and ends in
// "ok" or "MISSED".
//
// Usage: bench_cli [--corpus DIR] [--rounds N]
//   --corpus DIR  use (or make, when missing) the corpus in DIR instead of a
//                 temporary one; bench/make_cli_corpus.py makes it
//   --rounds N    rounds per figure (default 3; the difflib loop of a
//                 million pairs runs at most 2)
//
// References: mutagen (python3-mutagen) and a bare read of the first 64 KiB
// of each file for tags; difflib for similarity; plain Python for repair; a
// read of the playlist plus one stat per entry for playlist entries; native
// ICU sort keys compared with memcmp for sorting; opencc for s2t; a bare
// getdents64 walk (and find) for analyse; `python3 -c pass` for start-up.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

using Args = std::vector<std::string>;

std::string g_corpus;
std::string g_scratch;
std::string g_cli = CANTOREL_BIN_DIR "/cantorel-cli";
std::string g_refs = CANTOREL_BENCH_DIR;
std::string g_sources = CANTOREL_SOURCE_DIR "/bench";
const std::string g_python = "/usr/bin/python3";
int g_rounds = 3;
bool g_failed = false;

// Runs the program with standard input from `in` (or /dev/null) and standard
// output into `out` (or /dev/null); returns the wall time in seconds, or a
// negative number when it could not run or did not exit with 0.
double run(const Args &args, const std::string &in = std::string(),
           const std::string &out = std::string())
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.empty() ? "/dev/null" : in.c_str(), O_RDONLY,
                                     0);
    posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::fprintf(stderr, "bench_cli: cannot run %s: %s\n", argv[0], std::strerror(spawned));
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_cli: %s failed (status %d)\n",
                     args.at(args.size() > 2 ? 2 : 0).c_str(), status);
        return -1;
    }
    return seconds;
}

struct Command
{
    std::string name;
    Args args;
    std::string in;
    std::string out;
};

Args cli(Args words)
{
    Args a { g_cli, "--db", g_scratch + "/bench.db" };
    a.insert(a.end(), words.begin(), words.end());
    return a;
}

// Best time of each command over the rounds, the commands taking turns.
std::vector<double> timeInterleaved(const std::vector<Command> &commands, int rounds)
{
    std::vector<double> best(commands.size(), 1e300);
    for (int r = 0; r < rounds; ++r) {
        for (size_t c = 0; c < commands.size(); ++c) {
            const double t = run(commands[c].args, commands[c].in, commands[c].out);
            if (t < 0) {
                g_failed = true;
                best[c] = NAN;
                continue;
            }
            best[c] = std::min(best[c], t);
        }
    }
    return best;
}

void line(const std::string &what, const std::string &oursName, double ours,
          const std::string &refName, double ref, double target)
{
    const double ratio = ours / ref;
    const bool ok = std::isfinite(ratio) && ratio <= target;
    std::printf("%-44s %s %8.1f ms  %-16s %9.1f ms  ratio %7.4f  target <= %-5g %s\n", what.c_str(),
                oursName.c_str(), ours * 1e3, refName.c_str(), ref * 1e3, ratio, target,
                ok ? "ok" : "MISSED");
    std::fflush(stdout);
}

void absolute(const std::string &what, double seconds, double limitMs)
{
    const bool ok = std::isfinite(seconds) && seconds * 1e3 <= limitMs;
    std::printf("%-44s ours %8.1f ms  %-16s %9s     %-13s  target <= %g ms %s\n", what.c_str(),
                seconds * 1e3, "", "", "", limitMs, ok ? "ok" : "MISSED");
    std::fflush(stdout);
}

std::string readAll(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);)
        out.push_back(l);
    return out;
}

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--corpus" && i + 1 < argc)
            g_corpus = argv[++i];
        else if (a == "--rounds" && i + 1 < argc)
            g_rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: bench_cli [--corpus DIR] [--rounds N]\n");
            return 2;
        }
    }
    char scratch[] = "/tmp/bench_cli.XXXXXX";
    if (!mkdtemp(scratch))
        return 1;
    g_scratch = scratch;
    if (g_corpus.empty())
        g_corpus = g_scratch + "/corpus";
    if (!exists(g_corpus + "/tags/list.txt")) {
        std::printf("making the corpus in %s ...\n", g_corpus.c_str());
        std::fflush(stdout);
        if (run({ g_python, g_sources + "/make_cli_corpus.py", g_corpus }) < 0)
            return 1;
    }
    const std::string &c = g_corpus;
    const std::string &s = g_scratch;
    const Args tagFiles = lines(readAll(c + "/tags/list.txt"));

    std::printf("bench_cli: cantorel-cli end to end against references, best of %d interleaved "
                "rounds, %ld cores\n",
                g_rounds, sysconf(_SC_NPROCESSORS_ONLN));
    std::fflush(stdout);

    // Warm the page cache and the settings database.
    run(cli({ "--version" }));
    run({ g_refs + "/ref_read64k" });
    run({ g_refs + "/ref_getdents", c + "/tree" });
    run({ g_refs + "/ref_readstat", c + "/playlist/list.m3u8" });

    {
        const auto t = timeInterleaved({ { "ours", cli({ "--version" }), "", "" },
                                         { "python", { g_python, "-c", "pass" }, "", "" } },
                                       std::max(g_rounds, 40));
        line("--version vs python3 -c pass", "ours", t[0], "python3 -c pass", t[1], 0.5);
        absolute("--version", t[0], 10);
    }
    {
        Args ours = cli({ "tags", "read" });
        ours.insert(ours.end(), tagFiles.begin(), tagFiles.end());
        Args mutagen { g_python, g_sources + "/ref_mutagen.py" };
        mutagen.insert(mutagen.end(), tagFiles.begin(), tagFiles.end());
        Args head { g_refs + "/ref_read64k" };
        head.insert(head.end(), tagFiles.begin(), tagFiles.end());
        const auto t = timeInterleaved({ { "ours", ours, "", s + "/tags.json" },
                                         { "mutagen", mutagen, "", s + "/mutagen.json" },
                                         { "64k", head, "", "" } },
                                       g_rounds);
        line("tags read, 2,000 mixed files vs mutagen", "ours", t[0], "mutagen", t[1], 0.1);
        line("tags read, 2,000 mixed files vs 64 KiB read", "ours", t[0], "read 64 KiB each", t[2],
             2.5);
    }
    {
        const auto t = timeInterleaved(
            { { "ours",
                cli({ "playlist", "entries", c + "/playlist/list.m3u8", "--full", "--range",
                      "marked" }),
                "", s + "/entries.json" },
              { "readstat", { g_refs + "/ref_readstat", c + "/playlist/list.m3u8" }, "", "" } },
            g_rounds);
        line("playlist entries --full --range marked, 100k", "ours", t[0], "read+stat", t[1], 1.5);
    }
    {
        const auto t = timeInterleaved({ { "ours", cli({ "text", "similarity", "--pairs" }),
                                           c + "/pairs.tsv", s + "/ours-ratios.txt" },
                                         { "difflib",
                                           { g_python, g_sources + "/ref_difflib.py" },
                                           c + "/pairs.tsv",
                                           s + "/difflib-ratios.txt" } },
                                       std::min(g_rounds, 2));
        line("text similarity --pairs, 1M pairs", "ours", t[0], "difflib", t[1], 0.01);
        // Same ratios as difflib, pair by pair.
        const std::vector<std::string> a = lines(readAll(s + "/ours-ratios.txt"));
        const std::vector<std::string> b = lines(readAll(s + "/difflib-ratios.txt"));
        size_t differing = a.size() == b.size() ? 0 : std::max(a.size(), b.size());
        for (size_t k = 0; k < a.size() && k < b.size(); ++k)
            differing += std::strtod(a[k].c_str(), nullptr) != std::strtod(b[k].c_str(), nullptr);
        std::printf("%-44s %zu of %zu pairs differ from difflib %s\n", "  same ratios as difflib",
                    differing, b.size(), differing == 0 ? "ok" : "MISSED");
    }
    {
        const auto t = timeInterleaved(
            { { "ours", cli({ "repair", c + "/repair/list.m3u8", "--threshold", "70" }), "",
                s + "/repair.json" },
              { "python",
                { g_python, g_sources + "/ref_repair.py", c + "/repair/list.m3u8", "70" },
                "",
                s + "/repair-python.json" } },
            g_rounds);
        line("repair, 1,000 entries, 50 missing, 2,100 files", "ours", t[0], "Python", t[1], 0.01);
    }
    {
        const auto t = timeInterleaved(
            { { "ours", cli({ "text", "sort" }), c + "/titles.txt", s + "/sorted.txt" },
              { "icu", { g_refs + "/ref_icusort" }, c + "/titles.txt", s + "/icu.txt" } },
            g_rounds);
        line("text sort, 100,000 titles", "ours", t[0], "ICU sort keys", t[1], 1.5);
    }
    {
        const auto t = timeInterleaved({ { "ours", cli({ "text", "convert", "s2t", "-" }),
                                           c + "/simplified.txt", s + "/s2t.txt" },
                                         { "opencc",
                                           { "/usr/bin/opencc", "-c", "s2t.json", "-i",
                                             c + "/simplified.txt", "-o", s + "/opencc.txt" },
                                           "",
                                           "" } },
                                       g_rounds);
        line("text convert s2t, 10 MB", "ours", t[0], "opencc", t[1], 0.2);
    }
    {
        const auto t = timeInterleaved(
            { { "ours", cli({ "analyse", c + "/tree", "--depth", "3" }), "", s + "/tree.json" },
              { "getdents", { g_refs + "/ref_getdents", c + "/tree" }, "", "" },
              { "find", { "/usr/bin/find", c + "/tree" }, "", "" } },
            g_rounds);
        line("analyse, 100,000 files in 5,000 folders", "ours", t[0], "getdents walk", t[1], 1.5);
        std::printf("%-44s find %8.1f ms (for comparison)\n", "", t[2] * 1e3);
    }

    // The scratch folder holds the outputs, and the corpus when it was made here.
    run({ "/bin/rm", "-rf", g_scratch });
    return g_failed ? 1 : 0;
}
