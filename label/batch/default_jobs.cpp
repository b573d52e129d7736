/*
 * Counts the processors the calling thread may run on and keeps the result within 1 to 8: 2 stays
 * 2, 64 becomes 8.
 */
#include "label/batch/default_jobs.h"

#include <QThread>

#include <algorithm>

#include <sched.h>

namespace label::batch {

int defaultJobs() {
    constexpr int knee = 8;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                               ? CPU_COUNT(&allowed)
                               : QThread::idealThreadCount();
    return std::clamp(processors, 1, knee);
}

} // namespace label::batch
