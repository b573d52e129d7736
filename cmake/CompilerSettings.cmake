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

# Qt's own moc output is not ours to warn about.
set(CMAKE_AUTOMOC_COMPILER_PREDEFINES ON)
