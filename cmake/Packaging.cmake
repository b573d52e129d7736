# A Debian package of everything the project installs: `cpack -G DEB` in a build folder that
# was configured with -DCMAKE_INSTALL_PREFIX=/usr (the programs compile in paths under their
# prefix, such as the system-wide registry file). `make package` does both.
# The Qt libraries are found by dpkg-shlibdeps from the binaries; what the programs load by
# name at run time cannot be found that way and is listed by hand.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "${VELMORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor of small strip labels, as bitmaps or printed on label stock")
# Debian shows each line as it stands: keep them under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Composes 284 x 58 pixel labels from one of five built-in backgrounds and\n\
four lines of white text, and saves them as BMP files or prints them on the\n\
default printer. The velmora-label command makes the same labels without a\n\
window, one from its options or many from a CSV file: as BMP or PNG files, up\n\
to eight times their size, or laid out many to a page as one PDF, on sheets of\n\
A4, A5, Letter, Legal or any size, with crop marks if wanted, or on commercial\n\
label stock, named from the template catalogue of glabels-data or measured\n\
from its box. It prints them through CUPS as one job, each sheet on its own\n\
paper at its natural size.")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELMORA_HOMEPAGE_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The label face and its Japanese fallback are looked up by family name; the editor loads
# qtbase_ja for the toolkit's own dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-opendin, fonts-ipafont-gothic, qt6-translations-l10n")
# The libraries opened at run time rather than linked are not seen by dpkg-shlibdeps.
get_property(velmora_opened_libraries GLOBAL PROPERTY VELMORA_OPENED_LIBRARIES)
foreach(library IN LISTS velmora_opened_libraries)
    execute_process(COMMAND dpkg-query -S ${library} OUTPUT_VARIABLE owner
        RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND owner MATCHES "^([^:,]+)")
        string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${CMAKE_MATCH_1}")
    else()
        message(WARNING "no Debian package found holding ${library}: not in the package's Depends")
    endif()
endforeach()
# --template BRAND:PART reads the catalogue of commercial label stock that glabels-data installs;
# everything else works without it, and it brings desktop settings packages along, so it is
# suggested rather than recommended.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "glabels-data")

# A package built from a /usr/local tree would look for its files where Debian puts none.
set(VELMORA_PACKAGE_PREFIX_CHECK ${PROJECT_BINARY_DIR}/check-package-prefix.cmake)
file(WRITE ${VELMORA_PACKAGE_PREFIX_CHECK}
    "if(NOT \"${CMAKE_INSTALL_PREFIX}\" STREQUAL \"/usr\")\n"
    "    message(FATAL_ERROR \"this tree was configured for ${CMAKE_INSTALL_PREFIX}; configure "
    "the package tree with -DCMAKE_INSTALL_PREFIX=/usr (make package does)\")\n"
    "endif()\n")
set(CPACK_PRE_BUILD_SCRIPTS ${VELMORA_PACKAGE_PREFIX_CHECK})

# Stripping as Debian's own packages are stripped: the compiler's version note goes too, from the
# programs and from the modules they load.
install(CODE "set(_velmora_objcopy \"${CMAKE_OBJCOPY}\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB_RECURSE _velmora_binaries
            "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin/*" "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/*.so")
        foreach(_velmora_binary IN LISTS _velmora_binaries)
            execute_process(COMMAND "${_velmora_objcopy}" --remove-section=.comment "${_velmora_binary}"
                            COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()
]])

include(CPack)
