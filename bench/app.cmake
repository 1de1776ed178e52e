add_executable(bench_startup bench_startup.cpp)
target_link_libraries(bench_startup PRIVATE korva_app korva_warnings)

if(TARGET korva410-sim)
    add_executable(bench_window_session window_session.cpp)
    target_link_libraries(bench_window_session PRIVATE korva_app korva_warnings)
    target_compile_definitions(bench_window_session PRIVATE "KORVA410_SIM_BUILT=\"$<TARGET_FILE:korva410-sim>\"")
    add_dependencies(bench_window_session korva410-sim)
endif()
