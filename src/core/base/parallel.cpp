// SPDX-License-Identifier: GPL-3.0-or-later
#include "parallel.h"

#include <algorithm>
#include <memory>
#include <vector>

int Parallel::partsFor(qsizetype items, qsizetype perPart)
{
    const qsizetype cores = std::max(1, QThread::idealThreadCount());
    return int(std::max<qsizetype>(
        1, std::min<qsizetype>(cores, items / std::max<qsizetype>(1, perPart))));
}

void Parallel::run(int parts, const std::function<void(int part)> &work)
{
    std::vector<std::unique_ptr<Thread>> threads;
    for (int part = 1; part < parts; ++part) {
        threads.emplace_back(std::make_unique<Thread>([&work, part] { work(part); }));
        threads.back()->start();
    }
    if (parts > 0)
        work(0);
    for (const std::unique_ptr<Thread> &t : threads)
        t->join();
}
