# The notice of the parts of Kromlo and their licences, made from one template
# (resources/notices/copyright.in) in two forms: the Debian package's
# copyright file, and the Windows program's THIRD-PARTY-NOTICES.txt, which
# goes beside Kromlo.exe with the licence texts it names. Both are made on
# every system, so the Linux tests read the Windows form too. The terms of use
# are taken from the licence dialog's layout, the one place they are written.

set(KROMLO_NOTICES_DIR "${PROJECT_SOURCE_DIR}/resources/notices")

file(READ "${PROJECT_SOURCE_DIR}/src/forms/LicenceFormUnit.ui" kromlo_licence_ui)
if(NOT kromlo_licence_ui MATCHES "<string>(KROMLO TERMS OF USE[^<]*)</string>")
    message(FATAL_ERROR "no terms of use in src/forms/LicenceFormUnit.ui")
endif()
set(KROMLO_TERMS "${CMAKE_MATCH_1}")
foreach(kromlo_pair "&lt;=<" "&gt;=>" "&quot;=\"" "&apos;='" "&amp;=&")
    string(FIND "${kromlo_pair}" "=" kromlo_eq)
    string(SUBSTRING "${kromlo_pair}" 0 ${kromlo_eq} kromlo_entity)
    math(EXPR kromlo_eq "${kromlo_eq} + 1")
    string(SUBSTRING "${kromlo_pair}" ${kromlo_eq} -1 kromlo_character)
    string(REPLACE "${kromlo_entity}" "${kromlo_character}" KROMLO_TERMS "${KROMLO_TERMS}")
endforeach()

set(KROMLO_VERSION_TEXT "v1.03")
set(KROMLO_QT_MODULES "QtCore, QtGui, QtWidgets")

# The Debian package: Qt comes from Debian's own packages.
set(KROMLO_NOTICE_OF "package")
set(KROMLO_NOTICE_OWN_FILES "Every file of this package is Kromlo's own: the program /usr/bin/kromlo,
its launcher, icons, AppStream metadata, manual page and these documents.")
set(KROMLO_NOTICE_QT "Kromlo runs with Debian's Qt ${Qt6_VERSION} libraries (${KROMLO_QT_MODULES}, QtDBus;
packages libqt6core6, libqt6gui6, libqt6widgets6, libqt6dbus6) and their
platform plugins, linked dynamically and installed as packages of their own
with their own copyright files. Their source is Debian's qt6-base source
package.")
set(KROMLO_NOTICE_LICENCE_TEXTS "On Debian systems the full texts of both are in
/usr/share/common-licenses/LGPL-3 and /usr/share/common-licenses/GPL-3.")
set(KROMLO_NOTICE_EXTRA "")
configure_file("${KROMLO_NOTICES_DIR}/copyright.in" "${PROJECT_BINARY_DIR}/notices/copyright" @ONLY)

# The Windows program: Qt is linked into Kromlo.exe.
set(KROMLO_NOTICE_OF "program")
set(KROMLO_NOTICE_OWN_FILES "Kromlo.exe holds Kromlo's program code, its icon and its version block.")
set(KROMLO_NOTICE_QT "Kromlo.exe holds Qt ${Qt6_VERSION} (${KROMLO_QT_MODULES} and the Windows platform
plugin), linked statically, with the third-party code that Qt builds into
those modules, each under the licence that Qt's source names for it
(qtbase/src/3rdparty, in the qt_attribution.json files). It also holds the
run-time code of the MinGW-w64 compiler: GCC's libstdc++ and libgcc (GPL-3
with the GCC Runtime Library Exception) and the MinGW-w64 run-time and
winpthreads libraries (permissive licences, named in their source).")
set(KROMLO_NOTICE_LICENCE_TEXTS "The full texts of both are beside Kromlo.exe: LGPL-3.txt and GPL-3.txt.")
set(KROMLO_NOTICE_EXTRA "
Your rights under the LGPL-3
----------------------------

You may use Kromlo with a Qt that you have changed. As Qt is linked into
Kromlo.exe, Vellmark offers, free of charge, for at least three years from
this release and for as long as it offers Kromlo: the complete source code of
the Qt in Kromlo.exe (Debian's qt6-base ${Qt6_VERSION} source package), and the
object files of Kromlo with the build scripts that link them again with a Qt
of your own. The Qt source is offered for download beside the program at
${KROMLO_DOWNLOAD_URL}; the rest on request to ${KROMLO_MAIL_ADDRESS}.
The terms of use below do not limit these rights: changing the Qt in Kromlo,
linking it again for your own use, and reverse engineering to debug such
changes.
")
configure_file("${KROMLO_NOTICES_DIR}/copyright.in"
    "${PROJECT_BINARY_DIR}/notices/THIRD-PARTY-NOTICES.txt" @ONLY)

if(WIN32)
    # Beside Kromlo.exe wherever it is: in the build folder as the build
    # leaves it, and where it is installed. The licence texts come from the
    # Debian machine that cross-builds the program.
    set(kromlo_notice_files "${PROJECT_BINARY_DIR}/notices/THIRD-PARTY-NOTICES.txt")
    foreach(licence LGPL-3 GPL-3)
        if(EXISTS "/usr/share/common-licenses/${licence}")
            configure_file("/usr/share/common-licenses/${licence}"
                "${PROJECT_BINARY_DIR}/notices/${licence}.txt" COPYONLY)
            list(APPEND kromlo_notice_files "${PROJECT_BINARY_DIR}/notices/${licence}.txt")
        else()
            message(WARNING "no /usr/share/common-licenses/${licence} to put beside Kromlo.exe")
        endif()
    endforeach()
    # src/CMakeLists.txt copies them beside the program after each build.
    set(KROMLO_NOTICE_FILES ${kromlo_notice_files})
    install(FILES ${kromlo_notice_files} DESTINATION bin)
endif()
