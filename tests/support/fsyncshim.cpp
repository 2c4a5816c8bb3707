// Preloaded into okel-inspect by lint --fix's tests (LD_PRELOAD): fsync()
// fails, or another writer edits a file the moment the tool has synced its
// new copy, as the test's environment asks. Faults a test cannot otherwise
// make happen on cue.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

extern "C" int fsync(int descriptor)
{
    if (const char *fails = std::getenv("OKEL_TEST_FSYNC_FAILS"); fails && *fails) {
        errno = EIO;
        return -1;
    }
    using Fsync = int (*)(int);
    static const auto next = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    const int result = next ? next(descriptor) : 0;
    if (const char *path = std::getenv("OKEL_TEST_FSYNC_APPENDS_TO"); path && *path) {
        static const char edit[] = "/* another writer */\n";
        const int file = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
        if (file >= 0) {
            [[maybe_unused]] const ssize_t written = ::write(file, edit, sizeof edit - 1);
            ::close(file);
        }
    }
    return result;
}
