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
    korva_add_test(com_port TIMED LIBS korva_comport korva_sim korva_testsupport ENV "KORVA410_SIM=$<TARGET_FILE:korva410-sim>")
    if(TARGET tst_com_port)
        add_dependencies(tst_com_port korva410-sim)
    endif()
endif()

# Built from the dialog's own files, so that it does not wait for the rest of the
# window. It opens a pseudo-terminal of its own: POSIX only.
if(TARGET korva_comport AND UNIX)
    korva_add_test(setup_dialog
        SOURCES ${PROJECT_SOURCE_DIR}/app/setup_dialog.cpp ${PROJECT_SOURCE_DIR}/app/setup_dialog.h
                ${PROJECT_SOURCE_DIR}/app/remembered_settings.cpp ${PROJECT_SOURCE_DIR}/app/remembered_settings.h
        LIBS korva_comport Qt6::Widgets)
    if(TARGET tst_setup_dialog)
        target_include_directories(tst_setup_dialog PRIVATE ${PROJECT_SOURCE_DIR}/app)
    endif()
endif()

# Why a port does not open, on pseudo-terminals: POSIX only.
if(TARGET korva_comport AND UNIX)
    add_executable(port_holder port_holder.cpp)
    target_link_libraries(port_holder PRIVATE korva_comport korva_warnings)
    korva_add_test(port_diagnosis LIBS korva_comport ENV "KORVA_PORT_HOLDER=$<TARGET_FILE:port_holder>")
    if(TARGET tst_port_diagnosis)
        add_dependencies(tst_port_diagnosis port_holder)
    endif()
endif()
