// Plays an uploader streaming an image: the words before the transfer, then
// one dot per 1024-byte chunk at line rate (one every millisecond), each
// written and flushed on its own as the uploader does, then its closing words.
// Usage: qvb_uploader_dots <image bytes>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    const long bytes = argc > 1 ? std::atol(argv[1]) : 1600 * 1024;
    const long chunks = (bytes + 1023) / 1024;
    std::printf("Sending invitation to 192.168.4.1 \nAuthenticating...OK\nUploading");
    std::fflush(stdout);
    auto next = std::chrono::steady_clock::now();
    for (long i = 0; i < chunks; ++i) {
        next += std::chrono::milliseconds(1);
        std::this_thread::sleep_until(next);
        std::fputc('.', stdout);
        std::fflush(stdout);
    }
    std::printf("\nDone...\n");
    return 0;
}
