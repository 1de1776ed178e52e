korva_add_test(unit_presets LIBS korva_model korva_testsupport)
korva_add_test(settings_file LIBS korva_store korva_testsupport)
# Many generated and mutated files through the reader; run it in the
# -DKORVA_SANITIZE=ON build too.
korva_add_test(settings_file_fuzz LIBS korva_store korva_testsupport)
korva_add_test(as_found_backup LIBS korva_store)
