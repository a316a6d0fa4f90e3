// The main program's start program. Linked against Qt and its libraries, the process would load
// and relocate about fifty of them before main(), and only then begin to read the system's font
// configuration, which the window's first text waits for. This small program starts reading it
// first and loads the program's library meanwhile, on another processor. It links nothing but
// the C library: what it loads itself stays out of the scope in which every symbol of the
// program's libraries is looked up, which would make each of those lookups longer.

#include "ProgramMain.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

pthread_mutex_t g_fontLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_fontRead = PTHREAD_COND_INITIALIZER;
bool g_fontConfigurationRead = false;

using FontConfigurationInit = int (*)();

void* readFontConfiguration(void* init)
{
    reinterpret_cast<FontConfigurationInit>(init)();
    pthread_mutex_lock(&g_fontLock);
    g_fontConfigurationRead = true;
    pthread_cond_broadcast(&g_fontRead);
    pthread_mutex_unlock(&g_fontLock);
    return nullptr;
}

// Any thread may wait, any number of times.
void waitFontConfiguration()
{
    pthread_mutex_lock(&g_fontLock);
    while (!g_fontConfigurationRead)
        pthread_cond_wait(&g_fontRead, &g_fontLock);
    pthread_mutex_unlock(&g_fontLock);
}

// The program's library lies in lib/ beside bin/, in the build as where it is installed. Named by
// its full path: a run path would not be seen from a dlopen that a sanitizer's runtime forwards.
bool programLibraryPath(char* path, size_t size)
{
    const ssize_t length = readlink("/proc/self/exe", path, size - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (!slash)
        return false;
    static const char kLibrary[] = "/../lib/libpellam_program.so";
    if (size_t(slash - path) + sizeof(kLibrary) > size)
        return false;
    std::memcpy(slash, kLibrary, sizeof(kLibrary));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt's own font database finds the library loaded already, whatever becomes of the reading.
    void* fontconfig = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_LOCAL);
    void* init = fontconfig ? dlsym(fontconfig, "FcInit") : nullptr;
    pthread_t reader;
    void (*wait)() = nullptr;
    if (init && pthread_create(&reader, nullptr, readFontConfiguration, init) == 0) {
        pthread_detach(reader);
        wait = waitFontConfiguration;
    }
    char path[PATH_MAX];
    if (!programLibraryPath(path, sizeof path)) {
        std::fprintf(stderr, "PellamDocument: the program's own folder is not known\n");
        return 1;
    }
    // Lazily, as a start binds: Qt's libraries bind all at once all the same, the others bind a
    // function when it is first called.
    void* program = dlopen(path, RTLD_LAZY | RTLD_LOCAL);
    auto* start = program
                      ? reinterpret_cast<decltype(&PellamDocumentMain)>(dlsym(program, "PellamDocumentMain"))
                      : nullptr;
    if (!start) {
        std::fprintf(stderr, "PellamDocument: %s\n", dlerror());
        return 1;
    }
    return start(argc, argv, wait);
}
