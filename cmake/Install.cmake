# Desktop integration and the Debian package.
#
# `cmake --install` puts the program into bin/ (rule in src/) and, on freedesktop
# systems, the launcher, the icons and the AppStream metadata where menus,
# docks and software centres look for them. Everything shares one reverse-DNS
# id so the launcher, its icon and the metadata find each other.
# `cpack -G DEB` in the build tree turns the same install into kromlo_<version>_<arch>.deb.
#
# On Windows the icon and the version block come from resources/kromlo.rc, which
# is compiled into the executable; there is nothing to install beside it.

if(NOT (UNIX AND NOT APPLE))
    return()
endif()

include(GNUInstallDirs)

set(KROMLO_APP_ID "com.vellmark.Kromlo")
set(KROMLO_RESOURCES_DIR "${PROJECT_SOURCE_DIR}/resources")

# The homepage is a value of the build; escape it for the XML file.
string(REPLACE "&" "&amp;" KROMLO_HOMEPAGE_URL_XML "${KROMLO_HOMEPAGE_URL}")
configure_file("${KROMLO_RESOURCES_DIR}/${KROMLO_APP_ID}.metainfo.xml.in"
    "${PROJECT_BINARY_DIR}/${KROMLO_APP_ID}.metainfo.xml" @ONLY)

install(FILES "${KROMLO_RESOURCES_DIR}/${KROMLO_APP_ID}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${PROJECT_BINARY_DIR}/${KROMLO_APP_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
# The icon theme looks icons up by the launcher's Icon= name, not by file.
install(FILES "${KROMLO_RESOURCES_DIR}/icons/kromlo-32.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps"
    RENAME "${KROMLO_APP_ID}.png")
install(FILES "${KROMLO_RESOURCES_DIR}/icons/kromlo.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
    RENAME "${KROMLO_APP_ID}.svg")

# Debian package. The Qt run-time dependencies are not listed by hand:
# dpkg-shlibdeps (package dpkg-dev) reads them off the linked libraries, so the
# Depends line always matches the Qt the program was built against.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "kromlo")
set(CPACK_PACKAGE_VENDOR "Vellmark")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Vellmark <${KROMLO_MAIL_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "color converter and screen color picker")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Kromlo shows the current color in a large preview and keeps three RGB scroll\n"
    "bars, three decimal fields and a six-digit hexadecimal field (RRGGBB) in step.\n"
    "It picks the color of any pixel on the screen, parks up to seven colors in\n"
    "slots, exchanges colors with the color dialog and copies the hex text to the\n"
    "clipboard.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vellmark <${KROMLO_MAIL_ADDRESS}>")
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KROMLO_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The narrow face that the windows' layouts were measured against, and the
# capture prompt's rounded face; without them the windows grow to fit
# whatever sans face the machine has. In a Wayland session the program runs
# as a Wayland client through Qt's Wayland platform plugin (without it, as an
# X11 client of the desktop's X server, which sees only X11 windows) and reads
# the screen through the desktop portal, which comes with a backend for the
# desktop in use. Qt's translations put the color dialog and the standard
# buttons into the user's language with the program's own texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-freefont-ttf, fonts-comic-neue, qt6-wayland, xdg-desktop-portal, qt6-translations-l10n")
include(CPack)
