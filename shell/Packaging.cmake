# A Debian package of the installed files: `cpack -G DEB` in the build folder. It passes lintian without errors
# (tests/window/deb_package.sh runs it).
include(GNUInstallDirs)

# The project has no domain of its own yet: the reserved .invalid stands in until it has, and a packager sets
# the real values at configure time.
set(FUNDTAGE_MAINTAINER "Fundtage developers <dev@fundtage.invalid>" CACHE STRING
    "The package's maintainer, as Name <address>")
set(FUNDTAGE_HOMEPAGE "https://fundtage.invalid" CACHE STRING "The project's web address, without a final /")
set(FUNDTAGE_APPSTREAM_ID "invalid.fundtage.fundtage" CACHE STRING "The AppStream component id (reverse DNS)")

set(CPACK_PACKAGE_NAME fundtage)
set(CPACK_PACKAGE_VENDOR "Fundtage")
set(CPACK_PACKAGE_CONTACT "${FUNDTAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not Debian's own package, so its version carries a revision, and its changelog is changelog.Debian.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(FUNDTAGE_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${FUNDTAGE_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "count geocaching finds per day in a GPX export")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Fundtage opens a GPX export of your geocaching finds (a Pocket Query with
the Groundspeak log extension) and shows, in German, the
counted finds with their dates, the number of finds on each day and the
finds-per-day distribution.
.
The package holds the window program fundtage and the command line program
fundtage-cli, which writes the same report as text or JSON.")
set(CPACK_STRIP_FILES ON)
# The libraries from what the binaries link (Debian's libqt6gui6 brings the xcb platform plugin); the rest is
# loaded at run time: Qt's German translation and the free Tahoma. libarchive reads Pocket Query ZIP archives.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-wine, libarchive13")

if(UNIX AND NOT APPLE)
    # Debian's documentation files: the copyright in its machine-readable format and the changelog, compressed
    # without name or time stamp so that the same sources give the same package.
    find_program(GZIP gzip REQUIRED)
    set(doc_dir ${CMAKE_CURRENT_BINARY_DIR}/doc)
    configure_file(${FUNDTAGE_RESOURCES}/debian/changelog.in ${doc_dir}/changelog.Debian @ONLY)
    add_custom_command(OUTPUT ${doc_dir}/changelog.Debian.gz
                       COMMAND ${GZIP} -9nf -k ${doc_dir}/changelog.Debian
                       DEPENDS ${doc_dir}/changelog.Debian VERBATIM)
    add_custom_target(fundtage_changelog ALL DEPENDS ${doc_dir}/changelog.Debian.gz)
    install(FILES ${FUNDTAGE_RESOURCES}/debian/copyright ${doc_dir}/changelog.Debian.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/fundtage)

    # AppStream's description of the program, for software centres.
    configure_file(${FUNDTAGE_RESOURCES}/fundtage.metainfo.xml.in
                   ${CMAKE_CURRENT_BINARY_DIR}/${FUNDTAGE_APPSTREAM_ID}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${FUNDTAGE_APPSTREAM_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

include(CPack)
