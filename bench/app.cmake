# Start-up beside a bare Qt window of the same size, watched at the X server.
add_executable(bench_bare_window bare_window.cpp)
target_link_libraries(bench_bare_window PRIVATE Qt6::Widgets korva_warnings)
if(TARGET korva_window)
    # The window's own form built of stock Qt classes: uic compiles form1.ui
    # for it, and plain_widgets/ names the stock class for each of the window's.
    add_executable(bench_plain_window plain_window.cpp)
    set_target_properties(bench_plain_window PROPERTIES AUTOUIC ON AUTOUIC_SEARCH_PATHS ${PROJECT_SOURCE_DIR}/app)
    target_include_directories(bench_plain_window PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/plain_widgets)
    target_link_libraries(bench_plain_window PRIVATE Qt6::Widgets korva_warnings)
endif()
if(TARGET korva410 AND TARGET korva410-sim)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(KORVA_XCB_DAMAGE REQUIRED IMPORTED_TARGET xcb xcb-damage)
    add_executable(bench_startup bench_startup.cpp)
    # Qt Core only for the folder's precompiled headers; the bench itself uses none of Qt.
    target_link_libraries(bench_startup PRIVATE PkgConfig::KORVA_XCB_DAMAGE Qt6::Core korva_warnings)
    target_compile_definitions(bench_startup PRIVATE "KORVA410_BUILT=\"$<TARGET_FILE:korva410>\""
                                                     "KORVA410_SIM_BUILT=\"$<TARGET_FILE:korva410-sim>\"")
    add_dependencies(bench_startup bench_bare_window korva410 korva410-sim)
endif()

if(TARGET korva_sim)
    # The module's end of a pseudo-terminal, timestamping what arrives.
    add_library(bench_module_end STATIC module_end.cpp module_end.h)
    target_link_libraries(bench_module_end PUBLIC korva_sim Qt6::Core PRIVATE korva_warnings)
    add_executable(bench_window_session window_session.cpp)
    target_link_libraries(bench_window_session PRIVATE korva_app bench_module_end korva_warnings)
endif()
if(TARGET bench_module_end)
    add_executable(bench_session_memory session_memory.cpp)
    target_link_libraries(bench_session_memory PRIVATE korva_app bench_module_end korva_warnings)
endif()

if(TARGET korva410-sim)
    add_executable(bench_trace_window trace_window.cpp)
    target_link_libraries(bench_trace_window PRIVATE korva_app korva_warnings)
    target_compile_definitions(bench_trace_window PRIVATE "KORVA410_SIM_BUILT=\"$<TARGET_FILE:korva410-sim>\"")
    add_dependencies(bench_trace_window korva410-sim)
endif()

add_executable(bench_chattering_line chattering_line.cpp)
target_link_libraries(bench_chattering_line PRIVATE korva_app korva_warnings)
