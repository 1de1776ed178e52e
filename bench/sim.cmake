# The real serial port against the simulated module: round trips, payload
# hand-over and idle CPU.
if(TARGET korva_comport AND TARGET korva410-sim)
    add_executable(bench_serial_line serial_line.cpp)
    target_link_libraries(bench_serial_line PRIVATE korva_comport korva_warnings)
    target_compile_definitions(bench_serial_line PRIVATE "KORVA410_SIM_BUILT=\"$<TARGET_FILE:korva410-sim>\"")
    add_dependencies(bench_serial_line korva410-sim)
endif()
