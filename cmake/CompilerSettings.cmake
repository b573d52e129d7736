# Warnings and sanitizers apply to every target of the project, not to Qt's headers.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
if(VELMORA_WERROR)
    add_compile_options(-Werror)
endif()

if(VELMORA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# The batch's reader thread and its workers share a queue and condition variables; this build
# is for them (ThreadSanitizer cannot be combined with AddressSanitizer).
option(VELMORA_TSAN "Build with ThreadSanitizer" OFF)
if(VELMORA_TSAN)
    if(VELMORA_SANITIZE)
        message(FATAL_ERROR "VELMORA_TSAN and VELMORA_SANITIZE cannot be combined")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Qt's own moc output is not ours to warn about.
set(CMAKE_AUTOMOC_COMPILER_PREDEFINES ON)

# The hardening Debian builds its packages with: stack protector, a read-only relocation table
# bound at start-up, position-independent executables, and checked string and memory functions
# wherever the optimiser is on (glibc's checks need it, and warn without it) and the sanitizers
# are off (they check the same calls themselves, through their own interceptors).
option(VELMORA_HARDEN "Build with the hardening flags Debian uses for its packages" ON)
if(VELMORA_HARDEN)
    include(CheckPIESupported)
    check_pie_supported()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
    if(NOT VELMORA_SANITIZE)
        add_compile_options(
            "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    endif()
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
