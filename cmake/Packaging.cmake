# A Debian package of everything the project installs: `cpack -G DEB` in a build folder.
# The Qt libraries are found by dpkg-shlibdeps from the binaries; what the programs load by
# name at run time cannot be found that way and is listed by hand.

set(VELMORA_PACKAGE_MAINTAINER "Velmora Label Editor developers <labels@velmora.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora-label-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "${VELMORA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "label editor for 284 x 58 pixel bitmap labels")
set(CPACK_PACKAGE_DESCRIPTION
    "Composes labels from one of five built-in backgrounds and four lines of white text\n\
and saves them as BMP files or prints them. The velmora-label command makes the same\n\
labels without a window, one from its options or many from a CSV file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The label face and its Japanese fallback are looked up by family name; the editor loads
# qtbase_ja for the toolkit's own dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-opendin, fonts-ipafont-gothic, qt6-translations-l10n")

include(CPack)
