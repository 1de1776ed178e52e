# The link suites run on the scripted fake port, and, once the real port and
# the simulated module are built, on the real port against korva410-sim too,
# on its pseudo-terminal and behind ser2net over TCP.
set(korva_link_suites module_session send_all network_config)
if(TARGET korva_comport AND TARGET korva_sim AND TARGET korva410-sim)
    # The simulated module's line, built once for the suites that run on it.
    add_library(korva_simline STATIC sim_line.cpp sim_line.h)
    target_link_libraries(korva_simline PUBLIC korva_testsupport korva_link korva_comport korva_sim korva_device_server
        PRIVATE korva_warnings)
    set_target_properties(korva_simline PROPERTIES KORVA_NO_PCH ON)
endif()
foreach(suite ${korva_link_suites})
    if(TARGET korva_simline)
        korva_add_test(${suite} TIMED LIBS korva_simline
            ENV "KORVA410_SIM=$<TARGET_FILE:korva410-sim>")
        target_compile_definitions(tst_${suite} PRIVATE KORVA_SIM_LINE)
        add_dependencies(tst_${suite} korva410-sim)
    else()
        korva_add_test(${suite} TIMED LIBS korva_testsupport korva_link)
    endif()
endforeach()
korva_add_test(clock_payload LIBS korva_link)
korva_add_test(enable_timer TIMED LIBS korva_link)
korva_add_test(payload_flush TIMED LIBS korva_testsupport korva_link)
korva_add_test(trace_text LIBS korva_link)
korva_add_test(trace_log LIBS korva_link)
# The line to a device server over TCP, alone and as the serial port class
# named tcp://HOST:PORT, against a server in the test.
if(TARGET korva_comport AND UNIX)
    korva_add_test(tcp_port LIBS korva_comport)
endif()
# The window's port, which loads the port module when first opened, against the
# module as built.
if(TARGET korva410-ports AND TARGET korva410 AND UNIX)
    korva_add_test(on_demand_port LIBS korva_line ENV "KORVA410_APP=$<TARGET_FILE:korva410>")
    target_compile_definitions(tst_on_demand_port PRIVATE
        "KORVA_PORT_MODULE_DIR=\"$<TARGET_FILE_DIR:korva410-ports>\""
        "KORVA_PORT_MODULE_NAME=\"$<TARGET_FILE_NAME:korva410-ports>\"")
    add_dependencies(tst_on_demand_port korva410-ports korva410)
endif()
