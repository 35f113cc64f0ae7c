# Run by CPack on the staged package before it is packed: strips every
# program in a bin/ folder as Debian's packaging tools do, dropping the
# debugging symbols and the .comment and .note sections (the compiler's
# version strings).
if(NOT CPACK_KROMLO_STRIP)
    message(FATAL_ERROR "no strip program known to the build")
endif()
file(GLOB_RECURSE programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
if(NOT programs)
    message(FATAL_ERROR "no program to strip under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program ${programs})
    execute_process(COMMAND "${CPACK_KROMLO_STRIP}" --remove-section=.comment
        --remove-section=.note --strip-unneeded "${program}"
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "could not strip ${program}")
    endif()
endforeach()
