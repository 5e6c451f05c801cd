// The program's entry: no command line, one launch sequence, exit status 0.
#include <fcntl.h>
#include <libintl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>

#include "linux_stufen.h"
#include "linux_system.h"

namespace {

// A program started with standard input, output or error closed would hand out those numbers for
// the next files it opens, and its error text on "standard error" would land in one of them.
void standardKanaeleBelegen() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // The lowest free number: this one.
            if (::open("/dev/null", O_RDWR) != fd) return;
        }
    }
}

}  // namespace

int main() {
    standardKanaeleBelegen();
    // A reader of standard error that has gone away (a closed terminal, a pipe) must not end
    // the launcher in the middle of its sequence: the write fails instead, and is let go.
    // Children get every signal's default back.
    ::signal(SIGPIPE, SIG_IGN);
    // The system's error texts in the user's language, and in UTF-8 like every other text,
    // whatever the locale's own character set. Nothing else is taken from the locale: every
    // text function of the launcher is independent of it.
    std::setlocale(LC_MESSAGES, "");
    ::bind_textdomain_codeset("libc", "UTF-8");
    try {
        quendrel::LinuxSystem system;
        quendrel::linuxMain(system);
    } catch (...) {
        // Only running out of memory can get here. The run ends as every run does: quietly, 0.
    }
    return 0;
}
