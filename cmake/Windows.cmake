# Windows programs (Kromlo.exe and the Windows test programs). Against a static
# Qt, as the one that tools/windows-qt.sh builds, each program carries Qt, its
# Windows platform plugin and the compiler's runtime inside, so it runs
# without any DLL beside it. Against an official Qt kit (shared Qt), nothing
# changes: windeployqt puts the DLLs beside the program.
function(kromlo_windows_program target)
    get_target_property(qt_core_type Qt6::Core TYPE)
    if(NOT qt_core_type STREQUAL "STATIC_LIBRARY")
        return()
    endif()
    qt_import_plugins(${target} INCLUDE Qt6::QWindowsIntegrationPlugin)
    if(MINGW)
        target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    endif()
endfunction()

# The resource compiler is the build machine's (Debian's rcc compresses with
# zstd where that pays); a Qt built without zstd, as the cross-built one,
# could not read such resources and does not link them.
if(NOT QT_FEATURE_zstd)
    set(CMAKE_AUTORCC_OPTIONS --no-zstd)
endif()
