# The command line against racks of simulated modules.
# A second program holds a port with port_holder (see sim.cmake).
if(TARGET korva410-cli AND TARGET korva410-sim AND TARGET port_holder)
    korva_add_test(cli TIMED LIBS Qt6::Core
                   ENV "KORVA410_SIM=$<TARGET_FILE:korva410-sim>;KORVA410_CLI=$<TARGET_FILE:korva410-cli>;KORVA_PORT_HOLDER=$<TARGET_FILE:port_holder>")
    if(TARGET tst_cli)
        add_dependencies(tst_cli korva410-sim korva410-cli port_holder)
        # The modules answer within the 200 ms reply window only on a machine
        # that is not busy with other suites.
        set_tests_properties(cli PROPERTIES RUN_SERIAL TRUE)
    endif()
endif()
# The command line on modules behind a serial device server (ser2net, which
# must be installed), and the same checks on the pseudo-terminals.
if(TARGET korva410-cli AND TARGET korva410-sim AND UNIX)
    korva_add_test(cli_tcp TIMED SOURCES device_server.cpp device_server.h LIBS Qt6::Core Qt6::Network
                   ENV "KORVA410_SIM=$<TARGET_FILE:korva410-sim>;KORVA410_CLI=$<TARGET_FILE:korva410-cli>")
    if(TARGET tst_cli_tcp)
        add_dependencies(tst_cli_tcp korva410-sim korva410-cli)
        set_tests_properties(cli_tcp PROPERTIES RUN_SERIAL TRUE)
    endif()
endif()
