korva_add_test(unit_presets LIBS korva_model korva_testsupport)

# Saves a settings file from a separate process, so that the suite can save as
# an unprivileged user.
add_executable(settings_file_writer settings_file_writer.cpp)
target_link_libraries(settings_file_writer PRIVATE korva_store korva_testsupport korva_warnings)
korva_add_test(settings_file LIBS korva_store korva_testsupport
               ENV "KORVA_SETTINGS_FILE_WRITER=$<TARGET_FILE:settings_file_writer>")
if(TARGET tst_settings_file)
    add_dependencies(tst_settings_file settings_file_writer)
endif()
# Many generated and mutated files through the reader; run it in the
# -DKORVA_SANITIZE=ON build too.
korva_add_test(settings_file_fuzz LIBS korva_fuzz_settings_file)
korva_add_test(as_found_backup LIBS korva_store)
korva_add_test(plant_list LIBS korva_store)
