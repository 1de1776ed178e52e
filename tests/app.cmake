include(${CMAKE_CURRENT_LIST_DIR}/app_layout.cmake)
korva_add_test(form1 LIBS korva_app korva_testsupport)
