# The reply window with real timers on the fake port.
add_executable(bench_reply_window reply_window.cpp)
target_link_libraries(bench_reply_window PRIVATE korva_link korva_testsupport korva_warnings)
