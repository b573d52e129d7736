/*
 * Two write-only devices that pass a PDF writer's bytes on to a print job. A JobError must not
 * travel through the writer, so writeData() catches it, keeps it in failure_ and returns -1; from
 * then on each write is refused without touching the job. StreamedJob also gathers small writes
 * and needs finish() to send the remainder.
 */
#include "label/jobs/job_devices.h"

#include <utility>

namespace label::jobs {

namespace {

using platform::print::JobError;

constexpr qint64 chunk = qint64{64} * 1024;

} // namespace

JobDevice::JobDevice(platform::print::Job& job) : job_(job) {
    open(QIODevice::WriteOnly);
}

qint64 JobDevice::readData(char* /*data*/, qint64 /*size*/) {
    return -1;
}

qint64 JobDevice::writeData(const char* data, qint64 size) {
    if (failure_) {
        return -1;
    }
    try {
        job_.write(data, size);
    } catch (const JobError& error) {
        failure_ = error;
        return -1;
    }
    return size;
}

StreamedJob::StreamedJob(platform::print::PrintJobs& jobs, platform::print::Queue queue,
                         platform::print::JobRequest request, std::function<bool()> interrupted)
    : jobs_(jobs), queue_(std::move(queue)), request_(std::move(request)),
      interrupted_(std::move(interrupted)) {
    open(QIODevice::WriteOnly);
}

// A failure kept by writeData() is thrown here. Errors from the calls below go straight to the
// caller and are not kept in failure_.
int StreamedJob::finish() {
    if (failure_) {
        throw *failure_;
    }
    if (job_ == nullptr) {
        start();
    }
    job_->write(held_.constData(), held_.size());
    held_.clear();
    job_->finish();
    return job_->id();
}

qint64 StreamedJob::readData(char* /*data*/, qint64 /*size*/) {
    return -1;
}

qint64 StreamedJob::writeData(const char* data, qint64 size) {
    if (failure_) {
        return -1;
    }
    try {
        // Asked before start(), so an interruption ahead of the first byte creates no job.
        if (interrupted_()) {
            throw JobError{JobError::Kind::Interrupted, queue_.name, {}};
        }
        if (job_ == nullptr) {
            start();
        }
        held_.append(data, size);
        // With 60 KiB held, a 10 KiB write makes 70 KiB, which goes out in one piece; less than 64
        // KiB waits for the next write or finish().
        if (held_.size() >= chunk) {
            job_->write(held_.constData(), held_.size());
            held_.clear();
        }
    } catch (const JobError& error) {
        failure_ = error;
        return -1;
    }
    return size;
}

void StreamedJob::start() {
    job_ = jobs_.create(queue_, request_);
    held_.reserve(2 * chunk);
}

} // namespace label::jobs
