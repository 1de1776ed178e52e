# Fuzz targets. Each has a library of its inputs and checks, run by a seeded
# QtTest suite (registered with its area) and, when built with clang
# (KORVA_LIBFUZZER), by a libFuzzer program fuzz_<name> that takes its inputs
# from the fuzzer instead. Long runs: see the suites' heads, or run
# fuzz_<name> -runs=N under -DKORVA_SANITIZE=ON.
add_library(korva_fuzz_settings_file STATIC
    fuzz/settings_file_inputs.cpp fuzz/settings_file_inputs.h
    fuzz/settings_file_reading.cpp fuzz/settings_file_reading.h)
target_include_directories(korva_fuzz_settings_file PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(korva_fuzz_settings_file PUBLIC korva_store korva_testsupport PRIVATE korva_warnings)

# korva_fuzz_add_libfuzzer(<name> LIBS <targets...>) builds fuzz_<name> from
# fuzz/fuzz_<name>.cpp and runs it briefly from the seeds in fuzz/seeds/<name>.
function(korva_fuzz_add_libfuzzer name)
    cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
    if(NOT KORVA_LIBFUZZER)
        return()
    endif()
    add_executable(fuzz_${name} fuzz/fuzz_${name}.cpp)
    target_link_libraries(fuzz_${name} PRIVATE korva_warnings ${F_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(korva_suites fuzz_${name})
    set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds/${name})
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/fuzz_${name}_corpus)
    file(MAKE_DIRECTORY ${corpus})
    add_test(NAME fuzz_${name} COMMAND fuzz_${name} -runs=20000 -seed=1 ${corpus} ${seeds})
    set_tests_properties(fuzz_${name} PROPERTIES ENVIRONMENT "LC_ALL=C.UTF-8" TIMEOUT 300)
endfunction()

korva_fuzz_add_libfuzzer(settings_file LIBS korva_fuzz_settings_file)

# The bytes the module sends, through the module session.
if(EXISTS ${PROJECT_SOURCE_DIR}/link/module_session.h)
    add_library(korva_fuzz_module_session STATIC fuzz/module_exchanges.cpp fuzz/module_exchanges.h)
    target_include_directories(korva_fuzz_module_session PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(korva_fuzz_module_session PUBLIC korva_link korva_result_text korva_model Qt6::Core PRIVATE korva_warnings)
    korva_add_test(module_session_fuzz LIBS korva_fuzz_module_session)
    korva_fuzz_add_libfuzzer(module_session LIBS korva_fuzz_module_session)
endif()
