#pragma once

namespace label::batch {

// Ends, from another thread, a wait for input that may never come: a pipe held open by a
// program that writes nothing more. Once stop() is called, every read through
// readDescriptor() given this stop answers at once as one that failed, waiting or not.
class InputStop {
public:
    InputStop();
    ~InputStop();
    InputStop(const InputStop&) = delete;
    InputStop& operator=(const InputStop&) = delete;

    void stop() const;
    // Readable once stopped, for poll(); -1 when none could be made, and then reads wait.
    int descriptor() const { return fd_; }

private:
    int fd_;
};

} // namespace label::batch
