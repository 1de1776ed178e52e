# The main window's layout and its control classes (Parts 1.1 and 1.2).
korva_add_test(layout LIBS korva_app korva_testsupport)
korva_add_test(widgets LIBS korva_app)
korva_add_test(widget_panel LIBS korva_app)
