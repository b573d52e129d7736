// Prints the registry case table, one line a case: against the real API when built for Windows,
// against the stand-in loaded from the .reg file named on the command line elsewhere.
#include "tests/registry/registry_cases.h"

#ifdef _WIN32
#include "platform/registry/win32_registry.h"
#else
#include "platform/registry/stand_in_registry.h"
#endif

#include <cstdio>

int main(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    platform::registry::Win32Registry registry;
#else
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.reg\n", argv[0]);
        return 2;
    }
    platform::registry::StandInRegistry registry{std::filesystem::path(argv[1])};
#endif
    for (const auto& outcome : registry_cases::run(registry)) {
        std::printf("%s\n", registry_cases::format(outcome).c_str());
    }
    return 0;
}
