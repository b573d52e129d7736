#pragma once

namespace label::batch {

// Labels a batch makes at once unless told: one per processor the run may use (its affinity
// mask, as taskset or a container sets it), at most eight. Past that the labels come no faster
// here: the file system's own work is shared, and on four cores eight jobs already ran 1.1 times
// and fifteen 1.4 times slower than four.
int defaultJobs();

} // namespace label::batch
