#include "label/batch/input_stop.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace label::batch {

InputStop::InputStop() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

InputStop::~InputStop() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void InputStop::stop() const {
    if (fd_ >= 0) {
        // Never read back: the descriptor stays readable for every later poll.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
    }
}

} // namespace label::batch
