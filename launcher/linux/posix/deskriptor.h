// The move-only owner of a file descriptor of the POSIX layer.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quendrel::posix {

class Deskriptor {
public:
    Deskriptor() noexcept = default;
    explicit Deskriptor(int fd) noexcept : fd_(fd) {}
    Deskriptor(Deskriptor&& anderer) noexcept : fd_(anderer.abgeben()) {}
    Deskriptor& operator=(Deskriptor&& anderer) noexcept {
        if (this != &anderer) zuruecksetzen(anderer.abgeben());
        return *this;
    }
    Deskriptor(const Deskriptor&) = delete;
    Deskriptor& operator=(const Deskriptor&) = delete;
    ~Deskriptor() { zuruecksetzen(); }

    [[nodiscard]] bool gueltig() const noexcept { return fd_ >= 0; }
    explicit operator bool() const noexcept { return gueltig(); }
    [[nodiscard]] int get() const noexcept { return fd_; }

    // Gives up ownership; the caller closes it.
    [[nodiscard]] int abgeben() noexcept { return std::exchange(fd_, -1); }

    // Closing must not disturb the caller's reading of errno after a failed call. A close
    // interrupted by a signal has closed the descriptor on Linux all the same: no retry.
    void zuruecksetzen(int neu = -1) noexcept {
        if (gueltig()) {
            const int letzter = errno;
            ::close(fd_);
            errno = letzter;
        }
        fd_ = neu;
    }

private:
    int fd_ = -1;
};

}  // namespace quendrel::posix
