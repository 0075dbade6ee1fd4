# What a desktop's software centre reads about the program: its AppStream file. The Debian package itself is
# built from debian/ (dpkg-buildpackage), out of what `cmake --install` installs.
include(GNUInstallDirs)

# The project has no domain of its own yet: the reserved .invalid stands in until it has, and a packager sets
# the real values at configure time.
set(FUNDTAGE_HOMEPAGE "https://fundtage.invalid" CACHE STRING "The project's web address, without a final /")
set(FUNDTAGE_APPSTREAM_ID "invalid.fundtage.fundtage" CACHE STRING "The AppStream component id (reverse DNS)")

if(UNIX AND NOT APPLE)
    configure_file(${FUNDTAGE_RESOURCES}/fundtage.metainfo.xml.in
                   ${CMAKE_CURRENT_BINARY_DIR}/${FUNDTAGE_APPSTREAM_ID}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${FUNDTAGE_APPSTREAM_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
