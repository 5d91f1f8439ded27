#pragma once

// A bounded pool of threads for independent tasks over an index range, with completions handed
// back to the calling thread so callbacks (progress, result merging) never run concurrently.

#include <cstddef>
#include <functional>

namespace corvane {

// The processors this process may run on (a program confined by taskset or a container's limit
// gets that many, not the machine's count); at least 1.
unsigned usableProcessorCount();

// The number of worker threads for `tasks` independent tasks: at least 1, at most the usable
// processors (or `maximumThreads` when given and smaller).
unsigned boundedWorkerCount(std::size_t tasks, unsigned maximumThreads = 0);

// Puts the calling thread `steps` nice levels below the process's main thread (the thread of a
// window), unless it already stands that low; the threads it starts later, runInParallel's among
// them, inherit that level. For long background work on a machine whose processors are all busy:
// the main thread then comes before the work's threads when both wait for a processor, so it keeps
// drawing frames. A thread cannot be raised again without privileges, so give it to threads that
// do such work only. Failing (a nice limit) changes nothing.
void lowerCurrentThreadBelowMainThread(int steps);

// Calls `work(i)` for every i in [0, count) on up to boundedWorkerCount(count, maximumThreads)
// threads; tasks are started in index order. After each task, `finished(i, completed)` runs on
// the calling thread, in completion order, with the number of tasks completed so far. Returns
// when every task has finished. `work` must not throw.
void runInParallel(std::size_t count, const std::function<void(std::size_t index)>& work,
                   const std::function<void(std::size_t index, std::size_t completed)>& finished = {},
                   unsigned maximumThreads = 0);

} // namespace corvane
