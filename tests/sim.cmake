# The simulated module, the real serial port against it on a pseudo-terminal,
# and the line-settings dialog.
if(TARGET korva_sim)
    korva_add_test(simulated_module LIBS korva_sim)
    korva_add_test(sim_rack LIBS korva_sim)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
        korva_add_test(pty_server LIBS korva_sim)
    endif()
endif()

if(TARGET korva_comport AND TARGET korva410-sim)
    korva_add_test(com_port LIBS korva_comport korva_sim korva_testsupport ENV "KORVA410_SIM=$<TARGET_FILE:korva410-sim>")
    if(TARGET tst_com_port)
        add_dependencies(tst_com_port korva410-sim)
    endif()
endif()

# Built from the dialog's own files, so that it does not wait for the rest of the window.
if(TARGET korva_comport)
    korva_add_test(setup_dialog
        SOURCES ${PROJECT_SOURCE_DIR}/app/setup_dialog.cpp ${PROJECT_SOURCE_DIR}/app/setup_dialog.h
        LIBS korva_comport Qt6::Widgets)
    if(TARGET tst_setup_dialog)
        target_include_directories(tst_setup_dialog PRIVATE ${PROJECT_SOURCE_DIR}/app)
    endif()
endif()
