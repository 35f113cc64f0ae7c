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

set(KROMLO_APP_ID "com.vellmark.kromlo")
set(KROMLO_RESOURCES_DIR "${PROJECT_SOURCE_DIR}/resources")

# The homepage and the screenshots' place are values of the build; escape
# them for the XML file.
string(REPLACE "&" "&amp;" KROMLO_HOMEPAGE_URL_XML "${KROMLO_HOMEPAGE_URL}")
string(REGEX REPLACE "/$" "" kromlo_site "${KROMLO_HOMEPAGE_URL}")
set(KROMLO_SCREENSHOTS_URL "${kromlo_site}/kromlo/screenshots" CACHE STRING
    "Web folder where the software centre finds the screenshots that the build makes")
string(REPLACE "&" "&amp;" KROMLO_SCREENSHOTS_URL_XML "${KROMLO_SCREENSHOTS_URL}")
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

# The software centre's screenshots, which the metainfo names under
# KROMLO_SCREENSHOTS_URL: made from the program just built, on a private X
# display (tools/screenshots.sh), into screenshots/ of the build folder, to
# be put on the web with each release. Not in the sanitizer build, whose
# program reports at exit what a screenshot does not need.
option(KROMLO_SCREENSHOTS "Make the software centre's screenshots (Xvfb, xdotool, ImageMagick)" ON)
if(KROMLO_SCREENSHOTS AND NOT KROMLO_SANITIZE AND NOT CMAKE_CROSSCOMPILING)
    find_program(KROMLO_XVFB Xvfb)
    find_program(KROMLO_XDOTOOL xdotool)
    find_program(KROMLO_IMPORT import)
    if(KROMLO_XVFB AND KROMLO_XDOTOOL AND KROMLO_IMPORT)
        set(KROMLO_SCREENSHOTS_DIR "${PROJECT_BINARY_DIR}/screenshots")
        add_custom_command(
            OUTPUT "${KROMLO_SCREENSHOTS_DIR}/main-window.png" "${KROMLO_SCREENSHOTS_DIR}/capture.png"
                "${KROMLO_SCREENSHOTS_DIR}/main-window-light.png"
            COMMAND bash "${PROJECT_SOURCE_DIR}/tools/screenshots.sh" $<TARGET_FILE:kromlo>
                "${KROMLO_SCREENSHOTS_DIR}" "${PROJECT_SOURCE_DIR}/tests/fonts/narrow.conf"
            DEPENDS kromlo "${PROJECT_SOURCE_DIR}/tools/screenshots.sh"
                "${PROJECT_SOURCE_DIR}/tools/lib/pattern.py" # draws the desktop
            COMMENT "Making the screenshots from the program"
            VERBATIM)
        add_custom_target(kromlo_screenshots ALL
            DEPENDS "${KROMLO_SCREENSHOTS_DIR}/main-window.png" "${KROMLO_SCREENSHOTS_DIR}/capture.png")
        # The README shows the main window on a light and a dark palette
        # (docs/screenshots/): the test command checks that they are still
        # what the program shows.
        if(TARGET tst_layout)
            add_test(NAME readme_screenshots
                COMMAND bash "${PROJECT_SOURCE_DIR}/tests/readme_screenshots.sh"
                    "${KROMLO_SCREENSHOTS_DIR}" "${PROJECT_SOURCE_DIR}/docs/screenshots")
        endif()
    else()
        message(WARNING "No screenshots: Xvfb, xdotool or ImageMagick's import is missing")
    endif()
endif()

# The manual page is made from the program's own --help and --version by
# help2man, so it never drifts from them; compressed as Debian's manual pages
# are. Neither option needs a display. kromlo.h2m gives only the page's name
# line, which help2man would otherwise take from the capitalized --version.
find_program(KROMLO_HELP2MAN help2man REQUIRED)
find_program(KROMLO_GZIP gzip REQUIRED)
set(KROMLO_MANPAGE "${PROJECT_BINARY_DIR}/kromlo.1")
add_custom_command(OUTPUT "${KROMLO_MANPAGE}.gz"
    # In a sanitizer build a leak report at exit would fail the page; leaks
    # are the tests' business.
    COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0
        "${KROMLO_HELP2MAN}" --no-info --section 1
        --include "${KROMLO_RESOURCES_DIR}/kromlo.h2m"
        --output "${KROMLO_MANPAGE}" $<TARGET_FILE:kromlo>
    COMMAND "${KROMLO_GZIP}" -9nf "${KROMLO_MANPAGE}"
    DEPENDS kromlo "${KROMLO_RESOURCES_DIR}/kromlo.h2m"
    COMMENT "Making the manual page from kromlo --help"
    VERBATIM)
add_custom_target(kromlo_manpage ALL DEPENDS "${KROMLO_MANPAGE}.gz")
install(FILES "${KROMLO_MANPAGE}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# What Debian asks of every package's documentation folder: the copyright
# file (cmake/Notices.cmake) and, this being a package of its own making (no
# Debian revision), the changelog as changelog.gz.
set(KROMLO_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/kromlo")
configure_file("${PROJECT_SOURCE_DIR}/resources/notices/changelog.in"
    "${PROJECT_BINARY_DIR}/notices/changelog" @ONLY)
add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/notices/changelog.gz"
    COMMAND "${KROMLO_GZIP}" -9nkf "${PROJECT_BINARY_DIR}/notices/changelog"
    DEPENDS "${PROJECT_BINARY_DIR}/notices/changelog"
    VERBATIM)
add_custom_target(kromlo_changelog ALL DEPENDS "${PROJECT_BINARY_DIR}/notices/changelog.gz")
install(FILES "${PROJECT_BINARY_DIR}/notices/copyright" "${PROJECT_BINARY_DIR}/notices/changelog.gz"
    DESTINATION "${KROMLO_DOC_DIR}")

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
# Stripped as Debian strips: debugging symbols and the compiler's comment and
# note sections go (cmake/StripPackage.cmake, run on the staged files).
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/StripPackage.cmake")
set(CPACK_KROMLO_STRIP "${CMAKE_STRIP}")
# Folders as every package has them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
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
