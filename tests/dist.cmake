# The installation: every file it puts in place, checked in a temporary prefix.
if(UNIX AND NOT APPLE)
    korva_add_test(install LIBS Qt6::Gui korva_line)
    if(TARGET tst_install)
        target_compile_definitions(tst_install PRIVATE
            "KORVA_CMAKE_COMMAND=\"${CMAKE_COMMAND}\""
            "KORVA_BUILD_DIR=\"${PROJECT_BINARY_DIR}\""
            "KORVA_SOURCE_DIR=\"${PROJECT_SOURCE_DIR}\""
            "KORVA_CPACK_COMMAND=\"${CMAKE_CPACK_COMMAND}\""
            $<$<BOOL:${KORVA_SANITIZE}>:KORVA_SANITIZED>)
        add_dependencies(tst_install korva_programs)
    endif()
endif()
