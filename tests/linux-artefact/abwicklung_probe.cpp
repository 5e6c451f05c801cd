// Linked as the release launcher is: an exception thrown a few frames deep must reach its
// handler. If the unwinder cannot find the frames' tables, the program aborts instead.
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

[[gnu::noinline]] std::string tiefer(int n) {
    if (n == 0) throw std::runtime_error("angekommen");
    return tiefer(n - 1) + "x";
}

}  // namespace

int main() {
    try {
        std::puts(tiefer(8).c_str());
    } catch (const std::runtime_error& e) {
        std::printf("gefangen: %s\n", e.what());
        return 0;
    }
    return 1;
}
