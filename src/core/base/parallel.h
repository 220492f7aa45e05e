// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QThread>

#include <functional>

// Work shared out among the cores: `parts` threads each run work(part), the
// calling thread doing part 0, and run() returns when all are done. Qt's
// threads, so that it builds wherever Qt does.
namespace Parallel {
// How many parts `items` are worth: one per core, at least `perPart` items
// each, never fewer than one.
int partsFor(qsizetype items, qsizetype perPart);
void run(int parts, const std::function<void(int part)> &work);

// A thread that runs one function.
class Thread : public QThread
{
public:
    explicit Thread(std::function<void()> function) : m_function(std::move(function)) {}

protected:
    void run() override { m_function(); }

private:
    std::function<void()> m_function;
};
} // namespace Parallel
