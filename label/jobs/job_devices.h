#pragma once

#include "platform/print/print_jobs.h"

#include <QByteArray>
#include <QIODevice>

#include <functional>
#include <memory>
#include <optional>

namespace label::jobs {

// A job's document as a device, so that a PDF writer streams into the job as it goes. A write
// the server does not take is kept for the caller, the writer only hears that it failed.
class JobDevice final : public QIODevice {
public:
    explicit JobDevice(platform::print::Job& job);
    bool isSequential() const override { return true; }
    const std::optional<platform::print::JobError>& failure() const { return failure_; }

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    platform::print::Job& job_;
    std::optional<platform::print::JobError> failure_;
};

// A sheet run's document as a device that streams into its job as the PDF is written, in
// chunks, as -o streams into its file. The job is created when the first byte comes, so that a
// run that draws nothing creates none; a job not finished is cancelled as the device goes. A
// failure of the server, or an interruption (`interrupted` says so before each write), is kept
// for the caller; the writer only hears that the write failed.
class StreamedJob final : public QIODevice {
public:
    StreamedJob(platform::print::PrintJobs& jobs, platform::print::Queue queue,
                platform::print::JobRequest request, std::function<bool()> interrupted);
    bool isSequential() const override { return true; }
    const std::optional<platform::print::JobError>& failure() const { return failure_; }

    // Sends what is held and ends the document; returns the job's number. Throws JobError.
    int finish();

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void start();

    platform::print::PrintJobs& jobs_;
    platform::print::Queue queue_;
    platform::print::JobRequest request_;
    std::function<bool()> interrupted_;
    std::unique_ptr<platform::print::Job> job_;
    QByteArray held_;
    std::optional<platform::print::JobError> failure_;
};

} // namespace label::jobs
