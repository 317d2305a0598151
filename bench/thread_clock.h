// The benchmarks' clock: CPU time of the calling thread. The machine they run on is shared, and
// the wall clock also counts the turns other processes take on the core; the thread's own CPU
// time counts only its work (its cache misses included), so a frame and the bare loop it is
// compared with are charged alike however busy the machine is. Resolution: nanoseconds.
#pragma once

#include <time.h>

#include <chrono>

namespace bench {

struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadClock>;
    static constexpr bool is_steady = true;
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return time_point(duration(static_cast<rep>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec));
    }
};

// CPU time of the whole process, every thread's: for work that may run on worker threads (a
// navigation mesh build), so that on one core it counts what the core spent.
struct ProcessClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ProcessClock>;
    static constexpr bool is_steady = true;
    static time_point now() {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return time_point(duration(static_cast<rep>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec));
    }
};

}  // namespace bench
