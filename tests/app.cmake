include(${CMAKE_CURRENT_LIST_DIR}/app_layout.cmake)

# The fixture those suites share: the real window on a simulated module's port.
add_library(korva_windowsupport STATIC support/window_on_simulator.cpp support/window_on_simulator.h)
target_link_libraries(korva_windowsupport PUBLIC korva_app korva_testsupport Qt6::Test PRIVATE korva_warnings)
# One source: precompiling the Qt headers for it would cost more than it saves.
set_target_properties(korva_windowsupport PROPERTIES KORVA_NO_PCH ON)

# A suite of the real window against the simulated module (korva410-sim);
# GROUPS as for korva_add_test.
function(korva_add_window_test name)
    korva_add_test(${name} TIMED LIBS korva_app korva_sim korva_testsupport korva_windowsupport
                   ENV "KORVA410_SIM=$<TARGET_FILE:korva410-sim>" ${ARGN})
    if(TARGET tst_${name})
        add_dependencies(tst_${name} korva410-sim)
    endif()
endfunction()

korva_add_test(form1 TIMED LIBS korva_app korva_testsupport)
korva_add_test(messages LIBS korva_app)
korva_add_test(trace_window LIBS korva_app)
korva_add_test(command_line LIBS korva_app ENV "KORVA410_APP=$<TARGET_FILE:korva410>")
if(TARGET tst_command_line)
    target_compile_definitions(tst_command_line PRIVATE KORVA_VERSION="${PROJECT_VERSION}")
    add_dependencies(tst_command_line korva410)
endif()
korva_add_test(remembered_settings LIBS korva_app)
korva_add_test(screen_fit LIBS korva_app)
korva_add_test(accessible_names LIBS korva_app korva_testsupport)
# The port's state in the window, on pseudo-terminals: POSIX only.
if(UNIX)
    korva_add_test(port_state LIBS korva_app)
endif()

if(TARGET korva410-sim AND TARGET korva_sim)
    korva_add_window_test(end_to_end)
    korva_add_window_test(window_backups)
    if(TARGET tst_window_backups)
        # The command line's backups go beside the window's.
        if(TARGET korva410-cli)
            set_property(TEST window_backups APPEND PROPERTY ENVIRONMENT "KORVA410_CLI=$<TARGET_FILE:korva410-cli>")
            add_dependencies(tst_window_backups korva410-cli)
        endif()
    endif()
    korva_add_window_test(check_group GROUPS
        "compare: compareMarksTheDifferingControls compareWaitsForAnOpenWindow compareWithoutAnAnswer
         compareCountsTheSerialNumberOnlyWhenUnlocked compareReadsFeedTheNextSet")
    korva_add_window_test(shortcuts)
    korva_add_window_test(window_title)
    # The device going away under the window, with the real message boxes.
    korva_add_window_test(unplug)
endif()
