# A Debian package of the installed files: `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME fundtage)
set(CPACK_PACKAGE_VENDOR "Fundtage")
set(CPACK_PACKAGE_CONTACT "Fundtage <fundtage@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Anzahl Funde pro Tag aus einem Geocaching-GPX-Export")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries from what the binaries link (Debian's libqt6gui6 brings the xcb platform plugin); the rest is
# loaded at run time: Qt's German translation and the free Tahoma.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-wine")
include(CPack)
