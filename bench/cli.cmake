# clone to racks of simulated modules: wall time and CPU.
if(TARGET korva410-cli AND TARGET korva410-sim)
    add_executable(bench_clone_rack clone_rack.cpp)
    target_link_libraries(bench_clone_rack PRIVATE Qt6::Core korva_warnings)
    target_compile_definitions(bench_clone_rack PRIVATE "KORVA410_SIM_BUILT=\"$<TARGET_FILE:korva410-sim>\""
                                                        "KORVA410_CLI_BUILT=\"$<TARGET_FILE:korva410-cli>\"")
    add_dependencies(bench_clone_rack korva410-sim korva410-cli)
endif()
# apply from a plant list to racks of simulated modules, on pseudo-terminals and
# behind ser2net: wall time and CPU.
if(TARGET korva410-cli AND TARGET korva410-sim AND UNIX)
    add_executable(bench_apply_rack apply_rack.cpp ${PROJECT_SOURCE_DIR}/tests/device_server.cpp
                                    ${PROJECT_SOURCE_DIR}/tests/device_server.h)
    target_include_directories(bench_apply_rack PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(bench_apply_rack PRIVATE Qt6::Core Qt6::Network Qt6::Test korva_warnings)
    target_compile_definitions(bench_apply_rack PRIVATE "KORVA410_SIM_BUILT=\"$<TARGET_FILE:korva410-sim>\""
                                                        "KORVA410_CLI_BUILT=\"$<TARGET_FILE:korva410-cli>\"")
    add_dependencies(bench_apply_rack korva410-sim korva410-cli)
endif()
