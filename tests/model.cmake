korva_add_test(conversions LIBS korva_model)
korva_add_test(packing LIBS korva_model korva_testsupport)
