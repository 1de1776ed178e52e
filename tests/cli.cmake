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
