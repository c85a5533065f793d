# The Debian package: `cpack -G DEB` in the build folder makes rechenfest_<version>_<arch>.deb
# for /usr, with the program's folder, the bin/ link, menu entry, icon, metainfo, manual pages,
# and the copyright and changelog that Debian asks of every package.

set(RECHENFEST_MAINTAINER "Rechenfest-Team <maintainers@users.noreply.c-seed-b0b8d09f.example>"
    CACHE STRING "Maintainer of the Debian package, as \"Name <address>\"")
set(RECHENFEST_DEBIAN_REVISION 1 CACHE STRING "Debian revision of the package")

# The copyright file in Debian's machine-readable format, made from LICENSE; the MIT licence is
# called Expat there.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(license_body)
set(copyright_holder)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(copyright_holder "${CMAKE_MATCH_1}")
  elseif(copyright_holder AND line STREQUAL "")
    string(APPEND license_body " .\n")
  elseif(copyright_holder)
    string(APPEND license_body " ${line}\n")
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" license_body "${license_body}")
file(WRITE ${PROJECT_BINARY_DIR}/doc/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Rechenfest
Upstream-Contact: ${RECHENFEST_MAINTAINER}

Files: *
Copyright: ${copyright_holder}
License: Expat

License: Expat
${license_body}")

# Only the package carries these; a plain `cmake --install` leaves them out.
install(FILES ${PROJECT_BINARY_DIR}/doc/copyright ${PROJECT_BINARY_DIR}/doc/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rechenfest COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/assets/lintian-overrides RENAME rechenfest
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rechenfest)
set(CPACK_PACKAGE_VENDOR Rechenfest-Team)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mental arithmetic trainer for times tables and addition")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Rechenfest is a drill trainer for mental arithmetic, for children and
everyone who wants to calculate quickly. It sets problems from the times
tables or additions, to be solved as fast and as correctly as possible in
attempts of 60 seconds. Every digit is checked at once; the best attempt is
rewarded with a cheerful sound. Its interface is German.")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${RECHENFEST_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RECHENFEST_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries of the program and of its sound module; Qt's window system and SVG plug-ins are
# loaded, not linked, and GStreamer's MP3 decoder only makes the reward sound heard. Debian 13 moved
# the SVG plug-ins out of libqt6svg6 into a package of their own, which Debian 12 does not have.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-svg-plugins | libqt6svg6 (<< 6.5)")
# Wayland's plug-in lets the window run natively on a Wayland desktop; without it the program uses
# XWayland as before.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
