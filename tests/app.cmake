include(${CMAKE_CURRENT_LIST_DIR}/app_layout.cmake)
korva_add_test(form1 LIBS korva_app korva_testsupport)
if(TARGET korva410-sim AND TARGET korva_sim)
    korva_add_test(end_to_end LIBS korva_app korva_sim korva_testsupport
                   ENV "KORVA410_SIM=$<TARGET_FILE:korva410-sim>")
    if(TARGET tst_end_to_end)
        add_dependencies(tst_end_to_end korva410-sim)
    endif()
endif()
